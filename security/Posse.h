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

namespace lumo::ossl {

template <auto Liberar>
struct Liberador {
    template <class T>
    void operator()(T* p) const noexcept {
        Liberar(p);
    }
};

using Chave = std::unique_ptr<EVP_PKEY, Liberador<EVP_PKEY_free>>;
using Certificado = std::unique_ptr<X509, Liberador<X509_free>>;
using Pkcs12 = std::unique_ptr<PKCS12, Liberador<PKCS12_free>>;
using Bio = std::unique_ptr<BIO, Liberador<BIO_free_all>>;
using ContextoResumo = std::unique_ptr<EVP_MD_CTX, Liberador<EVP_MD_CTX_free>>;
using Resumo = std::unique_ptr<EVP_MD, Liberador<EVP_MD_free>>;
inline void LiberarPilha(STACK_OF(X509)* pilha) { sk_X509_pop_free(pilha, X509_free); }
using PilhaCertificados = std::unique_ptr<STACK_OF(X509), Liberador<LiberarPilha>>;
using NomesAlternativos = std::unique_ptr<GENERAL_NAMES, Liberador<GENERAL_NAMES_free>>;
using Armazem = std::unique_ptr<X509_STORE, Liberador<X509_STORE_free>>;

// Código e texto do último erro da OpenSSL, esvaziando a fila de erros.
std::pair<unsigned long, std::string> UltimoErro();

// A OpenSSL 3 com os provedores "default" e "legacy" (PFX em RC2/3DES exportados pelo
// Windows), carregados uma vez por processo.
void GarantirProvedores();

}  // namespace lumo::ossl
