// Crescimento com o tamanho da entrada: ler um arquivo com N manifestos e montar um INI
// com N chaves numa seção devem custar proporcional a N. As linhas "_BigO" e "_RMS" dão o
// custo por item e o desvio da reta: um algoritmo quadrático aparece como RMS alto (o
// INI de 160 000 chaves levava 26 s; um arquivo de 4 000 manifestos, 18 s).
//
//   ./bench_escala

#include <benchmark/benchmark.h>

#include <string>

#include "core/Ini.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "support/Manifestos.h"

namespace {

using namespace lumo;

std::string ArquivoComManifestos(int quantos) {
    TLumoMDFe motor;
    TManifesto& item = motor.Manifestos().Add();
    teste::PreencherMinimo(item.MDFe(), TModalMDFe::moRodoviario);
    const std::string um = item.GerarXML();
    std::string texto;
    for (int i = 0; i < quantos; ++i) texto += um + "\n";
    return texto;
}

void LerArquivoComVarios(benchmark::State& estado) {
    const std::string texto = ArquivoComManifestos(static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        TLumoMDFe motor;
        motor.Manifestos().LoadFromString(texto, false);
        benchmark::DoNotOptimize(motor.Manifestos().Count());
    }
    estado.SetComplexityN(estado.range(0));
}

void EscreverIni(benchmark::State& estado) {
    const int chaves = static_cast<int>(estado.range(0));
    for (auto _ : estado) {
        TIniTexto ini;
        for (int i = 0; i < chaves; ++i) ini.EscreverTexto("infNFe", "chNFe" + std::to_string(i), "4119");
        benchmark::DoNotOptimize(ini.LerTexto("infNFe", "chNFe0"));
    }
    estado.SetComplexityN(estado.range(0));
}

BENCHMARK(LerArquivoComVarios)
    ->RangeMultiplier(2)
    ->Range(500, 4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(EscreverIni)
    ->RangeMultiplier(2)
    ->Range(20000, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
