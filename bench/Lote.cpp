// Manifestos em lote num processo: gerar do INI, assinar e validar nos schemas cada um, como
// um ERP que emite centenas pela mesma instância do motor.
//
//   ./bench_lote --benchmark_counters_tabular=true
//
// Lote/GerarAssinarValidar: um manifesto rodoviário completo (número diferente a cada um) por
// iteração; o tempo é o de um manifesto, e "items_per_second" os manifestos por segundo
// (por núcleo: o motor é de um fio só).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Certificados.h"
#include "document/MDFeIni.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "support/Manifestos.h"

namespace {

using namespace lumo;

void GerarAssinarValidar(benchmark::State& estado) {
    TLumoMDFe motor;
    auto& c = motor.Configuracoes();
    c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    c.Geral().Salvar = false;
    c.Arquivos().Salvar = false;
    c.WebServices().SetUF("PR");
    c.WebServices().Ambiente = TkmrTipoAmbiente::taHomologacao;
    c.Certificados().SetArquivoPFX((bench::PastaDosCertificados() / "empresa.pfx").string());
    c.Certificados().SetSenha("senha123");
    TMDFe modelo;
    teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    std::vector<std::string> inis;
    for (int n = 1; n <= 1000; ++n) {
        modelo.Ide.nMDF = n;
        inis.push_back(GerarIniMDFe(modelo));
    }
    std::size_t proximo = 0;
    for (auto _ : estado) {
        auto& manifestos = motor.Manifestos();
        manifestos.Clear();
        manifestos.LoadFromIni(inis[proximo++ % inis.size()]);
        manifestos.Assinar();
        manifestos.Validar();
        benchmark::DoNotOptimize(manifestos.Items(0).XMLOriginal().size());
    }
    estado.SetItemsProcessed(estado.iterations());
}

}  // namespace

BENCHMARK(GerarAssinarValidar)->Name("Lote/GerarAssinarValidar")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_MAIN();
