/*
 * Keeps the link between a report and its engine consistent and supplies default printing
 * operations that throw until a derived report overrides them.
 */
#include "engine/DAMDFEClass.h"

#include "core/Excecoes.h"
#include "core/Pastas.h"
#include "core/Texto.h"
#include "engine/Configuracoes.h"
#include "engine/LumoMDFe.h"

namespace lumo {

std::string TLumoDFeReport::PathPDF() const {
    // A path of nothing but spaces counts as empty. The default is worked out at each call and
    // never stored.
    return Aparar(FPathPDF).empty() ? PastaDoPrograma() + "pdf" : FPathPDF;
}

TLumoMDFeDAMDFeClass::~TLumoMDFeDAMDFeClass() {
    // Unregisters from the engine, which would otherwise keep a pointer to a destroyed report.
    if (FLumoMDFe) FLumoMDFe->SetDAMDFE(nullptr);
}

// Both directions go through the engine's SetDAMDFE; FLumoMDFe is not assigned here, so the two
// pointers are managed in one place. Null without a current engine does nothing.
void TLumoMDFeDAMDFeClass::SetLumoMDFe(TLumoMDFe* motor) {
    if (motor) {
        motor->SetDAMDFE(this);
    } else if (FLumoMDFe) {
        FLumoMDFe->SetDAMDFE(nullptr);
    }
}

void TLumoMDFeDAMDFeClass::ImprimirDAMDFe(TMDFe*) {
    throw ELumoDFeException("ImprimirDAMDFe");
}
void TLumoMDFeDAMDFeClass::ImprimirDAMDFePDF(TMDFe*) {
    throw ELumoDFeException("ImprimirDAMDFePDF");
}
void TLumoMDFeDAMDFeClass::ImprimirDAMDFePDF(std::ostream&, TMDFe*) {
    throw ELumoDFeException("ImprimirDAMDFePDF");
}
void TLumoMDFeDAMDFeClass::ImprimirEVENTO(TMDFe*) {
    throw ELumoDFeException("ImprimirEVENTO");
}
void TLumoMDFeDAMDFeClass::ImprimirEVENTOPDF(TMDFe*) {
    throw ELumoDFeException("ImprimirEVENTOPDF");
}

}  // namespace lumo
