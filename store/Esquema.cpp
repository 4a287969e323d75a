#include "store/detalhe/Esquema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <string_view>

#include "store/Colunas.h"
#include "store/Erros.h"

namespace lumo::banco {

namespace {

enum class TTipoColuna { Id, Texto, TextoLongo, Inteiro, Decimal, Moeda, DataHora };

struct TColuna {
    const char* nome;
    TTipoColuna tipo;
    int tamanho = 0;
};

struct TTabela {
    const char* nome;
    std::vector<TColuna> colunas;
    std::vector<std::vector<const char*>> indices;
    bool doErp = false;
};

using enum TTipoColuna;

TColuna T(const char* nome, int tamanho) {
    return {nome, Texto, tamanho};
}

// Os CT-e e as NF-e de um manifesto: a mesma tabela, cada uma com a sua chave e o seu valor.
TTabela DocumentosLigados(const char* nome, const char* chave, const char* valor) {
    return {nome,
            {{coluna::ID, Id},
             {coluna::IDMdfe, Inteiro},
             T(chave, 60),
             T(coluna::TipoUnTransporte, 30),
             T(coluna::PlacaUnTransporte, 10),
             T(coluna::Lacre, 60),
             T(coluna::NumLacre, 60),
             T(coluna::TipoUnCarga, 60),
             T(coluna::IdUnCarga, 60),
             T(coluna::LacreUnCarga, 60),
             {valor, Moeda},
             T(coluna::ChSegCodBarras, 150),
             {coluna::CodMunDescarga, Inteiro},
             T(coluna::MunDescarga, 150)},
            {{coluna::IDMdfe}}};
}

const std::vector<TTabela>& Tabelas() {
    static const std::vector<TTabela> tabelas = {
        {"tabmdfe",
         {{coluna::ID, Id},
          T(coluna::TipoEmissao, 50),
          T(coluna::Modal, 50),
          T(coluna::UFIni, 2),
          T(coluna::UFFim, 2),
          {coluna::CodMunCarreg, Inteiro},
          T(coluna::MunCarreg, 80),
          T(coluna::RNTRC, 30),
          T(coluna::CIOT, 50),
          T(coluna::VeiculoTracaoCodInt, 5),
          T(coluna::VeiculoTracaoPlaca, 10),
          T(coluna::VeiculoTracaoRenavan, 30),
          {coluna::VeiculoTracaoTara, Decimal},
          {coluna::VeiculoTracaoCapacidade, Decimal},
          {coluna::VeiculoTracaoCapM3, Decimal},
          T(coluna::VeiculoTracaoTipoRod, 50),
          T(coluna::VeiculoTracaoTipoCarga, 50),
          T(coluna::VeiculoTracaoUF, 2),
          T(coluna::CondutorNome, 60),
          T(coluna::CondutorCPF, 30),
          T(coluna::VeiculoReboqueCodInt, 5),
          T(coluna::VeiculoReboquePlaca, 10),
          T(coluna::VeiculoReboqueRenavan, 30),
          {coluna::VeiculoReboqueTara, Decimal},
          {coluna::VeiculoReboqueCapacidade, Decimal},
          {coluna::VeiculoReboqueCapM3, Decimal},
          T(coluna::VeiculoReboqueTipoRod, 50),
          T(coluna::VeiculoReboqueTipoCarga, 50),
          T(coluna::VeiculoReboqueUF, 2),
          T(coluna::ValePedCNPJForn, 30),
          T(coluna::ValePedCNPJPg, 30),
          T(coluna::ValePedNumCompra, 50),
          {coluna::QtdCTE, Inteiro},
          {coluna::ValorTotal, Moeda},
          {coluna::PesoTotalCarga, Decimal},
          T(coluna::UnidadeMedidaCarga, 30),
          T(coluna::Observacoes, 255),
          T(coluna::InformacoesFisco, 255),
          {coluna::NumManifesto, Inteiro},
          {coluna::QtdNFE, Inteiro},
          {coluna::CodMunDescarga, Inteiro},
          T(coluna::MunDescarga, 80),
          T(coluna::NumMDFE, 20),
          {coluna::Data, DataHora},
          T(coluna::Status, 20),
          T(coluna::LocalXML, 250),
          T(coluna::UFPer, 200),
          T(coluna::RespSeguro, 20),
          T(coluna::NomeSeguro, 150),
          T(coluna::SegApolice, 20),
          T(coluna::SegCNPJ, 20),
          {coluna::NotaCompleta, TextoLongo},
          T(coluna::Aver, 150)},
         {{coluna::NumMDFE}, {coluna::Data}, {coluna::Status}}},
        DocumentosLigados("tabmdfecte", coluna::ChaveCTE, coluna::ValorCTE),
        DocumentosLigados("tabmdfenfe", coluna::ChaveNFE, coluna::ValorNFE),
        {"tabmdfemunic",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          {coluna::CodMunDescarga, Inteiro},
          T(coluna::MunDescarga, 150),
          {coluna::IDCte, Inteiro},
          {coluna::IDNFe, Inteiro}},
         {{coluna::IDMdfe}}},
        {"tabmdfeseguro",
         {{coluna::ID, Id},
          {coluna::IDMDFE, Inteiro},
          T(coluna::RespSeguro, 50),
          T(coluna::NomeSeguro, 100),
          T(coluna::SegApolice, 150),
          T(coluna::Aver, 150),
          T(coluna::SegCNPJ, 40)},
         {{coluna::IDMDFE}}},
        // Os grupos do rodoviário de hoje, em tabelas só deste sistema (as do ERP não mudam).
        {"tabmdfeprodpred",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          T(coluna::tpCarga, 2),
          T(coluna::xProd, 120),
          T(coluna::cEAN, 14),
          T(coluna::NCM, 8),
          T(coluna::CEPCarrega, 8),
          T(coluna::LatCarrega, 15),
          T(coluna::LonCarrega, 15),
          T(coluna::CEPDescarrega, 8),
          T(coluna::LatDescarrega, 15),
          T(coluna::LonDescarrega, 15)},
         {{coluna::IDMdfe}}},
        {"tabmdfepag",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          T(coluna::xNome, 60),
          T(coluna::CNPJCPF, 20),
          T(coluna::idEstrangeiro, 20),
          {coluna::vContrato, Moeda},
          T(coluna::indAltoDesemp, 1),
          T(coluna::indPag, 1),
          {coluna::vAdiant, Moeda},
          T(coluna::indAntecipaAdiant, 1),
          T(coluna::tpAntecip, 1),
          T(coluna::codBanco, 5),
          T(coluna::codAgencia, 10),
          T(coluna::CNPJIPEF, 20),
          T(coluna::PIX, 60)},
         {{coluna::IDMdfe}}},
        {"tabmdfepagcomp",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          {coluna::IDPag, Inteiro},
          T(coluna::tpComp, 2),
          {coluna::vComp, Moeda},
          T(coluna::xComp, 60)},
         {{coluna::IDMdfe}, {coluna::IDPag}}},
        {"tabmdfepagprazo",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          {coluna::IDPag, Inteiro},
          {coluna::nParcela, Inteiro},
          {coluna::dVenc, DataHora},
          {coluna::vParcela, Moeda}},
         {{coluna::IDMdfe}, {coluna::IDPag}}},
        {"tabmdfeciot",
         {{coluna::ID, Id}, {coluna::IDMdfe, Inteiro}, T(coluna::CIOT, 12), T(coluna::CNPJCPF, 20)},
         {{coluna::IDMdfe}}},
        {"tabmdfecontratante",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          T(coluna::xNome, 60),
          T(coluna::CNPJCPF, 20),
          T(coluna::idEstrangeiro, 20),
          T(coluna::NroContrato, 20),
          {coluna::vContratoGlobal, Moeda}},
         {{coluna::IDMdfe}}},
        {"tabmdfevaleped",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          T(coluna::CNPJForn, 20),
          T(coluna::CNPJPg, 20),
          T(coluna::nCompra, 20),
          {coluna::vValePed, Moeda},
          T(coluna::tpValePed, 2)},
         {{coluna::IDMdfe}}},
        // Cada evento registrado de um manifesto, com o arquivo do processado.
        {"tabmdfeevento",
         {{coluna::ID, Id},
          {coluna::IDMdfe, Inteiro},
          T(coluna::tpEvento, 6),
          {coluna::nSeqEvento, Inteiro},
          T(coluna::nProt, 20),
          {coluna::dhRegEvento, DataHora},
          T(coluna::Descricao, 60),
          T(coluna::Arquivo, 250)},
         {{coluna::IDMdfe}}},
        {"CIDADES",
         {T(coluna::Cidade, 180),
          T(coluna::UF, 2),
          {coluna::ID, Id},
          T(coluna::Descricao, 180),
          T(coluna::Bairro, 130),
          T(coluna::CEP, 10),
          {coluna::Codigo, Inteiro}},
         {{coluna::Cidade}, {coluna::Codigo}}},
        // Sem chave: a linha única é gravada pelos valores lidos, como num banco de cliente.
        {"MDFEletr", {{coluna::Numero, Inteiro}, T(coluna::MDF, 50), T(coluna::Data, 50)}, {}},
        {"venda",
         {{coluna::numnfe, Inteiro},
          T(coluna::chavenfe, 60),
          T(coluna::cliente, 150),
          {coluna::totalgeral, Moeda},
          {coluna::data, DataHora}},
         {},
         true},
        {"cli_fornec",
         {T(coluna::nome, 150), T(coluna::razaosocial, 150), {coluna::codcidade, Inteiro}, T(coluna::cidade, 150)},
         {},
         true},
    };
    return tabelas;
}

std::string TipoSql(TTipoBanco banco, const TColuna& c) {
    const std::string texto = "VARCHAR(" + std::to_string(c.tamanho > 0 ? c.tamanho : 20) + ")";
    switch (banco) {
        case TTipoBanco::SQLite:
            switch (c.tipo) {
                case Id:
                    return "INTEGER PRIMARY KEY AUTOINCREMENT";
                case Texto:
                    return texto;
                case TextoLongo:
                    return "TEXT";
                case Inteiro:
                    return "INTEGER";
                case Decimal:
                case Moeda:
                    return "DOUBLE";  // o driver do SQLite só entrega número em colunas de ponto flutuante
                case DataHora:
                    return "TIMESTAMP";
            }
            break;
        case TTipoBanco::PostgreSQL:
            switch (c.tipo) {
                case Id:
                    return "SERIAL PRIMARY KEY";
                case Texto:
                    return texto;
                case TextoLongo:
                    return "TEXT";
                case Inteiro:
                    return "INTEGER";
                case Decimal:
                case Moeda:
                    return "NUMERIC(19,4)";
                case DataHora:
                    return "TIMESTAMP";
            }
            break;
        case TTipoBanco::SQLServer:
            switch (c.tipo) {
                case Id:
                    return "INT IDENTITY(1,1) PRIMARY KEY";
                case Texto:
                    return "N" + texto;
                case TextoLongo:
                    return "NVARCHAR(MAX)";
                case Inteiro:
                    return "INT";
                case Decimal:
                    return "DECIMAL(19,4)";
                case Moeda:
                    return "MONEY";
                case DataHora:
                    return "DATETIME";
            }
            break;
    }
    return texto;
}

void Executar(const QSqlDatabase& banco, const QString& sql) {
    QSqlQuery q(banco);
    if (!q.exec(sql)) throw EBancoDados(q.lastError().text().toStdString());
}

// Nome em maiúsculas e sem acento, como os cadastros de cidades costumam ter: o texto que
// o seletor recebe (já em maiúsculas) acha "SAO PAULO" e "CURITIBA".
QString NomeDeCidade(const QString& nome) {
    QString semAcento = nome.normalized(QString::NormalizationForm_D);
    semAcento.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return semAcento.toUpper();
}

void CarregarMunicipios(TConexao& conexao, const std::string& arquivo) {
    QFile entrada(QString::fromStdString(arquivo));
    if (!entrada.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EBancoDados("Não foi possível ler o catálogo de municípios " + arquivo + ": " +
                          entrada.errorString().toStdString() +
                          ".\nO que fazer: reinstale o programa ou copie o municipios-ibge.tsv que o acompanha "
                          "para essa pasta, e abra o programa de novo.");
    QSqlQuery inclusao(conexao.Banco());
    inclusao.prepare("INSERT INTO CIDADES (Codigo, Cidade, UF) VALUES (?, ?, ?)");
    QTextStream texto(&entrada);
    texto.setEncoding(QStringConverter::Utf8);
    texto.readLine();  // cabeçalho
    for (int linha = 2; !texto.atEnd(); ++linha) {
        const QStringList campos = texto.readLine().split('\t');
        bool numero = false;
        const int codigo = campos.value(0).toInt(&numero);
        if (campos.size() != 3 || !numero)
            throw EBancoDados("Catálogo de municípios " + arquivo + ", linha " + std::to_string(linha) +
                              ": esperado código, nome e UF");
        inclusao.addBindValue(codigo);
        inclusao.addBindValue(NomeDeCidade(campos[1]));
        inclusao.addBindValue(campos[2]);
        if (!inclusao.exec()) throw EBancoDados(inclusao.lastError().text().toStdString());
    }
}

void CriarTabela(TConexao& conexao, const TTabela& tabela) {
    const QSqlDatabase banco = conexao.Banco();
    QStringList colunas;
    for (const TColuna& c : tabela.colunas)
        colunas << QString::fromStdString(std::string(c.nome) + " " + TipoSql(conexao.Tipo(), c));
    Executar(banco, QString("CREATE TABLE %1 (%2)").arg(tabela.nome, colunas.join(", ")));
    for (const auto& indice : tabela.indices) {
        QStringList nomes;
        for (const char* coluna : indice) nomes << coluna;
        Executar(banco,
                 QString("CREATE INDEX ix_%1_%2 ON %1 (%3)").arg(tabela.nome, nomes.join("_"), nomes.join(", ")));
    }
}

}  // namespace

TEsquemaCriado CriarEsquema(TConexao& conexao, bool comTabelasDoErp, const std::string& municipios) {
    const QStringList existentes = conexao.Banco().tables();
    TEsquemaCriado resultado;
    for (const TTabela& tabela : Tabelas()) {
        if (existentes.contains(tabela.nome, Qt::CaseInsensitive)) continue;
        if (tabela.doErp && !comTabelasDoErp) {
            resultado.ausentesDoErp.emplace_back(tabela.nome);
            continue;
        }
        // Tabela e conteúdo juntos: um catálogo que falhou não deixa uma tabela vazia para trás.
        TTransacao transacao(conexao);
        CriarTabela(conexao, tabela);
        if (std::string_view(tabela.nome) == "CIDADES" && !municipios.empty()) CarregarMunicipios(conexao, municipios);
        transacao.Confirmar();
        resultado.criadas.emplace_back(tabela.nome);
    }
    return resultado;
}

}  // namespace lumo::banco
