#pragma once

// As raízes confiáveis do TLS de um processo: as do sistema, lidas uma vez, e as de cada
// arquivo de AC somadas a elas, lidas de novo quando o arquivo muda. Cada contexto TLS
// recebe um armazém pronto em vez de reler o pacote de raízes do sistema.

#include <string>

#include "security/Posse.h"

namespace lumo::ossl {

// Uma referência nova ao armazém; nulo quando o arquivo de AC não pode ser lido.
Armazem RaizesTls(const std::string& arquivoCA);

}  // namespace lumo::ossl
