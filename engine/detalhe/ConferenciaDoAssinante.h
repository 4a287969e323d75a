#pragma once

// O que o certificado de quem assinou um documento diz dele: do emitente (a mesma raiz de
// CNPJ, ou o mesmo CPF, como a autoridade confere), válido na emissão, de uma AC e, com as
// raízes configuradas, com a cadeia até elas.

#include <string>

#include "core/DataHora.h"
#include "security/Assinante.h"

namespace lumo {

struct TConferenciaDoAssinante {
    std::string Relatorio;  // quem assinou e como ficou a cadeia, uma linha cada
    std::string Problemas;  // vazio quando o assinante vale para o documento
};

TConferenciaDoAssinante ConferirAssinante(const TAssinante& assinante, const std::string& emitente,
                                          const TDataHora& emissao);

}  // namespace lumo
