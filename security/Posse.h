#pragma once

// Posse dos objetos da OpenSSL usados pela segurança: cada um num unique_ptr com seu
// liberador, declarado uma vez aqui.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include <string>
#include "core/Posse.h"
#include "security/TiposSSL.h"

namespace lumo::ossl {

using Chave = TPosse<EVP_PKEY, EVP_PKEY_free>;
using Certificado = TPosse<X509, X509_free>;
using Pkcs12 = TPosse<PKCS12, PKCS12_free>;
using Bio = TPosse<BIO, BIO_free_all>;
using ContextoResumo = TPosse<EVP_MD_CTX, EVP_MD_CTX_free>;
using Resumo = TPosse<EVP_MD, EVP_MD_free>;
inline void LiberarPilha(STACK_OF(X509) * pilha) {
    sk_X509_pop_free(pilha, X509_free);
}
using PilhaCertificados = TPosse<STACK_OF(X509), LiberarPilha>;
using NomesAlternativos = TPosse<GENERAL_NAMES, GENERAL_NAMES_free>;
using Armazem = TPosse<X509_STORE, X509_STORE_free>;

// Código e texto do último erro da OpenSSL, esvaziando a fila de erros.
std::pair<unsigned long, std::string> UltimoErro();

// A OpenSSL 3 com os provedores "default" e "legacy" (PFX em RC2/3DES exportados pelo
// Windows), carregados uma vez por processo.
void GarantirProvedores();

// O algoritmo de resumo escolhido, buscado nos provedores e guardado em `guarda`; lança
// quando a OpenSSL não o tem.
const EVP_MD* BuscarResumo(TSSLDgst digest, Resumo& guarda);

}  // namespace lumo::ossl
