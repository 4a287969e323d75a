// Verbos do relatório: o DAMDFE e a impressão de eventos em PDF, sem tela.

#include <ostream>

#include "cli/Motor.h"
#include "cli/Verbos.h"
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

int Pdf(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    TLumoMDFeDAMDFeRL relatorio;
    PrepararRelatorio(*motor, relatorio, args);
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

}  // namespace

std::vector<TVerbo> VerbosRelatorio() {
    return {
        {"pdf", "pdf ARQUIVO.xml [-o PASTA] [--config MOTOR.ini]",
         "Grava o DAMDFE de cada manifesto do arquivo em PDF (CHAVE-mdfe.pdf) na pasta de -o ou na\n"
         "pasta corrente, e escreve o nome de cada arquivo gravado.",
         {"-o", "--config"}, {}, {}, 1, Pdf},
        {"pdf-evento", "pdf-evento EVENTO.xml [--manifesto ARQUIVO.xml] [-o PASTA] [--config MOTOR.ini]",
         "Grava a impressão do evento em PDF (ID-procEventoMDFe.pdf); com --manifesto, os blocos do\n"
         "manifesto de mesma chave saem junto.",
         {"-o", "--manifesto", "--config"}, {}, {}, 1, PdfEvento},
    };
}

}  // namespace lumo::cli
