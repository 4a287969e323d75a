// Assinatura e verificação de um MDF-e de ~1 MB no processo, comparadas à ferramenta
// xmlsec1 de linha de comando assinando e verificando o mesmo arquivo.
//
//   ./bench_assinatura_mdfe
//
// AssinarVerificar/LibXml2 e /XmlSec: Assinar + VerificarAssinatura pela fachada.
// FerramentaXmlsec1: "xmlsec1 --sign" e "xmlsec1 --verify" (processos) no mesmo documento.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/resource.h>

#include "Certificados.h"
#include "document/MDFeW.h"
#include "security/DFeSSL.h"
#include "security/XmlSignClass.h"
#include "support/Manifestos.h"

namespace {

using namespace lumo;
namespace fs = std::filesystem;

const fs::path& Pasta() {
    return lumo::bench::PastaDosCertificados();
}

const std::string& Documento() {
    static const std::string xml = [] {
        TMDFe mdfe;
        teste::PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
        mdfe.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
        auto& mun = mdfe.infDoc.infMunDescarga.Items(0);
        const std::string chave = teste::ChaveDeTeste(55, 1);
        for (int i = 0; i < 13'000; ++i) mun.infNFe.New().chNFe = chave;  // ~1 MB
        TMDFeW w(mdfe);
        w.GerarXml();
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + w.Gerador.ArquivoFormatoXML;
    }();
    return xml;
}

std::unique_ptr<TDFeSSL> Fachada(TSSLXmlSignLib biblioteca) {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(biblioteca);
    ssl->SetArquivoPFX((Pasta() / "empresa.pfx").string());
    ssl->SetSenha("senha123");
    return ssl;
}

// Quem assina e quem confere são fachadas distintas, como no uso: o PFX é lido uma vez (a
// conferência troca o certificado da fachada pelo do documento).
void AssinarVerificar(benchmark::State& estado, TSSLXmlSignLib biblioteca) {
    const auto assinante = Fachada(biblioteca), conferente = Fachada(biblioteca);
    assinante->CarregarCertificado();
    for (auto _ : estado) {
        const std::string assinado = assinante->Assinar(Documento(), "MDFe", "infMDFe");
        std::string msg;
        if (!conferente->VerificarAssinatura(assinado, msg, "infMDFe")) estado.SkipWithError(msg.c_str());
    }
    estado.SetBytesProcessed(static_cast<std::int64_t>(Documento().size()) * estado.iterations());
}

// Segundos de CPU (usuário e sistema) dos processos filhos já terminados.
double CpuDosFilhos() {
    rusage uso{};
    ::getrusage(RUSAGE_CHILDREN, &uso);
    const auto segundos = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return segundos(uso.ru_utime) + segundos(uso.ru_stime);
}

void FerramentaXmlsec1(benchmark::State& estado) {
    std::string xml = Documento();
    const std::string id = assinatura::Identificador(xml, "MDFe", "");
    xml.insert(xml.rfind("</MDFe>"), assinatura::Modelo(TSSLDgst::dgstSHA1, id, "", ""));
    const fs::path entrada = Pasta() / "entrada.xml";
    const fs::path saida = Pasta() / "saida.xml";
    std::ofstream(entrada, std::ios::binary) << xml;
    const std::string assinar = "xmlsec1 --sign --pkcs12 " + (Pasta() / "empresa.pfx").string() +
                                " --pwd senha123 --id-attr:Id infMDFe --output " + saida.string() + " " +
                                entrada.string() + " >/dev/null 2>&1";
    const std::string verificar =
        "xmlsec1 --verify --id-attr:Id infMDFe --enabled-reference-uris same-doc "
        "--trusted-pem " +
        (Pasta() / "ca.crt").string() + " " + saida.string() + " >/dev/null 2>&1";
    const double antes = CpuDosFilhos();
    for (auto _ : estado) {
        if (std::system(assinar.c_str()) != 0 || std::system(verificar.c_str()) != 0)
            estado.SkipWithError("xmlsec1 falhou");
    }
    // O CPU da coluna é o deste processo; o da ferramenta está nos processos filhos.
    estado.counters["CPU_filhos_ms"] =
        benchmark::Counter((CpuDosFilhos() - antes) * 1000.0, benchmark::Counter::kAvgIterations);
    estado.SetBytesProcessed(static_cast<std::int64_t>(Documento().size()) * estado.iterations());
}

BENCHMARK_CAPTURE(AssinarVerificar, LibXml2, TSSLXmlSignLib::xsLibXml2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(AssinarVerificar, XmlSec, TSSLXmlSignLib::xsXmlSec)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();
BENCHMARK(FerramentaXmlsec1)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Pasta());
    return 0;
}
