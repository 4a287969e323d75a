// A pesquisa de manifestos sobre 10 000 manifestos (10 dias de 1 000): filtrar um dia
// ("Aprovadas" no período) e ler as 47 colunas das 1 000 linhas como a grade as lê, sem
// mover a linha corrente. O contador "regras" diz quantas vezes a regra da rolagem (quatro
// consultas) rodou por filtro: uma, a da abertura.
//
//   ./bench_pesquisa

#include <benchmark/benchmark.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <filesystem>

#include "app/logica/Numeros.h"
#include "app/logica/Pesquisa.h"
#include "store/Erros.h"

namespace {

using namespace lumo;
using namespace lumo::app;

constexpr int kManifestos = 10'000, kPorDia = 1'000;

// Sem caixas: a pesquisa não pergunta nada nos filtros medidos.
class TSemDialogos : public IDialogos {
  public:
    void Erro(const QString&) override {}
    void Aviso(const QString&) override {}
    void Informacao(const QString&) override {}
    void Mensagem(const QString&) override {}
    bool Confirmar(const QString&, bool) override { return false; }
    bool PerguntarSimNao(const QString&) override { return false; }
    std::optional<QString> PerguntarTexto(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> AbrirArquivo(const TPedidoArquivo&) override { return {}; }
    std::optional<QString> EscolherPasta(const QString&, const QString&) override { return {}; }
    std::optional<QString> EscolherCertificado(const std::vector<TOpcaoCertificado>&) override { return {}; }
};

void Carregar(banco::TDM1& dm) {
    const QSqlDatabase banco = dm.Conexao().Banco();
    QSqlDatabase(banco).transaction();
    for (int inicio = 1; inicio <= kManifestos; inicio += 500) {
        QStringList linhas;
        for (int n = inicio; n < inicio + 500; ++n)
            linhas << QString(
                          "('%1', '2025-01-%2T00:00:00.000', 'MDFE EM TRÂNSITO', 'ABC1D23', 'JOAO DA SILVA', 1500.5)")
                          .arg(n)
                          .arg(1 + (n - 1) / kPorDia, 2, 10, QChar('0'));
        QSqlQuery q(banco);
        if (!q.exec(
                "INSERT INTO tabmdfe (NumMDFE, Data, Status, VeiculoTracaoPlaca, CondutorNome, ValorTotal) VALUES " +
                linhas.join(",")))
            throw banco::EBancoDados(q.lastError().text().toStdString());
    }
    QSqlDatabase(banco).commit();
}

void PesquisaDeUmDia(benchmark::State& estado) {
    const auto pasta = std::filesystem::temp_directory_path() / "mdfe-bench-pesquisa";
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    banco::TDM1 dm(banco::LinkPadrao(pasta.string()), pasta.string());
    Carregar(dm);
    int regras = 0;
    dm.TbMDFE.AfterScroll = [&](banco::TDataset&) { ++regras; };
    TSemDialogos dialogos;
    TPesquisa pesquisa(dm, dialogos);
    const TPeriodo dia{true, TDataHora::Criar(2025, 1, 5), TDataHora::Criar(2025, 1, 5, 23, 59, 59)};
    const auto colunas = ColunasDaPesquisa();
    std::size_t caracteres = 0;
    for (auto _ : estado) {
        regras = 0;
        pesquisa.Executar(true, dia);
        std::vector<int> posicoes;  // como a grade: as posições achadas uma vez por filtro
        for (const auto& [coluna, titulo] : colunas) posicoes.push_back(dm.TbMDFE.Coluna(coluna));
        for (int linha = 0; linha < dm.TbMDFE.RecordCount(); ++linha)
            for (const int posicao : posicoes)
                caracteres += TextoDoCampo(dm.TbMDFE.CampoDaLinha(linha, posicao)).size();
    }
    benchmark::DoNotOptimize(caracteres);
    estado.counters["linhas"] = dm.TbMDFE.RecordCount();
    estado.counters["regras"] = regras;
    std::filesystem::remove_all(pasta);
}
BENCHMARK(PesquisaDeUmDia)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
