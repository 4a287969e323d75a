#include "app/logica/Componentes.h"

namespace lumo::app {

TComponentes::TComponentes(std::unique_ptr<TLumoMDFeDAMDFeClass> damdfe, TDespachante despachante)
    : FFilaDeEnvios(std::make_unique<mail::TFilaDeEnvios>(std::move(despachante))),
      FLumoMDFe(std::make_unique<TLumoMDFe>()),
      FLumoMail(std::make_unique<TLumoMail>()),
      FDAMDFE(std::move(damdfe)) {
    FLumoMail->SetFilaDeEnvios(FFilaDeEnvios.get());
    FLumoMDFe->SetMAIL(FLumoMail.get());
    FLumoMDFe->SetDAMDFE(FDAMDFE.get());
}

// Um envio na fila termina (o prazo dele é o do servidor); o que ele avisaria depois não
// tem mais janela para onde ir.
TComponentes::~TComponentes() {
    FLumoMail->SetFilaDeEnvios(nullptr);
    FFilaDeEnvios.reset();
    FLumoMDFe->SetDAMDFE(nullptr);
    FLumoMDFe->SetMAIL(nullptr);
    FDAMDFE.reset();
    FLumoMail.reset();
    FLumoMDFe.reset();
}

}  // namespace lumo::app
