#pragma once

// Leitura do bloco Signature para verificação, comum aos dois verificadores.

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "security/TiposSSL.h"

namespace lumo {

struct TDadosReferencia {
    std::string uri;  // sem o "#"
    TSSLDgst digest = TSSLDgst::dgstSHA1;
    std::string digestValue;                // decodificado
    std::string signatureValue;             // decodificado
    std::vector<std::string> certificados;  // DER de cada X509Certificate, em ordem
};

// Falso, com a mensagem, quando o algoritmo não é conhecido.
bool LerReferencia(xmlNode* assinatura, TDadosReferencia& ref, std::string& msgErro);

// O elemento assinado: o primeiro infElement, que deve ser único e ter o Id da referência
// (um infElement trocado de lugar ou duplicado é recusado).
xmlNode* ElementoReferenciado(xmlNode* raiz, const std::string& infElement, const std::string& idAttr,
                              const std::string& uri, std::string& msgErro);

}  // namespace lumo
