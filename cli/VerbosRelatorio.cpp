// Verbos do relatório: o DAMDFE e a impressão de eventos em PDF, sem tela.

#include <ostream>

#include "cli/Impressao.h"
#include "cli/Motor.h"
#include "core/Excecoes.h"
#include "document/EventoMDFe.h"
#include "engine/Manifestos.h"
#include "report/AplicacaoQt.h"
#include "report/DAMDFeRL.h"

namespace lumo::cli {

namespace {

// O relatório ligado ao motor, gravando em -o (ou na pasta corrente).
void PrepararRelatorio(TLumoMDFe& motor, TLumoMDFeDAMDFeRL& relatorio, const TArgumentos& args) {
    GarantirAplicacaoQtSemTela();
    relatorio.SetLumoMDFe(&motor);
    relatorio.SetPathPDF(args.Opcao("-o", "."));
    relatorio.MostraPreview = false;
}

}  // namespace

int Pdf(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    TLumoMDFeDAMDFeRL relatorio;
    PrepararRelatorio(*motor, relatorio, args);
    if (args.Tem("--paisagem")) relatorio.TipoDAMDFe = TTipoDAMDFe::tiPaisagem;
    auto& manifestos = CarregarManifestos(*motor, args.Posicionais[0]);
    for (int i = 0; i < manifestos.Count(); ++i) {
        manifestos.Items(i).ImprimirPDF();
        saida << relatorio.ArquivoPDF() << "\n";
    }
    return kOk;
}

int PdfEvento(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    TLumoMDFeDAMDFeRL relatorio;
    PrepararRelatorio(*motor, relatorio, args);
    if (!motor->EventoMDFe().LerXML(args.Posicionais[0]))
        throw ELumoMDFeException("Nenhum evento encontrado em " + args.Posicionais[0]);
    if (args.Tem("--manifesto")) CarregarManifestos(*motor, args.Opcao("--manifesto"));
    motor->ImprimirEventoPDF();
    saida << relatorio.ArquivoPDF() << "\n";
    return kOk;
}

}  // namespace lumo::cli
