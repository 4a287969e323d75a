#include "store/Dataset.h"

#include <algorithm>

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>

#include "store/Colunas.h"
#include "store/Erros.h"
#include "store/TextoQt.h"

namespace lumo::banco {

namespace {

bool ColunaNumerica(const QSqlField& campo) {
    switch (campo.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

bool ColunaInteira(const QSqlField& campo) {
    return ColunaNumerica(campo) && campo.metaType().id() != QMetaType::Double &&
           campo.metaType().id() != QMetaType::Float;
}

TDataHora DeQt(const QDateTime& valor) {
    const QDate d = valor.date();
    const QTime t = valor.time();
    return TDataHora::Criar(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// Executa o comando preparado com os valores na ordem; lança com a mensagem do banco.
QSqlQuery Executar(const QSqlDatabase& banco, const QString& sql, const std::vector<QVariant>& valores) {
    QSqlQuery q(banco);
    if (!q.prepare(sql)) throw EBancoDados(q.lastError().text().toStdString());
    for (const auto& v : valores) q.addBindValue(v);
    if (!q.exec()) throw EBancoDados(q.lastError().text().toStdString());
    return q;
}

}  // namespace

// Um QDateTime o driver do PostgreSQL converte para UTC, e a coluna sem fuso guardava a hora
// deslocada.
QVariant ParaBanco(const TDataHora& valor) {
    const auto p = valor.Decodificar();
    return QDateTime(QDate(p.ano, p.mes, p.dia), QTime(p.hora, p.minuto, p.segundo, p.milissegundo))
        .toString(Qt::ISODateWithMs);
}

// ---- Campo --------------------------------------------------------------------------------

QVariant TCampo::Valor() const {
    return FLinha >= 0 ? FDataset.FLinhas[static_cast<std::size_t>(FLinha)].value(FIndice)
                       : FDataset.LinhaVisivel().value(FIndice);
}

std::string TCampo::Nome() const {
    return FDataset.FEstrutura.fieldName(FIndice).toStdString();
}
bool TCampo::Numerico() const {
    return ColunaNumerica(FDataset.FEstrutura.field(FIndice));
}
bool TCampo::Inteiro() const {
    return ColunaInteira(FDataset.FEstrutura.field(FIndice));
}

bool TCampo::IsNull() const {
    return Valor().isNull();
}

std::string TCampo::AsString() const {
    const QVariant v = Valor();
    return v.isNull() ? std::string() : v.toString().toStdString();
}

long long TCampo::AsInteger() const {
    const QVariant v = Valor();
    if (v.isNull()) return 0;
    bool ok = false;
    const long long n = v.toLongLong(&ok);
    if (ok) return n;
    const double d = v.toString().replace(',', '.').toDouble(&ok);
    if (!ok) throw EBancoDados("'" + v.toString().toStdString() + "' não é um valor inteiro válido");
    return static_cast<long long>(d);
}

double TCampo::AsFloat() const {
    const QVariant v = Valor();
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toString().replace(',', '.').toDouble(&ok);
    if (!ok) throw EBancoDados("'" + v.toString().toStdString() + "' não é um valor numérico válido");
    return d;
}

TDataHora TCampo::AsDateTime() const {
    const QVariant v = Valor();
    if (v.isNull()) return TDataHora();
    QDateTime d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime()
                                                            : QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!d.isValid()) d = QDateTime(QDate::fromString(v.toString(), Qt::ISODate), QTime(0, 0));
    if (!d.isValid()) throw EBancoDados("'" + v.toString().toStdString() + "' não é uma data válida");
    return DeQt(d);
}

void TCampo::Gravar(const QVariant& valor) {
    if (FLinha >= 0) throw EBancoDados("O campo de uma linha do retrato é só para leitura");
    if (FDataset.FEstado != TEstadoDataset::dsEdit && FDataset.FEstado != TEstadoDataset::dsInsert)
        throw EBancoDados("O conjunto de dados não está em edição nem em inclusão");
    FDataset.FBuffer.setValue(FIndice, valor);
    FDataset.FAlterados[static_cast<std::size_t>(FIndice)] = true;
}

void TCampo::SetAsString(const std::string& valor) {
    const QSqlField campo = FDataset.FEstrutura.field(FIndice);
    if (!ColunaNumerica(campo)) return Gravar(Q(valor));
    if (valor.empty()) return Clear();
    bool ok = false;
    const QString texto = Q(valor).trimmed().replace(',', '.');
    const QVariant numero = ColunaInteira(campo) ? QVariant(texto.toLongLong(&ok)) : QVariant(texto.toDouble(&ok));
    if (!ok) throw EBancoDados("'" + valor + "' não é um valor válido para o campo " + campo.name().toStdString());
    Gravar(numero);
}

void TCampo::SetAsInteger(long long valor) {
    Gravar(QVariant(valor));
}
void TCampo::SetAsFloat(double valor) {
    Gravar(QVariant(valor));
}
void TCampo::SetAsDateTime(const TDataHora& valor) {
    Gravar(valor.Vazia() ? QVariant() : ParaBanco(valor));
}
void TCampo::Clear() {
    Gravar(QVariant());
}

// ---- Conjunto -----------------------------------------------------------------------------

TDataset::TDataset(TConexao& conexao, std::string sql) : FConexao(conexao), FSQL(std::move(sql)) {}

void TDataset::SetSQL(std::string sql) {
    FSQL = std::move(sql);
}

void TDataset::SetParametro(int n, const QVariant& valor) {
    FParametros[n] = valor;
}
void TDataset::SetParametro(int n, const TDataHora& valor) {
    FParametros[n] = ParaBanco(valor);
}

void TDataset::Open() {
    if (Active()) return;
    QSqlQuery q(FConexao.Banco());
    q.setForwardOnly(true);
    if (!q.prepare(Q(FSQL))) throw EBancoDados(q.lastError().text().toStdString());
    for (const auto& [n, valor] : FParametros) q.bindValue(QString(":PAR%1").arg(n), valor);
    if (!q.exec()) throw EBancoDados(q.lastError().text().toStdString());
    // A estrutura uma vez só: montá-la por linha custa consultas ao catálogo em alguns drivers.
    FEstrutura = q.record();
    FChave.clear();
    FLinhas.clear();
    while (q.next()) {
        QSqlRecord linha = FEstrutura;
        for (int i = 0; i < linha.count(); ++i) linha.setValue(i, q.value(i));
        FLinhas.push_back(std::move(linha));
    }
    FEstado = TEstadoDataset::dsBrowse;
    FAtual = FLinhas.empty() ? -1 : 0;
    FFim = FLinhas.empty();
    if (!FLinhas.empty()) Avisar();
}

void TDataset::Close() {
    FEstado = TEstadoDataset::dsInactive;
    FLinhas.clear();
    FAtual = -1;
    FFim = true;
}

void TDataset::ExigirAberto() const {
    if (!Active()) throw EBancoDados("Operação não permitida num conjunto de dados fechado");
}

int TDataset::Indice(const std::string& nome) const {
    for (int i = 0; i < FEstrutura.count(); ++i)
        if (FEstrutura.fieldName(i).compare(Q(nome), Qt::CaseInsensitive) == 0) return i;
    throw EBancoDados("Campo '" + nome + "' não encontrado");
}

TCampo TDataset::FieldByName(const std::string& nome) {
    ExigirAberto();
    return TCampo(*this, Indice(nome));
}

TCampo TDataset::CampoDaLinha(int linha, const std::string& nome) {
    return CampoDaLinha(linha, Indice(nome));
}

TCampo TDataset::CampoDaLinha(int linha, int coluna) {
    ExigirAberto();
    if (linha < 0 || linha >= RecordCount())
        throw EBancoDados("Linha " + std::to_string(linha + 1) + " fora do conjunto de dados");
    if (coluna < 0 || coluna >= FEstrutura.count())
        throw EBancoDados("Coluna " + std::to_string(coluna) + " inexistente");
    return TCampo(*this, coluna, linha);
}

void TDataset::SetRecNo(int numero) {
    Mover(numero - 1);
}

QSqlRecord& TDataset::LinhaVisivel() {
    if (FEstado == TEstadoDataset::dsEdit || FEstado == TEstadoDataset::dsInsert) return FBuffer;
    if (FAtual < 0) {
        FBuffer = FEstrutura;
        FBuffer.clearValues();
        return FBuffer;
    }
    return FLinhas[static_cast<std::size_t>(FAtual)];
}

void TDataset::Avisar() {
    if (AfterScroll) AfterScroll(*this);
}

void TDataset::Mover(int posicao) {
    ExigirAberto();
    if (FEstado != TEstadoDataset::dsBrowse) Post();
    if (FLinhas.empty()) return;
    FAtual = std::clamp(posicao, 0, RecordCount() - 1);
    FFim = false;
    Avisar();
}

void TDataset::First() {
    Mover(0);
}
void TDataset::Last() {
    Mover(RecordCount() - 1);
}
void TDataset::Prior() {
    Mover(FAtual - 1);
}

void TDataset::Next() {
    ExigirAberto();
    if (FAtual + 1 >= RecordCount()) {
        if (FEstado != TEstadoDataset::dsBrowse) Post();
        FFim = true;
        return;
    }
    Mover(FAtual + 1);
}

void TDataset::Edit() {
    ExigirAberto();
    if (FEstado != TEstadoDataset::dsBrowse) return;
    if (FLinhas.empty()) return Insert();
    FBuffer = FLinhas[static_cast<std::size_t>(FAtual)];
    FAlterados.assign(static_cast<std::size_t>(FBuffer.count()), false);
    FEstado = TEstadoDataset::dsEdit;
}

void TDataset::Insert() {
    ExigirAberto();
    if (FEstado != TEstadoDataset::dsBrowse) Post();
    FBuffer = FEstrutura;
    FBuffer.clearValues();
    FAlterados.assign(static_cast<std::size_t>(FBuffer.count()), false);
    FAntesDaInclusao = FAtual;
    FEstado = TEstadoDataset::dsInsert;
    Avisar();
}

std::string TDataset::Tabela() const {
    static const QRegularExpression de(R"(\bfrom\s+([A-Za-z_][A-Za-z0-9_]*))",
                                       QRegularExpression::CaseInsensitiveOption);
    const auto achado = de.match(Q(FSQL));
    if (!achado.hasMatch()) throw EBancoDados("Não foi possível saber a tabela de: " + FSQL);
    return achado.captured(1).toStdString();
}

const std::vector<QString>& TDataset::ColunasDaChave() {
    if (FChave.empty()) FChave = ProcurarChave();
    return FChave;
}

std::vector<QString> TDataset::ProcurarChave() const {
    const QSqlIndex primaria = FConexao.Banco().primaryIndex(Q(Tabela()));
    std::vector<QString> chave;
    for (int i = 0; i < primaria.count(); ++i)
        for (int j = 0; j < FEstrutura.count(); ++j)
            if (FEstrutura.fieldName(j).compare(primaria.fieldName(i), Qt::CaseInsensitive) == 0)
                chave.push_back(FEstrutura.fieldName(j));
    if (!chave.empty() && static_cast<int>(chave.size()) == primaria.count()) return chave;
    for (int j = 0; j < FEstrutura.count(); ++j)
        if (FEstrutura.fieldName(j).compare(coluna::ID, Qt::CaseInsensitive) == 0) return {FEstrutura.fieldName(j)};
    // Sem chave nenhuma (o contador do ERP): a linha é achada por todos os valores lidos.
    chave.clear();
    for (int j = 0; j < FEstrutura.count(); ++j) chave.push_back(FEstrutura.fieldName(j));
    return chave;
}

void TDataset::Incluir(QSqlRecord& linha) {
    const QSqlDatabase banco = FConexao.Banco();
    const std::vector<QString>& chave = ColunasDaChave();
    // Chave de uma coluna que ninguém preencheu: o banco a gera e ela é lida de volta.
    const int indiceGerado =
        chave.size() == 1 && chave.size() < static_cast<std::size_t>(linha.count()) ? linha.indexOf(chave.front()) : -1;
    const bool gerada = indiceGerado >= 0 && !FAlterados[static_cast<std::size_t>(indiceGerado)];
    QStringList colunas, marcas;
    std::vector<QVariant> valores;
    for (int i = 0; i < linha.count(); ++i) {
        if (!FAlterados[static_cast<std::size_t>(i)]) continue;
        colunas << banco.driver()->escapeIdentifier(linha.fieldName(i), QSqlDriver::FieldName);
        marcas << "?";
        valores.push_back(linha.value(i));
    }
    const QString nomeGerado =
        gerada ? banco.driver()->escapeIdentifier(chave.front(), QSqlDriver::FieldName) : QString();
    const QString saida =
        gerada && FConexao.Tipo() == TTipoBanco::SQLServer ? " OUTPUT INSERTED." + nomeGerado : QString();
    QString sql = "INSERT INTO " + Q(Tabela());
    sql += colunas.isEmpty() ? saida + " DEFAULT VALUES"
                             : " (" + colunas.join(", ") + ")" + saida + " VALUES (" + marcas.join(", ") + ")";
    if (gerada && FConexao.Tipo() == TTipoBanco::PostgreSQL) sql += " RETURNING " + nomeGerado;
    QSqlQuery q = Executar(banco, sql, valores);
    if (!gerada) return;
    const QVariant novo =
        FConexao.Tipo() == TTipoBanco::SQLite ? q.lastInsertId() : (q.next() ? q.value(0) : QVariant());
    linha.setValue(indiceGerado, novo);
}

void TDataset::Alterar(const QSqlRecord& linha) {
    const QSqlDatabase banco = FConexao.Banco();
    QStringList atribuicoes;
    std::vector<QVariant> valores;
    for (int i = 0; i < linha.count(); ++i) {
        if (!FAlterados[static_cast<std::size_t>(i)]) continue;
        atribuicoes << banco.driver()->escapeIdentifier(linha.fieldName(i), QSqlDriver::FieldName) + " = ?";
        valores.push_back(linha.value(i));
    }
    if (atribuicoes.isEmpty()) return;
    ExecutarNaLinhaLida("UPDATE " + Q(Tabela()) + " SET " + atribuicoes.join(", "), valores);
}

void TDataset::ExecutarNaLinhaLida(const QString& comando, std::vector<QVariant> valores) {
    const QSqlDatabase banco = FConexao.Banco();
    const QSqlRecord& lida = FLinhas[static_cast<std::size_t>(FAtual)];
    std::vector<QString> colunas = ColunasDaChave();
    const QString concorrencia =
        ColunaDeConcorrencia.empty() ? QString() : FEstrutura.fieldName(Indice(ColunaDeConcorrencia));
    if (!concorrencia.isEmpty() && std::find(colunas.begin(), colunas.end(), concorrencia) == colunas.end())
        colunas.push_back(concorrencia);
    QStringList condicoes;
    for (const QString& coluna : colunas) {
        // Nulo não é igual a nada em SQL: cada caso com sua forma.
        const QString nome = banco.driver()->escapeIdentifier(coluna, QSqlDriver::FieldName);
        if (lida.isNull(coluna)) {
            condicoes << nome + " IS NULL";
        } else {
            condicoes << nome + " = ?";
            valores.push_back(lida.value(coluna));
        }
    }
    const QSqlQuery q = Executar(banco, comando + " WHERE " + condicoes.join(" AND "), valores);
    if (q.numRowsAffected() != 0) return;
    if (!concorrencia.isEmpty())
        throw EBancoDados("O registro foi alterado por outra conexão (" + ColunaDeConcorrencia + " era \"" +
                          lida.value(concorrencia).toString().toStdString() +
                          "\" quando foi lido); feche e abra de novo antes de gravar.");
    throw EBancoDados("O registro de " + Tabela() +
                      " não está mais no banco como foi lido (outra conexão o alterou ou excluiu); feche e abra de "
                      "novo antes de gravar.");
}

void TDataset::Post() {
    ExigirAberto();
    if (FEstado == TEstadoDataset::dsInsert) {
        QSqlRecord linha = FBuffer;
        Incluir(linha);
        FLinhas.push_back(linha);
        FAtual = RecordCount() - 1;
        FFim = false;
    } else if (FEstado == TEstadoDataset::dsEdit) {
        Alterar(FBuffer);
        FLinhas[static_cast<std::size_t>(FAtual)] = FBuffer;
    }
    FEstado = TEstadoDataset::dsBrowse;
    FConexao.AnotarEscrita();
    if (AfterPost) AfterPost(*this);
}

void TDataset::Cancel() {
    const bool incluindo = FEstado == TEstadoDataset::dsInsert;
    if (Active()) FEstado = TEstadoDataset::dsBrowse;
    if (!incluindo) return;
    FAtual = FAntesDaInclusao;
    if (FAtual >= 0) Avisar();
}

void TDataset::Delete() {
    ExigirAberto();
    if (FEstado == TEstadoDataset::dsInsert) return Cancel();
    if (FLinhas.empty()) throw EBancoDados("Não há registro para excluir");
    FEstado = TEstadoDataset::dsBrowse;
    ExecutarNaLinhaLida("DELETE FROM " + Q(Tabela()), {});
    FConexao.AnotarEscrita();
    FLinhas.erase(FLinhas.begin() + FAtual);
    FAtual = std::min(FAtual, RecordCount() - 1);
    FFim = FLinhas.empty();
    Avisar();
    if (AfterDelete) AfterDelete(*this);
}

TDataset::TPendencias TDataset::Pendencias() const {
    TPendencias pendencias{FEstado, {}};
    if (FEstado != TEstadoDataset::dsEdit && FEstado != TEstadoDataset::dsInsert) return pendencias;
    for (int i = 0; i < FBuffer.count(); ++i)
        if (FAlterados[static_cast<std::size_t>(i)]) pendencias.Campos.emplace_back(i, FBuffer.value(i));
    return pendencias;
}

void TDataset::Reaplicar(const TPendencias& pendencias) {
    if (pendencias.Estado == TEstadoDataset::dsInsert)
        Insert();
    else if (pendencias.Estado == TEstadoDataset::dsEdit && !IsEmpty())
        Edit();
    else
        return;
    for (const auto& [indice, valor] : pendencias.Campos) {
        FBuffer.setValue(indice, valor);
        FAlterados[static_cast<std::size_t>(indice)] = true;
    }
}

bool TDataset::Locate(const std::string& campo, const std::string& valor) {
    ExigirAberto();
    const int i = Indice(campo);
    const QString procurado = Q(valor);
    for (int linha = 0; linha < RecordCount(); ++linha) {
        if (!FLinhas[static_cast<std::size_t>(linha)].value(i).toString().startsWith(procurado, Qt::CaseInsensitive))
            continue;
        Mover(linha);
        return true;
    }
    return false;
}

}  // namespace lumo::banco
