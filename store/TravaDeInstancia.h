#pragma once

// Um só programa por banco embutido: o arquivo "<banco>.trava" fica travado (flock)
// enquanto o programa está aberto. Uma segunda janela sobre o mesmo "Quimo.db" daria dois
// contadores de emissão e dois retratos das mesmas linhas; ela é recusada com o motivo.

#include <string>

#include "core/Posse.h"

namespace lumo::banco {

class TTravaDeInstancia {
  public:
    // Lança EBancoDados quando outro processo já tem a trava ou a trava não pode ser criada.
    explicit TTravaDeInstancia(const std::string& arquivoDoBanco);

  private:
    TDescritor FArquivo;
};

}  // namespace lumo::banco
