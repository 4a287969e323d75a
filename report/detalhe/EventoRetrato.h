#pragma once

// Impressão retrato de um evento do MDF-e, com ou sem o manifesto a que se refere.

#include "report/Relatorio.h"

namespace lumo {

struct TMDFe;
struct TInfEventoCollectionItem;
class TLumoDFeReport;

class TfrmMDFeDAEventoRLRetrato {
  public:
    TfrmMDFeDAEventoRLRetrato(const TInfEventoCollectionItem& evento, const TMDFe* mdfe, const TLumoDFeReport& config);

    TRelatorio& Relatorio() { return FRelatorio; }

  private:
    void MontarTitulo();
    void MontarManifesto();
    void MontarEmitente();
    void MontarEvento();
    void MontarDescricao();
    void MontarRodape();

    const TInfEventoCollectionItem& FEvento;
    const TMDFe* FMDFe;
    const TLumoDFeReport& FConfig;
    TRelatorio FRelatorio;
};

}  // namespace lumo
