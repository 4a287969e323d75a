#include "store/Esquema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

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
};

using enum TTipoColuna;

TColuna T(const char* nome, int tamanho) { return {nome, Texto, tamanho}; }

const std::vector<TTabela>& Tabelas() {
    static const std::vector<TTabela> tabelas = {
        {"tabmdfe",
         {{"ID", Id},
          T("TipoEmissao", 50), T("Modal", 50), T("UFIni", 2), T("UFFim", 2), {"CodMunCarreg", Inteiro},
          T("MunCarreg", 80), T("RNTRC", 30), T("CIOT", 50), T("VeiculoTracaoCodInt", 5),
          T("VeiculoTracaoPlaca", 10), T("VeiculoTracaoRenavan", 30), {"VeiculoTracaoTara", Decimal},
          {"VeiculoTracaoCapacidade", Decimal}, {"VeiculoTracaoCapM3", Decimal}, T("VeiculoTracaoTipoRod", 50),
          T("VeiculoTracaoTipoCarga", 50), T("VeiculoTracaoUF", 2), T("CondutorNome", 60), T("CondutorCPF", 30),
          T("VeiculoReboqueCodInt", 5), T("VeiculoReboquePlaca", 10), T("VeiculoReboqueRenavan", 30),
          {"VeiculoReboqueTara", Decimal}, {"VeiculoReboqueCapacidade", Decimal}, {"VeiculoReboqueCapM3", Decimal},
          T("VeiculoReboqueTipoRod", 50), T("VeiculoReboqueTipoCarga", 50), T("VeiculoReboqueUF", 2),
          T("ValePedCNPJForn", 30), T("ValePedCNPJPg", 30), T("ValePedNumCompra", 50), {"QtdCTE", Inteiro},
          {"ValorTotal", Moeda}, {"PesoTotalCarga", Decimal}, T("UnidadeMedidaCarga", 30), T("Observacoes", 255),
          T("InformacoesFisco", 255), {"NumManifesto", Inteiro}, {"QtdNFE", Inteiro}, {"CodMunDescarga", Inteiro},
          T("MunDescarga", 80), T("NumMDFE", 20), {"Data", DataHora}, T("Status", 20), T("LocalXML", 250),
          T("UFPer", 200), T("RespSeguro", 20), T("NomeSeguro", 150), T("SegApolice", 20), T("SegCNPJ", 20),
          {"NotaCompleta", TextoLongo}, T("Aver", 150)},
         {{"NumMDFE"}, {"Data"}, {"Status"}}},
        {"tabmdfecte",
         {{"ID", Id}, {"IDMdfe", Inteiro}, T("ChaveCTE", 60), T("TipoUnTransporte", 30), T("PlacaUnTransporte", 10),
          T("Lacre", 60), T("NumLacre", 60), T("TipoUnCarga", 60), T("IdUnCarga", 60), T("LacreUnCarga", 60),
          {"ValorCTE", Moeda}, T("ChSegCodBarras", 150), {"CodMunDescarga", Inteiro}, T("MunDescarga", 150)},
         {{"IDMdfe"}}},
        {"tabmdfenfe",
         {{"ID", Id}, {"IDMdfe", Inteiro}, T("ChaveNFE", 60), T("TipoUnTransporte", 30), T("PlacaUnTransporte", 10),
          T("Lacre", 60), T("NumLacre", 60), T("TipoUnCarga", 60), T("IdUnCarga", 60), T("LacreUnCarga", 60),
          {"ValorNFE", Moeda}, T("ChSegCodBarras", 150), {"CodMunDescarga", Inteiro}, T("MunDescarga", 150)},
         {{"IDMdfe"}}},
        {"tabmdfemunic",
         {{"ID", Id}, {"IDMdfe", Inteiro}, {"CodMunDescarga", Inteiro}, T("MunDescarga", 150), {"IDCte", Inteiro},
          {"IDNFe", Inteiro}},
         {{"IDMdfe"}}},
        {"tabmdfeseguro",
         {{"ID", Id}, {"IDMDFE", Inteiro}, T("RespSeguro", 50), T("NomeSeguro", 100), T("SegApolice", 150),
          T("Aver", 150), T("SegCNPJ", 40)},
         {{"IDMDFE"}}},
        {"CIDADES",
         {T("Cidade", 180), T("UF", 2), {"ID", Id}, T("Descricao", 180), T("Bairro", 130), T("CEP", 10),
          {"Codigo", Inteiro}},
         {{"Cidade"}, {"Codigo"}}},
        {"MDFEletr", {{"ID", Id}, {"Numero", Inteiro}, T("MDF", 50), T("Data", 50)}, {}},
        {"venda",
         {{"ID", Id}, {"numnfe", Inteiro}, T("chavenfe", 60), T("cliente", 150), {"totalgeral", Moeda},
          {"data", DataHora}},
         {}},
        {"cli_fornec",
         {{"ID", Id}, T("nome", 150), T("razaosocial", 150), {"codcidade", Inteiro}, T("cidade", 150)}, {}},
    };
    return tabelas;
}

std::string TipoSql(TTipoBanco banco, const TColuna& c) {
    const std::string texto = "VARCHAR(" + std::to_string(c.tamanho > 0 ? c.tamanho : 20) + ")";
    switch (banco) {
        case TTipoBanco::SQLite:
            switch (c.tipo) {
                case Id: return "INTEGER PRIMARY KEY AUTOINCREMENT";
                case Texto: return texto;
                case TextoLongo: return "TEXT";
                case Inteiro: return "INTEGER";
                case Decimal:
                case Moeda: return "DOUBLE";  // o driver do SQLite só entrega número em colunas de ponto flutuante
                case DataHora: return "TIMESTAMP";
            }
            break;
        case TTipoBanco::PostgreSQL:
            switch (c.tipo) {
                case Id: return "SERIAL PRIMARY KEY";
                case Texto: return texto;
                case TextoLongo: return "TEXT";
                case Inteiro: return "INTEGER";
                case Decimal:
                case Moeda: return "NUMERIC(19,4)";
                case DataHora: return "TIMESTAMP";
            }
            break;
        case TTipoBanco::SQLServer:
            switch (c.tipo) {
                case Id: return "INT IDENTITY(1,1) PRIMARY KEY";
                case Texto: return "N" + texto;
                case TextoLongo: return "NVARCHAR(MAX)";
                case Inteiro: return "INT";
                case Decimal: return "DECIMAL(19,4)";
                case Moeda: return "MONEY";
                case DataHora: return "DATETIME";
            }
            break;
    }
    return texto;
}

void Executar(const QSqlDatabase& banco, const QString& sql) {
    QSqlQuery q(banco);
    if (!q.exec(sql)) throw EBancoDados(q.lastError().text().toStdString());
}

}  // namespace

std::vector<std::string> CriarEsquema(TConexao& conexao) {
    const QSqlDatabase banco = conexao.Banco();
    const QStringList existentes = banco.tables();
    std::vector<std::string> criadas;
    for (const TTabela& tabela : Tabelas()) {
        if (existentes.contains(tabela.nome, Qt::CaseInsensitive)) continue;
        QStringList colunas;
        for (const TColuna& c : tabela.colunas)
            colunas << QString::fromStdString(std::string(c.nome) + " " + TipoSql(conexao.Tipo(), c));
        Executar(banco, QString("CREATE TABLE %1 (%2)").arg(tabela.nome, colunas.join(", ")));
        for (const auto& indice : tabela.indices) {
            QStringList nomes;
            for (const char* coluna : indice) nomes << coluna;
            Executar(banco, QString("CREATE INDEX ix_%1_%2 ON %1 (%3)")
                                .arg(tabela.nome, nomes.join("_"), nomes.join(", ")));
        }
        criadas.emplace_back(tabela.nome);
    }
    return criadas;
}

}  // namespace lumo::banco
