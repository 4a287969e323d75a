#pragma once

// A libp11 carregada só quando um token ou cartão é usado, não na partida do programa. Só as
// funções que o módulo e o provedor de token usam.

#include <libp11.h>

namespace lumo::p11 {

struct TFuncoes {
    decltype(&PKCS11_CTX_new) CTX_new;
    decltype(&PKCS11_CTX_load) CTX_load;
    decltype(&PKCS11_CTX_unload) CTX_unload;
    decltype(&PKCS11_CTX_free) CTX_free;
    decltype(&PKCS11_enumerate_slots) enumerate_slots;
    decltype(&PKCS11_release_all_slots) release_all_slots;
    decltype(&PKCS11_is_logged_in) is_logged_in;
    decltype(&PKCS11_login) login;
    decltype(&PKCS11_enumerate_certs) enumerate_certs;
    decltype(&PKCS11_enumerate_keys) enumerate_keys;
    decltype(&PKCS11_enumerate_public_keys) enumerate_public_keys;
    decltype(&PKCS11_find_key) find_key;
    decltype(&PKCS11_get_private_key) get_private_key;
};

// Carrega na primeira chamada (uma vez por processo); lança ELumoDFeException quando a
// biblioteca ou uma função falta.
const TFuncoes& P11();

}  // namespace lumo::p11
