#pragma once

// A assinatura de um elemento calculada do texto, sem a árvore do documento, e o
// preenchimento dos valores de um modelo de assinatura, comum a ela e ao assinador LibXml2.

#include <libxml/tree.h>

#include <string>

#include "security/TiposSSL.h"

namespace lumo {

class TDFeSSLCryptClass;

// O elemento Signature que a assinatura de infElement poria no fim de docElement, com o
// resumo da forma canônica lida do texto; vazio quando a referência é o documento inteiro
// (sem Id) ou a raiz dele, que pedem a árvore.
std::string AssinarElementoEmFluxo(TDFeSSLCryptClass& crypt, TSSLDgst digest, const std::string& xml,
                                   const std::string& docElement, const std::string& infElement);

// Põe no modelo `assinatura` o DigestValue dado, o SignatureValue da SignedInfo canônica e o
// certificado do assinante.
void PreencherValores(TDFeSSLCryptClass& crypt, TSSLDgst digest, xmlDoc* doc, xmlNode* assinatura,
                      const std::string& digestValue);

}  // namespace lumo
