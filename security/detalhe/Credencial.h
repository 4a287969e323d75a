#pragma once

// A credencial do emitente como o provedor a carregou (do PFX lido uma vez, ou de um token):
// o TLS e os assinadores a usam sem reler nada nem pedir a senha de novo. `Dono` mantém viva a
// sessão do token enquanto um envio ainda a usa.

#include <memory>

#include "security/Posse.h"

namespace lumo {

struct TCredencial {
    std::shared_ptr<const void> Dono;
    ossl::Certificado Certificado;
    ossl::Chave Chave;
    ossl::PilhaCertificados Cadeia;  // pode ser nula
};

}  // namespace lumo
