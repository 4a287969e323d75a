#pragma once

// Regras de rejeição da autoridade que dá para conferir antes do envio: ambiente, UF,
// código numérico, chave e tipo de transportador. Nunca lança.

#include <string>

#include "document/MDFe.h"
#include "engine/Configuracoes.h"

namespace lumo {

// Verdadeiro sem violação. Senão `relatorio` traz o cabeçalho com o número e uma linha
// (terminada por CR LF) por regra violada, na ordem das regras.
bool ValidarRegrasdeNegocios(const TMDFe& mdfe, const TConfiguracoesMDFe& conf, std::string& relatorio);

}  // namespace lumo
