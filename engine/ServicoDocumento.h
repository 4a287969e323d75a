#pragma once

// Serviços que levam manifestos (recepção e recibo): versão do leiaute e UF tomadas do
// primeiro manifesto em mãos, que precisa estar no ambiente configurado.

#include "engine/WebService.h"

namespace lumo {

class TMDFeServicoDocumento : public TMDFeWebService {
  public:
    using TMDFeWebService::TMDFeWebService;

  protected:
    void DefinirURL() override;
};

}  // namespace lumo
