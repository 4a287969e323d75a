/*
 * Opens Qt SQL connections to SQLite, PostgreSQL or SQL Server and gives them transactions that
 * can nest. TConexao turns the link data into driver settings, opens the connection under its own
 * name and throws EBancoDados on failure, with nothing left registered; later calls find it again
 * by that name through Banco(). TTransacao objects share the counter in their TConexao: the one
 * that finds it at 0 begins, and the one that brings it back to 0 commits or rolls back. Each must
 * therefore end before its connection does.
 */
#include "store/Conexao.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

#include "store/Erros.h"
#include "store/TextoQt.h"

namespace lumo::banco {

namespace {

// Numbers the connection names ("lumo-1", "lumo-2"); adding a name that Qt already knows would
// replace the earlier connection.
std::atomic<int> gConexoes{0};
constexpr int kEsperaPeloBancoMs = 10000;

// "servidor:porta" ou "servidor,porta" (forma do SQL Server); sem porta, a padrão.
std::pair<std::string, int> ServidorEPorta(const std::string& fonte, int padrao) {
    // The last separator counts: "banco:5433" gives {"banco", 5433}, while plain "banco" gives the
    // default port.
    const auto separador = fonte.find_last_of(":,");
    if (separador == std::string::npos) return {fonte, padrao};
    return {fonte.substr(0, separador), std::stoi(fonte.substr(separador + 1))};
}

// Valor de uma cadeia de conexão ODBC: entre chaves quando tem ";" ou chaves.
std::string ValorOdbc(const std::string& valor) {
    if (valor.find_first_of(";{}") == std::string::npos) return valor;
    std::string escapado = "{";
    // A closing brace is doubled so that it doesn't end the value early: a;b} becomes {a;b}}}.
    for (const char c : valor) escapado += c == '}' ? std::string("}}") : std::string(1, c);
    return escapado + "}";
}

void Configurar(QSqlDatabase& banco, const TLinkDados& link) {
    switch (link.Tipo) {
        case TTipoBanco::SQLite:
            banco.setDatabaseName(Q(link.Fonte));
            // Outra conexão gravando (o ERP, um relatório): espera em vez de falhar na hora.
            banco.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(kEsperaPeloBancoMs));
            break;
        case TTipoBanco::PostgreSQL: {
            const auto [servidor, porta] = ServidorEPorta(link.Fonte, 5432);
            banco.setHostName(Q(servidor));
            banco.setPort(porta);
            banco.setDatabaseName(Q(link.Catalogo));
            banco.setUserName(Q(link.Usuario));
            banco.setPassword(Q(link.Senha));
            break;
        }
        case TTipoBanco::SQLServer: {
            const auto [servidor, porta] = ServidorEPorta(link.Fonte, 1433);
            banco.setDatabaseName(Q("DRIVER={FreeTDS};SERVER=" + ValorOdbc(servidor) +
                                    ";PORT=" + std::to_string(porta) + ";DATABASE=" + ValorOdbc(link.Catalogo) +
                                    ";UID=" + ValorOdbc(link.Usuario) + ";PWD=" + ValorOdbc(link.Senha) +
                                    ";TDS_Version=7.4;ClientCharset=UTF-8"));
            break;
        }
    }
}

// Registro adiantado (WAL): quem lê não bloqueia quem grava, e uma queda no meio de uma
// transação a deixa de fora ao reabrir. FULL: a transação confirmada já está no disco.
void PrepararSQLite(const QSqlDatabase& banco) {
    QSqlQuery consulta(banco);
    for (const char* comando : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
        if (!consulta.exec(comando))
            throw EBancoDados(std::string("Não foi possível preparar o banco SQLite (") + comando +
                              "): " + consulta.lastError().text().toStdString());
}

const char* Driver(TTipoBanco tipo) {
    switch (tipo) {
        case TTipoBanco::PostgreSQL:
            return "QPSQL";
        case TTipoBanco::SQLServer:
            return "QODBC";
        default:
            return "QSQLITE";
    }
}

}  // namespace

TConexao::TConexao(const TLinkDados& link) : FNome(QString("lumo-%1").arg(++gConexoes)), FTipo(link.Tipo) {
    QSqlDatabase banco = QSqlDatabase::addDatabase(Driver(link.Tipo), FNome);
    if (!banco.isValid()) {
        QSqlDatabase::removeDatabase(FNome);
        throw EBancoDados(std::string("Driver de banco de dados indisponível: ") + Driver(link.Tipo));
    }
    Configurar(banco, link);
    try {
        if (!banco.open()) {
            const std::string onde = link.Catalogo.empty() ? link.Fonte : link.Fonte + ", banco " + link.Catalogo;
            throw EBancoDados("Não foi possível conectar ao banco de dados (" + onde + "):\n" +
                              banco.lastError().text().toStdString());
        }
        if (link.Tipo == TTipoBanco::SQLite) PrepararSQLite(banco);
    } catch (...) {
        // A constructor that throws never runs its destructor, so the clean-up happens here.
        // Emptying banco drops the local handle, which Qt wants gone before removeDatabase.
        banco.close();
        banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(FNome);
        throw;
    }
}

TConexao::~TConexao() {
    {
        // The inner block destroys this handle before removeDatabase runs; false keeps Qt from
        // opening the connection just to close it.
        QSqlDatabase banco = QSqlDatabase::database(FNome, false);
        banco.close();
    }
    QSqlDatabase::removeDatabase(FNome);
}

QSqlDatabase TConexao::Banco() const {
    return QSqlDatabase::database(FNome, false);
}

TTransacao::TTransacao(TConexao& conexao) : FConexao(conexao) {
    if (FConexao.FTransacoes == 0) {
        QSqlDatabase banco = FConexao.Banco();
        // Throwing here leaves the counter untouched, and no destructor will run to lower it.
        if (!banco.transaction())
            throw EBancoDados("Não foi possível abrir a transação: " + banco.lastError().text().toStdString());
    }
    ++FConexao.FTransacoes;
}

TTransacao::~TTransacao() {
    if (FFechada) return;
    // An inner transaction left unconfirmed takes the counter from 2 to 1 and undoes nothing by
    // itself; its changes share the fate of the outer one.
    if (--FConexao.FTransacoes == 0) FConexao.Banco().rollback();
}

void TTransacao::Confirmar() {
    if (FFechada) return;
    // Set before the commit, so that the destructor doesn't lower the counter again if the commit
    // throws.
    FFechada = true;
    if (--FConexao.FTransacoes > 0) return;
    QSqlDatabase banco = FConexao.Banco();
    if (!banco.commit()) {
        // The text is read before the rollback, which could replace the last error.
        const std::string erro = banco.lastError().text().toStdString();
        banco.rollback();
        throw EBancoDados("Não foi possível gravar a transação: " + erro);
    }
}

}  // namespace lumo::banco
