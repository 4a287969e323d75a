// O armazém de manifestos com 100 000 manifestos e 10 CT-e cada: abrir o filtro de um
// período de 1 000 manifestos e rolar o manifesto corrente (a regra que recarrega os
// quatro conjuntos filhos).
//
//   ./bench_armazem                         (SQLite num arquivo temporário)
//   MDFE_TESTE_PG="Provider=LumoPostgreSQL;..." ./bench_armazem   (também PostgreSQL)
//
// A carga inicial roda uma vez por banco, fora da medida.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "store/DM1.h"
#include "store/Erros.h"

namespace {

using lumo::TDataHora;
using namespace lumo::banco;

constexpr int kManifestos = 100'000;
constexpr int kFilhos = 10;
constexpr int kPorDia = 1'000;  // o período de um dia tem 1 000 manifestos

void Executar(const QSqlDatabase& banco, const QString& sql) {
    QSqlQuery q(banco);
    if (!q.exec(sql)) throw EBancoDados(q.lastError().text().toStdString());
}

// Linhas geradas aqui mesmo, só números: vão em comandos de várias linhas por vez.
void Carregar(TConexao& conexao) {
    const QSqlDatabase banco = conexao.Banco();
    // TRUNCATE no PostgreSQL: um DELETE deixaria as linhas mortas das rodadas anteriores.
    const QString limpar = conexao.Tipo() == TTipoBanco::PostgreSQL ? "TRUNCATE " : "DELETE FROM ";
    Executar(banco, limpar + "tabmdfecte");
    Executar(banco, limpar + "tabmdfe");
    QSqlDatabase(banco).transaction();
    constexpr int kLote = 500;
    for (int inicio = 1; inicio <= kManifestos; inicio += kLote) {
        QStringList manifestos, filhos;
        for (int id = inicio; id < inicio + kLote; ++id) {
            const QDate dia = QDate(2025, 1, 1).addDays((id - 1) / kPorDia);
            // A data como o conjunto de dados a grava.
            const QString data = dia.toString(Qt::ISODate) + "T00:00:00.000";
            manifestos << QString("(%1, 'ABC%2', '%3', %4)").arg(id).arg(id % 10000).arg(data).arg(kFilhos);
            for (int f = 0; f < kFilhos; ++f) filhos << QString("(%1, '%2')").arg(id).arg(id * 100 + f);
        }
        Executar(banco, "INSERT INTO tabmdfe (ID, VeiculoTracaoPlaca, Data, QtdCTE) VALUES " + manifestos.join(","));
        Executar(banco, "INSERT INTO tabmdfecte (IDMdfe, ChaveCTE) VALUES " + filhos.join(","));
    }
    QSqlDatabase(banco).commit();
    if (conexao.Tipo() == TTipoBanco::PostgreSQL) {
        Executar(banco, "SELECT setval(pg_get_serial_sequence('tabmdfe', 'id'), (SELECT max(id) FROM tabmdfe))");
        Executar(banco, "ANALYZE tabmdfe");
        Executar(banco, "ANALYZE tabmdfecte");
    }
}

struct TCenario {
    std::filesystem::path pasta;
    std::unique_ptr<TDM1> dm;
};

// Desfeitos no fim do main: as conexões do Qt SQL não sobrevivem à destruição estática.
std::map<bool, TCenario>& Cenarios() {
    static std::map<bool, TCenario> cenarios;
    return cenarios;
}

TCenario& Cenario(bool postgres) {
    TCenario& c = Cenarios()[postgres];
    if (c.dm) return c;
    c.pasta = std::filesystem::temp_directory_path() / "mdfe-bench-armazem";
    std::filesystem::create_directories(c.pasta);
    TLinkDados link = LinkPadrao(c.pasta.string());
    if (postgres)
        link = LerLinkDados(std::getenv("MDFE_TESTE_PG"));
    else
        std::filesystem::remove(link.Fonte);
    c.dm = std::make_unique<TDM1>(link, c.pasta.string());
    Carregar(c.dm->Conexao());
    return c;
}

void FiltroDoPeriodo(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (postgres && !std::getenv("MDFE_TESTE_PG")) return state.SkipWithError("MDFE_TESTE_PG não definida");
    TDM1& dm = *Cenario(postgres).dm;
    dm.TbMDFE.AfterScroll = nullptr;  // só a consulta
    dm.TbMDFE.SetSQL("select * from tabmdfe where Data between :PAR1 and :PAR2");
    dm.TbMDFE.SetParametro(1, TDataHora::Criar(2025, 2, 10));
    dm.TbMDFE.SetParametro(2, TDataHora::Criar(2025, 2, 10, 23, 59, 59));
    for (auto _ : state) {
        dm.TbMDFE.Close();
        dm.TbMDFE.Open();
    }
    state.counters["linhas"] = dm.TbMDFE.RecordCount();
    dm.TbMDFE.AfterScroll = [&dm](TDataset&) { dm.TbMDFEAfterScroll(); };
}

void Rolagem(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (postgres && !std::getenv("MDFE_TESTE_PG")) return state.SkipWithError("MDFE_TESTE_PG não definida");
    TDM1& dm = *Cenario(postgres).dm;
    dm.TbMDFE.Close();
    dm.TbMDFE.SetSQL("select * from tabmdfe where Data between :PAR1 and :PAR2");
    dm.TbMDFE.SetParametro(1, TDataHora::Criar(2025, 2, 10));
    dm.TbMDFE.SetParametro(2, TDataHora::Criar(2025, 2, 10, 23, 59, 59));
    dm.TbMDFE.Open();
    for (auto _ : state) {
        dm.TbMDFE.Next();
        if (dm.TbMDFE.Eof()) dm.TbMDFE.First();
    }
    state.counters["cte"] = dm.TbMDFECTE.RecordCount();
}

}  // namespace

// Argumento: 0 SQLite, 1 PostgreSQL.
BENCHMARK(FiltroDoPeriodo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(Rolagem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Cenarios().clear();
    return 0;
}
