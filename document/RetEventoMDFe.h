#pragma once

// Leitura do retorno de evento (retEventoMDFe / retEnvEvento) e do evento processado
// (procEventoMDFe, pedido e retorno juntos).

#include <cstdint>
#include <string>

#include "document/Evento.h"
#include "document/Leitor.h"

namespace lumo {

class TRetEventoMDFe {
  public:
    // Lê Leitor.Arquivo(); falso quando algo falha na leitura.
    bool LerXml();

    TLeitor Leitor;
    std::int64_t idLote = 0;
    std::string versao;
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEventoCollection retEvento;
    std::string XML;

  private:
    bool LerPedido();
    void LerDetalhe();
    void LerRetornos();
};

}  // namespace lumo
