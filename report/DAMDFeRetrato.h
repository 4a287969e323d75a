#pragma once

// DAMDFE retrato: o relatório em bandas de um manifesto.

#include <string>

#include "document/TiposMDFe.h"
#include "report/Relatorio.h"

namespace lumo {

struct TMDFe;
class TLumoMDFeDAMDFeClass;

class TfrlDAMDFeRLRetrato {
  public:
    // `enderecoConsulta` é o portal impresso depois de "Consulte em:".
    TfrlDAMDFeRLRetrato(const TMDFe& mdfe, const TLumoMDFeDAMDFeClass& config, std::string enderecoConsulta);

    TRelatorio& Relatorio() { return FRelatorio; }

  private:
    void MontarDadosManifesto();
    void MontarEmitente(TBanda& banda, double esquerda);
    void MontarTotais();
    void MontarRodo();
    void MontarAereo();
    void MontarAquav();
    void MontarFerrov();
    void MontarDocumentos();
    void MontarMarcas();
    void MontarObservacao();
    // Banda de outro modal: altura 0 e desligada; verdadeiro quando é do modal do manifesto.
    bool SoNoModal(TBanda& banda, TModalMDFe modal) const;

    const TMDFe& FMDFe;
    const TLumoMDFeDAMDFeClass& FConfig;
    std::string FEnderecoConsulta;
    TRelatorio FRelatorio;
    TBanda* FObservacao = nullptr;
};

}  // namespace lumo
