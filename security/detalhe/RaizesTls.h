#pragma once

// As raízes confiáveis do TLS de um processo: as do sistema, consultadas conforme as cadeias
// pedem, e as de cada arquivo de AC somadas a elas, lidas de novo quando o arquivo muda. Cada contexto TLS
// recebe um armazém pronto em vez de reler o pacote de raízes do sistema.

#include <string>

#include "security/Posse.h"

namespace lumo::ossl {

// Uma referência nova ao armazém; nulo quando o arquivo de AC não pode ser lido.
Armazem RaizesTls(const std::string& arquivoCA);

// Um armazém novo com as raízes do sistema, as mesmas que a OpenSSL usaria (a pasta com
// hash e o pacote, SSL_CERT_DIR e SSL_CERT_FILE valendo), mas nada lido de antemão: a pasta
// é consultada por nome, e o pacote (~150 certificados) só é lido se ela não tiver o emissor.
Armazem RaizesDoSistema();

}  // namespace lumo::ossl
