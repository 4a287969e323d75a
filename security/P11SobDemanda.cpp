/*
 * Binds libp11 at run time: Carregar opens the shared library and copies the address of each
 * needed function into a table of pointers. P11() passes that loader to UmaVez and returns the
 * table by reference, and the token code calls libp11 through it.
 */
#include "security/detalhe/P11SobDemanda.h"

#include "security/detalhe/BibliotecaSobDemanda.h"

namespace lumo::p11 {

namespace {

TFuncoes Carregar() {
    const sobdemanda::TBiblioteca p11("libp11.so.3", "libp11-3");
    // Value-initialised, so a pointer stays null until its Resolver line runs; a new table entry
    // needs its own line below.
    TFuncoes f{};
    p11.Resolver("PKCS11_CTX_new", f.CTX_new);
    p11.Resolver("PKCS11_CTX_load", f.CTX_load);
    p11.Resolver("PKCS11_CTX_unload", f.CTX_unload);
    p11.Resolver("PKCS11_CTX_free", f.CTX_free);
    p11.Resolver("PKCS11_enumerate_slots", f.enumerate_slots);
    p11.Resolver("PKCS11_release_all_slots", f.release_all_slots);
    p11.Resolver("PKCS11_is_logged_in", f.is_logged_in);
    p11.Resolver("PKCS11_login", f.login);
    p11.Resolver("PKCS11_enumerate_certs", f.enumerate_certs);
    p11.Resolver("PKCS11_enumerate_keys", f.enumerate_keys);
    p11.Resolver("PKCS11_enumerate_public_keys", f.enumerate_public_keys);
    p11.Resolver("PKCS11_find_key", f.find_key);
    p11.Resolver("PKCS11_get_private_key", f.get_private_key);
    return f;
}

}  // namespace

const TFuncoes& P11() {
    return sobdemanda::UmaVez<TFuncoes, Carregar>();
}

}  // namespace lumo::p11
