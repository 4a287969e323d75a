#pragma once

// As funções da libssl com que o transporte ajusta o contexto TLS da libcurl. A libcurl já a
// carregou quando esse contexto existe: a partida dos verbos que não falam com servidores não
// a carrega.

#include <openssl/ssl.h>

namespace lumo::ssl {

struct TFuncoes {
    decltype(&SSL_CTX_set1_cert_store) set1_cert_store;
    decltype(&SSL_CTX_use_certificate) use_certificate;
    decltype(&SSL_CTX_use_PrivateKey) use_PrivateKey;
    decltype(&SSL_CTX_check_private_key) check_private_key;
    decltype(&SSL_CTX_ctrl) ctrl;  // SSL_CTX_add1_chain_cert é um SSL_CTX_ctrl
};

// Carrega na primeira chamada (uma vez por processo); lança ELumoDFeException quando a
// biblioteca ou uma função falta.
const TFuncoes& Ssl();

}  // namespace lumo::ssl
