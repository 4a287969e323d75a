// Escrita e leitura de um manifesto rodoviário grande comparadas ao parse do mesmo
// texto pela libxml2.
//
//   ./bench_escrita_mdfe --benchmark_counters_tabular=true
//
// Escrita/N: N municípios de descarga com 200 NF-e cada. Contadores: bytes da saída,
// pico de memória alocada durante a escrita (heap) e sua razão sobre a saída.
// Leitura/N: TMDFeR sobre o texto produzido para o mesmo N (modelo novo a cada vez).
// Parse/N: xmlReadMemory do mesmo texto.
// ModeloParaIni/N e IniParaModelo/N: o mesmo manifesto na forma INI, de ida e de volta.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>

#include <malloc.h>

#include "document/MDFeIni.h"
#include "document/MDFeR.h"
#include "document/MDFeW.h"
#include "support/Manifestos.h"

namespace {

// Contagem de heap do processo, para o pico durante a escrita; ligada só na medida de
// memória, para não pesar no tempo.
std::atomic<bool> gContando{false};
// Com sinal: blocos anteriores à medida podem ser liberados durante ela.
std::atomic<long long> gEmUso{0};
std::atomic<long long> gPico{0};

void Registrar(std::size_t tamanho) {
    const auto bytes = static_cast<long long>(tamanho);
    const long long atual = gEmUso.fetch_add(bytes) + bytes;
    long long pico = gPico.load();
    while (atual > pico && !gPico.compare_exchange_weak(pico, atual)) {
    }
}

}  // namespace

// Substitutos globais sobre malloc/free, que contam o tamanho real de cada bloco.
void* operator new(std::size_t bytes) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (!p) throw std::bad_alloc();
    if (gContando.load(std::memory_order_relaxed)) Registrar(malloc_usable_size(p));
    return p;
}

void operator delete(void* p) noexcept {
    if (p && gContando.load(std::memory_order_relaxed)) gEmUso.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace lumo;

constexpr int kNFePorMunicipio = 200;

void Montar(TMDFe& mdfe, int municipios) {
    teste::PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    mdfe.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
    auto& lista = mdfe.infDoc.infMunDescarga;
    lista.Clear();
    const std::string chave = teste::ChaveDeTeste(55, 1);
    for (int m = 0; m < municipios; ++m) {
        auto& mun = lista.New();
        mun.cMunDescarga = teste::kSaoPaulo;
        mun.xMunDescarga = "São Paulo";
        for (int n = 0; n < kNFePorMunicipio; ++n) mun.infNFe.New().chNFe = chave;
    }
}

std::string Texto(int municipios) {
    TMDFe mdfe;
    Montar(mdfe, municipios);
    TMDFeW w(mdfe);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

void Escrita(benchmark::State& estado) {
    TMDFe mdfe;
    Montar(mdfe, static_cast<int>(estado.range(0)));
    std::size_t saida = 0;
    for (auto _ : estado) {
        TMDFeW w(mdfe);
        w.GerarXml();
        saida = w.Gerador.ArquivoFormatoXML.size();
        benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.data());
    }
    estado.SetBytesProcessed(static_cast<std::int64_t>(saida) * estado.iterations());
    estado.counters["saida_bytes"] = static_cast<double>(saida);
}

// Pico de heap alocado por uma escrita (a saída inclusa), sobre o tamanho da saída.
void Memoria(benchmark::State& estado) {
    TMDFe mdfe;
    Montar(mdfe, static_cast<int>(estado.range(0)));
    std::size_t saida = 0;
    long long pico = 0;
    for (auto _ : estado) {
        // Contagem só de blocos alocados depois daqui: os liberados antes não descontam.
        gEmUso.store(0);
        gPico.store(0);
        gContando.store(true);
        {
            TMDFeW w(mdfe);
            w.GerarXml();
            saida = w.Gerador.ArquivoFormatoXML.size();
            pico = gPico.load();
        }
        gContando.store(false);
    }
    estado.counters["saida_bytes"] = static_cast<double>(saida);
    estado.counters["pico_heap_bytes"] = static_cast<double>(pico);
    estado.counters["pico_sobre_saida"] = static_cast<double>(pico) / static_cast<double>(saida);
}

void Leitura(benchmark::State& estado) {
    const std::string xml = Texto(static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        TMDFe mdfe;
        TMDFeR leitor(mdfe);
        leitor.Leitor.SetArquivo(xml);
        leitor.LerXml();
        benchmark::DoNotOptimize(mdfe.infDoc.infMunDescarga.Count());
    }
    estado.SetBytesProcessed(static_cast<std::int64_t>(xml.size()) * estado.iterations());
}

void Parse(benchmark::State& estado) {
    const std::string xml = Texto(static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "mdfe.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    estado.SetBytesProcessed(static_cast<std::int64_t>(xml.size()) * estado.iterations());
}

// A forma INI do mesmo manifesto: o modelo escrito como INI (o que "ler" entrega) e o INI
// lido para o modelo (o que "gerar" faz antes do XML).
void ModeloParaIni(benchmark::State& estado) {
    TMDFe mdfe;
    Montar(mdfe, static_cast<int>(estado.range(0)));
    std::size_t saida = 0;
    for (auto _ : estado) {
        const std::string ini = GerarIniMDFe(mdfe);
        saida = ini.size();
        benchmark::DoNotOptimize(ini.data());
    }
    estado.SetBytesProcessed(static_cast<std::int64_t>(saida) * estado.iterations());
}

void IniParaModelo(benchmark::State& estado) {
    TMDFe origem;
    Montar(origem, static_cast<int>(estado.range(0)));
    const std::string ini = GerarIniMDFe(origem);
    for (auto _ : estado) {
        TMDFe mdfe;
        benchmark::DoNotOptimize(LerIniMDFe(ini, mdfe).size());
    }
    estado.SetBytesProcessed(static_cast<std::int64_t>(ini.size()) * estado.iterations());
}

BENCHMARK(Escrita)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Leitura)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Parse)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ModeloParaIni)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(IniParaModelo)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Memoria)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
