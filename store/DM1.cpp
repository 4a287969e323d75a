/*
 * Holds the datasets of the manifest database and carries out the changes that span several
 * tables. TbMDFE is the master: when its current line changes, the child datasets are queried
 * again by its ID, and the components and instalments by the ID of the current payment. Deleting,
 * duplicating, saving an edited manifest, and recording an emission or a status change go through
 * EmTransacao, which reloads the manifest and its children if a failed change had already written
 * something. Direct SQL writes bypass the datasets, so they are counted with AnotarEscrita(). The
 * schema must exist before the datasets open.
 */
#include "store/DM1.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Pastas.h"
#include "core/Texto.h"
#include "store/Colunas.h"
#include "store/Erros.h"
#include "store/detalhe/Esquema.h"

namespace lumo::banco {

// Reads the link from Quimo.udl in pasta; when the file can't be opened, the default link for
// pastaDoBanco is used instead.
TLinkDados LinkDaPasta(const std::string& pasta, const std::string& pastaDoBanco) {
    const std::filesystem::path arquivo = std::filesystem::path(pasta) / "Quimo.udl";
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) return LinkPadrao(pastaDoBanco);
    TLinkDados link = LerLinkDados(std::string(std::istreambuf_iterator<char>(entrada), {}));
    // A relative SQLite path is taken from the folder of the link file, not from the working
    // directory: "dados.db" in "/opt/app" becomes "/opt/app/dados.db".
    if (link.Tipo == TTipoBanco::SQLite && std::filesystem::path(link.Fonte).is_relative())
        link.Fonte = (std::filesystem::path(pasta) / link.Fonte).string();
    return link;
}

// The second folder, pastaDoBanco, is what ends up in FPasta, so RestaurarXmlLocal writes there;
// the first one only serves to find the link. This constructor also asks for exclusive use.
TDM1::TDM1(const std::string& pastaDoPrograma, const std::string& pastaDoBanco)
    : TDM1(LinkDaPasta(pastaDoPrograma, pastaDoBanco), pastaDoBanco, PastaDeDados("municipios-ibge.tsv"), true) {}

// Same set-up with a link given by the caller and without the instance lock.
TDM1::TDM1(const TLinkDados& link, const std::string& pastaDoPrograma, const std::string& municipios)
    : TDM1(link, pastaDoPrograma, municipios, false) {}

// The lock is taken only for exclusive use of SQLite and is tied to the database path; the server
// databases go without it. Members are initialised in the order the class declares them, so
// FConexao has to be declared before the datasets that receive *FConexao.
TDM1::TDM1(const TLinkDados& link, const std::string& pastaDoPrograma, const std::string& municipios, bool exclusivo)
    : FPasta(pastaDoPrograma),
      FTrava(exclusivo && link.Tipo == TTipoBanco::SQLite ? std::make_unique<TTravaDeInstancia>(link.Fonte) : nullptr),
      FConexao(std::make_unique<TConexao>(link)),
      TbMDFE(*FConexao, "select * from tabmdfe"),
      TbMDFECTE(*FConexao, "select * from tabmdfecte"),
      TbMDFENFE(*FConexao, "select * from tabmdfenfe"),
      TabSeguro(*FConexao, "select * from tabmdfeseguro"),
      TabMunicDesc(*FConexao, "select * from tabmdfemunic"),
      TabCidades(*FConexao, "select * from CIDADES"),
      NumMDFE(*FConexao, "select * from MDFEletr order by numero"),
      TbProdPred(*FConexao, "select * from tabmdfeprodpred"),
      TbPagamentos(*FConexao, "select * from tabmdfepag"),
      TbComponentes(*FConexao, "select * from tabmdfepagcomp"),
      TbParcelas(*FConexao, "select * from tabmdfepagprazo"),
      TbCIOT(*FConexao, "select * from tabmdfeciot"),
      TbContratantes(*FConexao, "select * from tabmdfecontratante"),
      TbValePed(*FConexao, "select * from tabmdfevaleped"),
      TbEventos(*FConexao, "select * from tabmdfeevento") {
    // Runs before the Open() calls below, because those queries need the tables to exist.
    FAusentesDoErp = CriarEsquema(*FConexao, link.Embutido, municipios).ausentesDoErp;
    // The handlers capture this, so the object must stay at the same address while its datasets
    // can scroll.
    TbMDFE.AfterScroll = [this](TDataset&) { TbMDFEAfterScroll(); };
    TbPagamentos.AfterScroll = [this](TDataset&) { RecarregarDoPagamento(); };
    TbMDFE.ColunaDeConcorrencia = coluna::Status;
    for (TDataset* conjunto : {&TbMDFE, &TabSeguro, &TabMunicDesc, &TabCidades, &NumMDFE}) conjunto->Open();
}

namespace {

// Tabelas deste sistema com linhas de um manifesto (coluna IDMdfe), na ordem de copiar: os
// pagamentos antes dos seus componentes e parcelas.
constexpr const char* kGruposDoRodoviario[] = {"tabmdfeprodpred", "tabmdfepag",  "tabmdfepagcomp",
                                               "tabmdfepagprazo", "tabmdfeciot", "tabmdfecontratante",
                                               "tabmdfevaleped"};

// Gives a null value when the set is closed, when it is empty with no line being inserted, or when
// the current line has no ID yet. Callers either bind that null, which no "=" in SQL matches, or
// refuse to go on.
QVariant IdDe(TDataset& pai) {
    if (!pai.Active() || (pai.IsEmpty() && pai.State() != TEstadoDataset::dsInsert)) return {};
    const std::string id = pai.FieldByName(coluna::ID).AsString();
    return id.empty() ? QVariant() : QVariant(std::stoll(id));
}

}  // namespace

// O ID vai como valor: linha nova (sem ID) não acha filho nenhum.
void TDM1::Filtrar(TDataset& filhos, const char* tabela, const char* coluna, const char* ordem, TDataset* pai) {
    // Only the ID is bound; tabela, coluna and ordem are pasted into the SQL text, so they must be
    // names written in the program and never user input. Without pai, the parent is TbMDFE.
    filhos.Close();
    filhos.SetSQL(std::string("select * from ") + tabela + " where " + coluna + " = :PAR1" + ordem);
    filhos.SetParametro(1, IdDe(pai ? *pai : TbMDFE));
    filhos.Open();
}

void TDM1::TbMDFEAfterScroll() {
    Filtrar(TbMDFECTE, "tabmdfecte", "idmdfe");
    Filtrar(TbMDFENFE, "tabmdfenfe", "idmdfe");
    Filtrar(TabSeguro, "tabmdfeseguro", "idmdfe");
    RecarregarMunicipios();
    Filtrar(TbProdPred, "tabmdfeprodpred", "idmdfe", " order by id");
    Filtrar(TbCIOT, "tabmdfeciot", "idmdfe", " order by id");
    Filtrar(TbContratantes, "tabmdfecontratante", "idmdfe", " order by id");
    Filtrar(TbValePed, "tabmdfevaleped", "idmdfe", " order by id");
    Filtrar(TbPagamentos, "tabmdfepag", "idmdfe", " order by id");
    // Has to come after TbPagamentos is filtered, because it reads the ID of the payment that is
    // then current. With no payment, both sets come out empty.
    RecarregarDoPagamento();
    Filtrar(TbEventos, "tabmdfeevento", "idmdfe", " order by id");
}

void TDM1::RecarregarDoPagamento() {
    Filtrar(TbComponentes, "tabmdfepagcomp", "idpag", " order by id", &TbPagamentos);
    Filtrar(TbParcelas, "tabmdfepagprazo", "idpag", " order by id", &TbPagamentos);
}

void TDM1::RecarregarMunicipios(bool porCodigo) {
    // The order by code is optional; without it the database is free to return the lines in any
    // order.
    Filtrar(TabMunicDesc, "tabmdfemunic", "idmdfe", porCodigo ? " order by codmundescarga" : "");
}

namespace {
// Lets the code be compared as text, which PostgreSQL requires for "like" when the column is
// numeric.
const char* const kCodigoEmTexto = "cast(codigo as varchar(10))";
}  // namespace

void TDM1::ConsultarCidades(const std::string& condicao, const std::vector<QVariant>& valores) {
    TabCidades.Close();
    TabCidades.SetSQL("select * from cidades" + (condicao.empty() ? std::string() : " where " + condicao) +
                      " order by cidade");
    // Values go in by position, counted from 1: valores[0] fills :PAR1 and valores[1] fills :PAR2.
    // The condition must therefore use exactly as many parameters as there are values.
    for (std::size_t i = 0; i < valores.size(); ++i) TabCidades.SetParametro(static_cast<int>(i + 1), valores[i]);
    TabCidades.Open();
}

void TDM1::CidadesTodas() {
    ConsultarCidades("", {});
}
void TDM1::CidadesDaUF(const QString& uf) {
    ConsultarCidades("uf like :PAR1", {uf});
}
void TDM1::CidadesPorNome(const QString& texto) {
    ConsultarCidades("cidade like :PAR1", {"%" + texto + "%"});
}
void TDM1::CidadesPorCodigo(const QString& texto) {
    // No "%" is added here, unlike the search by name: "35" finds only the code 35, unless the
    // text brings its own wildcard.
    ConsultarCidades(std::string(kCodigoEmTexto) + " like :PAR1", {texto});
}
void TDM1::CidadesPorNomeOuCodigo(const QString& texto) {
    ConsultarCidades(std::string("cidade like :PAR1 or ") + kCodigoEmTexto + " like :PAR2", {"%" + texto + "%", texto});
}
void TDM1::CidadesPorNomeOuCodigoIgual(const QString& texto) {
    ConsultarCidades(std::string("cidade like :PAR1 or ") + kCodigoEmTexto + " = :PAR2", {"%" + texto + "%", texto});
}

void TDM1::RegistrarEvento(const std::string& tpEvento, int nSeqEvento, const std::string& nProt,
                           const TDataHora& dhRegEvento, const std::string& descricao, const std::string& arquivo) {
    const QVariant id = IdDe(TbMDFE);
    // Checked before Insert(), so a missing manifest leaves no half-filled event line behind.
    if (id.isNull()) throw EBancoDados("Não há manifesto gravado para registrar o evento.");
    TbEventos.Insert();
    TbEventos.FieldByName(coluna::IDMdfe).SetAsInteger(id.toLongLong());
    TbEventos.FieldByName(coluna::tpEvento).SetAsString(tpEvento);
    TbEventos.FieldByName(coluna::nSeqEvento).SetAsInteger(nSeqEvento);
    TbEventos.FieldByName(coluna::nProt).SetAsString(nProt);
    TbEventos.FieldByName(coluna::dhRegEvento).SetAsDateTime(dhRegEvento);
    TbEventos.FieldByName(coluna::Descricao).SetAsString(descricao);
    TbEventos.FieldByName(coluna::Arquivo).SetAsString(arquivo);
    TbEventos.Post();
}

namespace {

// Uma coluna dos eventos do tipo registrados para o manifesto `id`, na ordem do registro.
QSqlQuery EventosDoTipo(TConexao& conexao, const QVariant& id, const std::string& coluna, const std::string& tpEvento) {
    QSqlQuery consulta(conexao.Banco());
    consulta.prepare(QString::fromStdString("select " + coluna +
                                            " from tabmdfeevento where IDMdfe = ? and tpEvento = ? order by id"));
    // A null id finds no events, so without a saved manifest UltimaSequencia gives 0 and
    // ArquivosDosEventos an empty list.
    consulta.addBindValue(id);
    consulta.addBindValue(QString::fromStdString(tpEvento));
    if (!consulta.exec())
        throw EBancoDados("Não foi possível ler os eventos do manifesto: " + consulta.lastError().text().toStdString());
    return consulta;
}

}  // namespace

int TDM1::UltimaSequencia(const std::string& tpEvento) {
    int maior = 0;
    // Takes the highest number and not that of the last line, so the order of registration doesn't
    // matter: 1, 3, 2 gives 3.
    for (QSqlQuery consulta = EventosDoTipo(*FConexao, IdDe(TbMDFE), coluna::nSeqEvento, tpEvento); consulta.next();)
        maior = std::max(maior, consulta.value(0).toInt());
    return maior;
}

std::vector<std::string> TDM1::ArquivosDosEventos(const std::string& tpEvento) {
    std::vector<std::string> arquivos;
    for (QSqlQuery consulta = EventosDoTipo(*FConexao, IdDe(TbMDFE), coluna::Arquivo, tpEvento); consulta.next();)
        arquivos.push_back(consulta.value(0).toString().toStdString());
    return arquivos;
}

long long TDM1::UltimoNumero() {
    // Reopening fetches the number again, so a change made through another connection is seen. An
    // empty table counts as 0.
    NumMDFE.Close();
    NumMDFE.Open();
    return NumMDFE.IsEmpty() ? 0 : NumMDFE.FieldByName(coluna::Numero).AsInteger();
}

void TDM1::EmTransacao(const std::function<void()>& mudancas) {
    // O manifesto corrente antes das mudanças: uma linha incluída e desfeita não existe mais.
    const std::string id =
        TbMDFE.Active() && !TbMDFE.IsEmpty() ? TbMDFE.FieldByName(coluna::ID).AsString() : std::string();
    // O que o usuário digitou no manifesto e ainda não salvou sobrevive a uma transação desfeita.
    const TDataset::TPendencias digitado = TbMDFE.Pendencias();
    // The counter also holds the writes of earlier operations, so only a difference between here
    // and the handler shows that this call wrote something.
    const long long escritas = FConexao->Escritas();
    try {
        // Lives inside the try block: its destructor has already run when the handler starts, so
        // for an outermost transaction Recarregar reads the database after the rollback. A failed
        // commit takes the same path.
        TTransacao transacao(*FConexao);
        mudancas();
        transacao.Confirmar();
    } catch (...) {
        // Nada chegou ao banco: a linha recusada segue em edição, como o usuário a deixou.
        if (FConexao->Escritas() != escritas) {
            Recarregar(id);
            TbMDFE.Reaplicar(digitado);
        }
        throw;
    }
}

// Os retratos já têm o que o banco desfez: voltam a ser os do banco.
void TDM1::Recarregar(const std::string& id) {
    // Goes back to the line with this ID if it still exists; the children are then queried again
    // whether or not an ID was given. Anything typed and not saved has to be captured beforehand
    // and reapplied by the caller.
    TbMDFE.Close();
    TbMDFE.Open();
    if (!id.empty()) TbMDFE.Locate(coluna::ID, id);
    TbMDFEAfterScroll();
}

void TDM1::ExcluirManifesto() {
    EmTransacao([this] {
        // Filters the children again first, so that the loops below delete the documents the
        // database holds now for this manifest.
        TbMDFEAfterScroll();
        for (TDataset* filhos : {&TbMDFECTE, &TbMDFENFE}) {
            filhos->First();
            while (!filhos->IsEmpty()) filhos->Delete();
        }
        // Read while the manifest is still the current line; its own deletion comes last, after
        // the lines that refer to it.
        const QVariant id = IdDe(TbMDFE);
        for (const char* tabela : kGruposDoRodoviario) {
            QSqlQuery apagar(FConexao->Banco());
            apagar.prepare(QString("delete from %1 where IDMdfe = ?").arg(tabela));
            apagar.addBindValue(id);
            if (!apagar.exec())
                throw EBancoDados(std::string("Não foi possível apagar as linhas de ") + tabela + ": " +
                                  apagar.lastError().text().toStdString());
            // This delete went past the datasets. Without the count, EmTransacao would take a
            // later failure for one that wrote nothing and would skip the reload.
            FConexao->AnotarEscrita();
        }
        TbMDFE.Delete();
    });
}

// Copies the lines of one table from manifest de to manifest para and returns pairs of old and new
// ID in the order of the source lines. pagamentos is such a list, made when the payments were
// copied, and serves to translate idpag.
std::vector<std::pair<QVariant, QVariant>> TDM1::CopiarLinhas(
    const char* tabela, const QVariant& de, const QVariant& para,
    const std::vector<std::pair<QVariant, QVariant>>& pagamentos) {
    // Both sets use the same SQL and differ only in the parameter, so the columns match by name.
    const std::string sql = std::string("select * from ") + tabela + " where IDMdfe = :PAR1 order by ID";
    TDataset origem(*FConexao, sql), destino(*FConexao, sql);
    origem.SetParametro(1, de);
    origem.Open();
    destino.SetParametro(1, para);
    destino.Open();
    std::vector<std::pair<QVariant, QVariant>> ids;
    for (int linha = 0; linha < origem.RecordCount(); ++linha) {
        destino.Insert();
        for (int coluna = 0; coluna < origem.ColumnCount(); ++coluna) {
            const TCampo campo = origem.CampoDaLinha(linha, coluna);
            const QString nome = QString::fromStdString(campo.Nome()).toLower();
            TCampo novo = destino.FieldByName(campo.Nome());
            // The ID is left unset so that the copy gets one of its own.
            if (nome == "id" || nome == "idcte" || nome == "idnfe") continue;  // os documentos não vão
            if (nome == "idmdfe") {
                novo.SetAsInteger(para.toLongLong());
            } else if (nome == "idpag") {
                const std::string antigo = campo.AsString();
                // Points the copy at the copied payment: if payment 7 became 15, a line with idpag
                // 7 is written with 15. An idpag that isn't in the list stays unset.
                for (const auto& [velho, atual] : pagamentos)
                    if (velho.toString().toStdString() == antigo) novo.SetAsInteger(atual.toLongLong());
            } else {
                novo.Copiar(campo);
            }
        }
        destino.Post();
        // The new ID is read after Post(), once the line has been stored.
        ids.emplace_back(QString::fromStdString(origem.CampoDaLinha(linha, coluna::ID).AsString()),
                         QString::fromStdString(destino.FieldByName(coluna::ID).AsString()));
    }
    return ids;
}

void TDM1::DuplicarManifesto() {
    // O que é da emissão, dos documentos ou da identidade não vai para a cópia.
    static const QStringList kSoDoOriginal{"id",   "nummdfe",      "status", "localxml", "notacompleta",
                                           "data", "nummanifesto", "qtdcte", "qtdnfe",   "valortotal"};
    // Saves a pending edit first, so the copy starts from what is in the database and a new
    // manifest already has its ID.
    if (TbMDFE.State() != TEstadoDataset::dsBrowse) TbMDFE.Post();
    const QVariant original = IdDe(TbMDFE);
    if (original.isNull()) throw EBancoDados("Escolha um manifesto gravado para duplicar.");
    // Taken before Insert(), which makes the new line current; the original is then read by this
    // zero-based position.
    const int linha = TbMDFE.RecNo() - 1;
    EmTransacao([&] {
        TbMDFE.Insert();
        for (int coluna = 0; coluna < TbMDFE.ColumnCount(); ++coluna) {
            const TCampo campo = TbMDFE.CampoDaLinha(linha, coluna);
            // Names are compared in lower case because databases differ in the case they report
            // for column names.
            if (!kSoDoOriginal.contains(QString::fromStdString(campo.Nome()).toLower()))
                TbMDFE.FieldByName(campo.Nome()).Copiar(campo);
        }
        TbMDFE.FieldByName(coluna::Data).SetAsDateTime(Hoje());
        TbMDFE.Post();
        const QVariant copia = IdDe(TbMDFE);
        CopiarLinhas("tabmdfeseguro", original, copia);
        CopiarLinhas("tabmdfemunic", original, copia);
        // Filled when "tabmdfepag" comes up in the loop and used by the components and instalments
        // that follow it; reordering the table list would leave their idpag unset.
        std::vector<std::pair<QVariant, QVariant>> pagamentos;
        for (const char* tabela : kGruposDoRodoviario) {
            auto ids = CopiarLinhas(tabela, original, copia, pagamentos);
            if (std::string_view(tabela) == "tabmdfepag") pagamentos = std::move(ids);
        }
    });
    // CopiarLinhas wrote through its own datasets, so the children shown for the copy have to be
    // queried again.
    TbMDFEAfterScroll();
}

namespace {

struct TSoma {
    long long Quantidade = 0;
    double Valor = 0;
};

TSoma Somar(TConexao& conexao, const char* tabela, const char* coluna, long long id) {
    QSqlQuery consulta(conexao.Banco());
    consulta.prepare(QString("select count(*), sum(%1) from %2 where IDMdfe = ?").arg(coluna, tabela));
    consulta.addBindValue(id);
    if (!consulta.exec() || !consulta.next())
        throw EBancoDados("Não foi possível somar os documentos do manifesto: " +
                          consulta.lastError().text().toStdString());
    return {consulta.value(0).toLongLong(), consulta.value(1).toDouble()};
}

}  // namespace

void TDM1::SalvarManifesto() {
    const std::string id = TbMDFE.FieldByName(coluna::ID).AsString();
    // Only an edited line that already has an ID can have documents carrying its old plates; any
    // other case is a plain Post().
    if (TbMDFE.State() != TEstadoDataset::dsEdit || id.empty()) return TbMDFE.Post();
    const struct {
        const char* coluna;
        const char* unidade;
    } veiculos[] = {{coluna::VeiculoTracaoPlaca, "Rodo. Tracao"}, {coluna::VeiculoReboquePlaca, "Rodo. Reboque"}};
    EmTransacao([&] {
        std::vector<std::pair<QVariant, QVariant>> trocas;
        // Old plates come from the database, since TbMDFE already holds the typed ones. This has
        // to happen before Post(), which overwrites them.
        for (const auto& v : veiculos) {
            QSqlQuery lida(FConexao->Banco());
            lida.prepare(QString("select %1 from tabmdfe where ID = ?").arg(v.coluna));
            lida.addBindValue(std::stoll(id));
            const QString antiga = lida.exec() && lida.next() ? lida.value(0).toString() : QString();
            trocas.emplace_back(antiga, QString::fromStdString(TbMDFE.FieldByName(v.coluna).AsString()));
        }
        TbMDFE.Post();
        for (std::size_t i = 0; i < trocas.size(); ++i) {
            const auto& [antiga, nova] = trocas[i];
            // An unchanged plate leaves the documents alone, even those with an empty plate.
            if (antiga.toString() == nova.toString()) continue;
            for (const char* tabela : {"tabmdfecte", "tabmdfenfe"}) {
                QSqlQuery troca(FConexao->Banco());
                // Changes only documents of this kind of unit whose plate is the old one or blank.
                // If the tractor goes from AAA1111 to BBB2222, a document with AAA1111 or no plate
                // gets BBB2222, while one with CCC3333 keeps its own.
                troca.prepare(
                    QString("update %1 set PlacaUnTransporte = ? where IDMdfe = ? and TipoUnTransporte = ? "
                            "and (PlacaUnTransporte = ? or PlacaUnTransporte is null or PlacaUnTransporte = '')")
                        .arg(tabela));
                // The values follow the question marks: new plate, manifest, kind of unit, old
                // plate.
                for (const QVariant& valor : {nova, QVariant(std::stoll(id)), QVariant(veiculos[i].unidade), antiga})
                    troca.addBindValue(valor);
                if (!troca.exec())
                    throw EBancoDados("Não foi possível levar a placa nova aos documentos: " +
                                      troca.lastError().text().toStdString());
                FConexao->AnotarEscrita();
            }
        }
    });
    // The updates above didn't go through the datasets, so the documents on display are read
    // again.
    TbMDFEAfterScroll();
}

// Both sums run before Edit(), so a failing query doesn't put the line into edit. The total is
// rounded to two decimals: 0.1 + 0.2 gives 0.30000000000000004, times 100 rounds to 30, and the
// stored value is 0.3.
void TDM1::AtualizarTotais() {
    const long long id = TbMDFE.FieldByName(coluna::ID).AsInteger();
    const TSoma ctes = Somar(*FConexao, "tabmdfecte", coluna::ValorCTE, id);
    const TSoma nfes = Somar(*FConexao, "tabmdfenfe", coluna::ValorNFE, id);
    TbMDFE.Edit();
    TbMDFE.FieldByName(coluna::QtdCTE).SetAsInteger(ctes.Quantidade);
    TbMDFE.FieldByName(coluna::QtdNFE).SetAsInteger(nfes.Quantidade);
    // Em centavos: somas de ponto flutuante do SQLite não deixam resto no valor da carga.
    TbMDFE.FieldByName(coluna::ValorTotal).SetAsFloat(std::round((ctes.Valor + nfes.Valor) * 100) / 100);
    TbMDFE.Post();
}

void TDM1::RegistrarEmissao(const std::string& numero, const std::string& status, const std::string& arquivo,
                            const std::string& processado) {
    // The manifest and the last number used are saved together; if either fails, neither stays.
    EmTransacao([&] {
        TbMDFE.Edit();
        TbMDFE.FieldByName(coluna::NumMDFE).SetAsString(numero);
        TbMDFE.FieldByName(coluna::Status).SetAsString(status);
        TbMDFE.FieldByName(coluna::LocalXML).SetAsString(arquivo);
        TbMDFE.FieldByName(coluna::NotaCompleta).SetAsString(processado);
        TbMDFE.Post();
        GravarNumero(TbMDFE.FieldByName(coluna::NumMDFE).AsInteger());
    });
}

std::vector<TManifestoGravado> TDM1::ManifestosNaSituacao(const std::string& status) {
    QSqlQuery consulta(FConexao->Banco());
    // The status column, %2, appears both in the list and in the filter. Positions 0 to 4 of the
    // list are the ones read below, and TManifestoGravado is filled in that same order.
    consulta.prepare(QString("select ID, %1, %2, %3, %4 from tabmdfe where %2 = ? order by %1")
                         .arg(coluna::NumMDFE, coluna::Status, coluna::LocalXML, coluna::NotaCompleta));
    consulta.addBindValue(QString::fromStdString(status));
    if (!consulta.exec())
        throw EBancoDados("Não foi possível ler os manifestos em " + status + ": " +
                          consulta.lastError().text().toStdString());
    std::vector<TManifestoGravado> manifestos;
    while (consulta.next()) {
        const auto texto = [&](int coluna) { return consulta.value(coluna).toString().toStdString(); };
        manifestos.push_back({consulta.value(0).toLongLong(), texto(1), texto(2), texto(3), texto(4)});
    }
    return manifestos;
}

// Changes a manifest that need not be the current line of TbMDFE, hence the direct SQL. The
// current line and the unsaved typing are noted first and put back after the reload.
void TDM1::MudarSituacao(const TManifestoGravado& manifesto, const std::string& status, const std::string& arquivo,
                         const std::string& processado) {
    const std::string corrente =
        TbMDFE.Active() && !TbMDFE.IsEmpty() ? TbMDFE.FieldByName(coluna::ID).AsString() : std::string();
    const TDataset::TPendencias digitado = TbMDFE.Pendencias();
    EmTransacao([&] {
        QSqlQuery mudar(FConexao->Banco());
        // The old status is part of the filter: if the manifest was read with status X and another
        // station has since changed it to Y, the update finds no line and nothing is overwritten.
        mudar.prepare(QString("update tabmdfe set %1 = ?, %2 = ?, %3 = ? where ID = ? and %1 = ?")
                          .arg(coluna::Status, coluna::LocalXML, coluna::NotaCompleta));
        for (const QVariant& valor :
             {QVariant(QString::fromStdString(status)), QVariant(QString::fromStdString(arquivo)),
              QVariant(QString::fromStdString(processado)), QVariant(manifesto.ID),
              QVariant(QString::fromStdString(manifesto.Status))})
            mudar.addBindValue(valor);
        if (!mudar.exec())
            throw EBancoDados("Não foi possível gravar a situação do MDF-e " + manifesto.NumMDFE + ": " +
                              mudar.lastError().text().toStdString());
        // Throwing before AnotarEscrita() means that, when no line matched, EmTransacao leaves the
        // datasets as they are.
        if (mudar.numRowsAffected() != 1)
            throw EBancoDados("O MDF-e " + manifesto.NumMDFE + " não está mais em " + manifesto.Status +
                              " no banco (outra estação o mudou). Pesquise-o de novo.");
        FConexao->AnotarEscrita();
    });
    // With TbMDFE closed there is nothing on display to refresh.
    if (!TbMDFE.Active()) return;
    Recarregar(corrente);
    TbMDFE.Reaplicar(digitado);
}

void TDM1::GravarNumero(long long numero) {
    // Called for its reopening of NumMDFE, not for the number it returns; the first line is then
    // edited with fresh data.
    UltimoNumero();
    NumMDFE.First();
    NumMDFE.Edit();  // vazio: inclui a primeira linha
    NumMDFE.FieldByName(coluna::Numero).SetAsInteger(numero);
    NumMDFE.Post();
}

std::string TDM1::RestaurarXmlLocal() {
    const std::string numero = TbMDFE.FieldByName(coluna::NumMDFE).AsString();
    // O número vira nome de arquivo: só dígitos, para não apontar para outra pasta.
    if (numero.empty() || !SaoDigitos(numero))
        throw EBancoDados("Número do MDF-e inválido para restaurar o XML: " + numero);
    // Number 123 gives "123-MDFE.xml" inside FPasta.
    const std::string caminho = (std::filesystem::path(FPasta) / (numero + "-MDFE.xml")).string();
    try {
        // The file is written before the line is touched, so a failed write leaves LocalXML as it
        // was. The handler turns the error into EBancoDados, the type the number check above also
        // throws.
        GravarArquivoAtomico(caminho, TbMDFE.FieldByName(coluna::NotaCompleta).AsString());
    } catch (const ELumoDFeException& e) {
        throw EBancoDados(e.what());
    }
    TbMDFE.Edit();
    TbMDFE.FieldByName(coluna::LocalXML).SetAsString(caminho);
    TbMDFE.Post();
    return caminho;
}

}  // namespace lumo::banco
