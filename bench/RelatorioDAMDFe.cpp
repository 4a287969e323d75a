// O PDF do DAMDFE de um manifesto rodoviário com muitos documentos: preparo das páginas
// e gravação do arquivo, em memória.
//
//   ./bench_relatorio_damdfe --benchmark_counters_tabular=true
//
// PDF/N: N NF-e em um município de descarga. Contadores: páginas e bytes do PDF.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>

#include "document/MDFe.h"
#include "engine/DAMDFEClass.h"
#include "report/AplicacaoQt.h"
#include "report/DAMDFeRetrato.h"
#include "report/Desenho.h"
#include "support/Manifestos.h"

namespace {

lumo::TMDFe Manifesto(int documentos) {
    lumo::TMDFe mdfe;
    lumo::teste::PreencherCompleto(mdfe, lumo::TModalMDFe::moRodoviario);
    mdfe.infMDFe.Id = "MDFe" + lumo::teste::ChaveDeTeste(58, 1);
    mdfe.infMDFeSupl.qrCodMDFe = "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + mdfe.infMDFe.Id.substr(4);
    auto& municipio = mdfe.infDoc.infMunDescarga.Items(0);
    municipio.infCTe.Clear();
    municipio.infNFe.Clear();
    for (int i = 0; i < documentos; ++i) municipio.infNFe.New().chNFe = lumo::teste::ChaveDeTeste(55, i + 1);
    return mdfe;
}

void PDF(benchmark::State& estado) {
    lumo::GarantirAplicacaoQtSemTela();
    const auto mdfe = Manifesto(static_cast<int>(estado.range(0)));
    lumo::TLumoMDFeDAMDFeClass config;
    std::size_t paginas = 0;
    qint64 bytes = 0;
    for (auto _ : estado) {
        lumo::TfrlDAMDFeRLRetrato layout(mdfe, config, "https://dfe-portal.svrs.rs.gov.br/MDFe/consulta");
        const auto preparadas = layout.Relatorio().Preparar();
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        lumo::GravarPDF(preparadas, buffer, {"DAMDFe", "", "bench"});
        paginas = preparadas.size();
        bytes = pdf.size();
    }
    estado.counters["paginas"] = static_cast<double>(paginas);
    estado.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(PDF)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
