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

const std::vector<TTabela>& Tabelas() {
    static const std::vector<TTabela> tabelas = {
        {"tabmdfe",
         {{"ID", Id},
          T("TipoEmissao", 50),
          T("Modal", 50),
          T("UFIni", 2),
          T("UFFim", 2),
          {"CodMunCarreg", Inteiro},
          T("MunCarreg", 80),
          T("RNTRC", 30),
          T("CIOT", 50),
          T("VeiculoTracaoCodInt", 5),
          T("VeiculoTracaoPlaca", 10),
          T("VeiculoTracaoRenavan", 30),
          {"VeiculoTracaoTara", Decimal},
          {"VeiculoTracaoCapacidade", Decimal},
          {"VeiculoTracaoCapM3", Decimal},
          T("VeiculoTracaoTipoRod", 50),
          T("VeiculoTracaoTipoCarga", 50),
          T("VeiculoTracaoUF", 2),
          T("CondutorNome", 60),
          T("CondutorCPF", 30),
          T("VeiculoReboqueCodInt", 5),
          T("VeiculoReboquePlaca", 10),
          T("VeiculoReboqueRenavan", 30),
          {"VeiculoReboqueTara", Decimal},
          {"VeiculoReboqueCapacidade", Decimal},
          {"VeiculoReboqueCapM3", Decimal},
          T("VeiculoReboqueTipoRod", 50),
          T("VeiculoReboqueTipoCarga", 50),
          T("VeiculoReboqueUF", 2),
          T("ValePedCNPJForn", 30),
          T("ValePedCNPJPg", 30),
          T("ValePedNumCompra", 50),
          {"QtdCTE", Inteiro},
          {"ValorTotal", Moeda},
          {"PesoTotalCarga", Decimal},
          T("UnidadeMedidaCarga", 30),
          T("Observacoes", 255),
          T("InformacoesFisco", 255),
          {"NumManifesto", Inteiro},
          {"QtdNFE", Inteiro},
          {"CodMunDescarga", Inteiro},
          T("MunDescarga", 80),
          T(coluna::NumMDFE, 20),
          {"Data", DataHora},
          T(coluna::Status, 20),
          T(coluna::LocalXML, 250),
          T("UFPer", 200),
          T("RespSeguro", 20),
          T("NomeSeguro", 150),
          T("SegApolice", 20),
          T("SegCNPJ", 20),
          {coluna::NotaCompleta, TextoLongo},
          T("Aver", 150)},
         {{coluna::NumMDFE}, {"Data"}, {coluna::Status}}},
        {"tabmdfecte",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          T("ChaveCTE", 60),
          T("TipoUnTransporte", 30),
          T("PlacaUnTransporte", 10),
          T("Lacre", 60),
          T("NumLacre", 60),
          T("TipoUnCarga", 60),
          T("IdUnCarga", 60),
          T("LacreUnCarga", 60),
          {"ValorCTE", Moeda},
          T("ChSegCodBarras", 150),
          {"CodMunDescarga", Inteiro},
          T("MunDescarga", 150)},
         {{"IDMdfe"}}},
        {"tabmdfenfe",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          T("ChaveNFE", 60),
          T("TipoUnTransporte", 30),
          T("PlacaUnTransporte", 10),
          T("Lacre", 60),
          T("NumLacre", 60),
          T("TipoUnCarga", 60),
          T("IdUnCarga", 60),
          T("LacreUnCarga", 60),
          {"ValorNFE", Moeda},
          T("ChSegCodBarras", 150),
          {"CodMunDescarga", Inteiro},
          T("MunDescarga", 150)},
         {{"IDMdfe"}}},
        {"tabmdfemunic",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          {"CodMunDescarga", Inteiro},
          T("MunDescarga", 150),
          {"IDCte", Inteiro},
          {"IDNFe", Inteiro}},
         {{"IDMdfe"}}},
        {"tabmdfeseguro",
         {{"ID", Id},
          {"IDMDFE", Inteiro},
          T("RespSeguro", 50),
          T("NomeSeguro", 100),
          T("SegApolice", 150),
          T("Aver", 150),
          T("SegCNPJ", 40)},
         {{"IDMDFE"}}},
        // Os grupos do rodoviário de hoje, em tabelas só deste sistema (as do ERP não mudam).
        {"tabmdfeprodpred",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          T("tpCarga", 2),
          T("xProd", 120),
          T("cEAN", 14),
          T("NCM", 8),
          T("CEPCarrega", 8),
          T("LatCarrega", 15),
          T("LonCarrega", 15),
          T("CEPDescarrega", 8),
          T("LatDescarrega", 15),
          T("LonDescarrega", 15)},
         {{"IDMdfe"}}},
        {"tabmdfepag",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          T("xNome", 60),
          T("CNPJCPF", 20),
          T("idEstrangeiro", 20),
          {"vContrato", Moeda},
          T("indAltoDesemp", 1),
          T("indPag", 1),
          {"vAdiant", Moeda},
          T("indAntecipaAdiant", 1),
          T("tpAntecip", 1),
          T("codBanco", 5),
          T("codAgencia", 10),
          T("CNPJIPEF", 20),
          T("PIX", 60)},
         {{"IDMdfe"}}},
        {"tabmdfepagcomp",
         {{"ID", Id}, {"IDMdfe", Inteiro}, {"IDPag", Inteiro}, T("tpComp", 2), {"vComp", Moeda}, T("xComp", 60)},
         {{"IDMdfe"}, {"IDPag"}}},
        {"tabmdfepagprazo",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          {"IDPag", Inteiro},
          {"nParcela", Inteiro},
          {"dVenc", DataHora},
          {"vParcela", Moeda}},
         {{"IDMdfe"}, {"IDPag"}}},
        {"tabmdfeciot", {{"ID", Id}, {"IDMdfe", Inteiro}, T("CIOT", 12), T("CNPJCPF", 20)}, {{"IDMdfe"}}},
        {"tabmdfecontratante",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          T("xNome", 60),
          T("CNPJCPF", 20),
          T("idEstrangeiro", 20),
          T("NroContrato", 20),
          {"vContratoGlobal", Moeda}},
         {{"IDMdfe"}}},
        {"tabmdfevaleped",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          T("CNPJForn", 20),
          T("CNPJPg", 20),
          T("nCompra", 20),
          {"vValePed", Moeda},
          T("tpValePed", 2)},
         {{"IDMdfe"}}},
        // Cada evento registrado de um manifesto, com o arquivo do processado.
        {"tabmdfeevento",
         {{"ID", Id},
          {"IDMdfe", Inteiro},
          T("tpEvento", 6),
          {"nSeqEvento", Inteiro},
          T("nProt", 20),
          {"dhRegEvento", DataHora},
          T("Descricao", 60),
          T("Arquivo", 250)},
         {{"IDMdfe"}}},
        {"CIDADES",
         {T("Cidade", 180),
          T("UF", 2),
          {"ID", Id},
          T("Descricao", 180),
          T("Bairro", 130),
          T("CEP", 10),
          {"Codigo", Inteiro}},
         {{"Cidade"}, {"Codigo"}}},
        // Sem chave: a linha única é gravada pelos valores lidos, como num banco de cliente.
        {"MDFEletr", {{"Numero", Inteiro}, T("MDF", 50), T("Data", 50)}, {}},
        {"venda",
         {{"numnfe", Inteiro}, T("chavenfe", 60), T("cliente", 150), {"totalgeral", Moeda}, {"data", DataHora}},
         {},
         true},
        {"cli_fornec", {T("nome", 150), T("razaosocial", 150), {"codcidade", Inteiro}, T("cidade", 150)}, {}, true},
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
