#include "app/logica/Componentes.h"

#include "mail/SegundoPlano.h"

namespace lumo::app {

TComponentes::TComponentes(std::unique_ptr<TLumoMDFeDAMDFeClass> damdfe, TDespachante despachante)
    : FLumoMDFe(std::make_unique<TLumoMDFe>()), FLumoMail(std::make_unique<TLumoMail>()), FDAMDFE(std::move(damdfe)) {
    FLumoMDFe->SetMAIL(FLumoMail.get());
    FLumoMDFe->SetDAMDFE(FDAMDFE.get());
    TLumoMail::DefinirDespachante(std::move(despachante));
}

TComponentes::~TComponentes() {
    // Um envio em curso termina (o prazo dele é o do servidor); o que ele avisaria depois
    // não tem mais janela para onde ir.
    TLumoMail::DefinirDespachante([](const std::function<void()>&) {});
    mail::TEnviosEmSegundoPlano::Instancia().Aguardar();
    TLumoMail::DefinirDespachante(nullptr);
    FLumoMDFe->SetDAMDFE(nullptr);
    FLumoMDFe->SetMAIL(nullptr);
    FDAMDFE.reset();
    FLumoMail.reset();
    FLumoMDFe.reset();
}

}  // namespace lumo::app
