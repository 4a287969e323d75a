/*
 * Binds the few libssl functions the TLS setup needs at run time, in a pointer table that Ssl()
 * returns.
 */
#include "security/detalhe/SslSobDemanda.h"

#include "security/detalhe/BibliotecaSobDemanda.h"

namespace lumo::ssl {

namespace {

TFuncoes Carregar() {
    const sobdemanda::TBiblioteca ssl("libssl.so.3", "libssl3");
    TFuncoes f{};
    ssl.Resolver("SSL_CTX_set1_cert_store", f.set1_cert_store);
    ssl.Resolver("SSL_CTX_use_certificate", f.use_certificate);
    ssl.Resolver("SSL_CTX_use_PrivateKey", f.use_PrivateKey);
    ssl.Resolver("SSL_CTX_check_private_key", f.check_private_key);
    // Many SSL_CTX settings are macros over SSL_CTX_ctrl, so they have no symbol of their own to
    // resolve.
    ssl.Resolver("SSL_CTX_ctrl", f.ctrl);
    return f;
}

}  // namespace

const TFuncoes& Ssl() {
    return sobdemanda::UmaVez<TFuncoes, Carregar>();
}

}  // namespace lumo::ssl
