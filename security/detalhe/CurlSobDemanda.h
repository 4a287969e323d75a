#pragma once

// A libcurl carregada na primeira conversa com um servidor (dlopen), não na partida do
// programa: os verbos que não falam com a autoridade deixam de carregar as ~25 bibliotecas
// que ela traz (gnutls, ldap, kerberos, ssh...). Só as funções que o transporte usa.

#include <curl/curl.h>

namespace lumo::curl {

struct TFuncoes {
    decltype(&curl_global_init) global_init;
    decltype(&curl_version) version;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_free) free;
};

// Carrega na primeira chamada (uma vez por processo, com curl_global_init); lança
// ELumoDFeException quando a biblioteca ou uma função falta.
const TFuncoes& Curl();

// Liberadores para TPosse.
inline void LiberarEasy(CURL* c) {
    Curl().easy_cleanup(c);
}
inline void LiberarLista(curl_slist* l) {
    Curl().slist_free_all(l);
}
inline void LiberarUrl(CURLU* u) {
    Curl().url_cleanup(u);
}
inline void LiberarTexto(char* t) {
    Curl().free(t);
}

}  // namespace lumo::curl
