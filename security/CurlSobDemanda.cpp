#include "security/detalhe/CurlSobDemanda.h"

#include "core/Excecoes.h"
#include "security/detalhe/BibliotecaSobDemanda.h"

namespace lumo::curl {

namespace {

TFuncoes Carregar() {
    const sobdemanda::TBiblioteca curl("libcurl.so.4", "libcurl4");
    TFuncoes f{};
    curl.Resolver("curl_global_init", f.global_init);
    curl.Resolver("curl_version", f.version);
    curl.Resolver("curl_easy_init", f.easy_init);
    curl.Resolver("curl_easy_setopt", f.easy_setopt);
    curl.Resolver("curl_easy_perform", f.easy_perform);
    curl.Resolver("curl_easy_getinfo", f.easy_getinfo);
    curl.Resolver("curl_easy_reset", f.easy_reset);
    curl.Resolver("curl_easy_cleanup", f.easy_cleanup);
    curl.Resolver("curl_easy_strerror", f.easy_strerror);
    curl.Resolver("curl_slist_append", f.slist_append);
    curl.Resolver("curl_slist_free_all", f.slist_free_all);
    curl.Resolver("curl_url", f.url);
    curl.Resolver("curl_url_set", f.url_set);
    curl.Resolver("curl_url_get", f.url_get);
    curl.Resolver("curl_url_cleanup", f.url_cleanup);
    curl.Resolver("curl_free", f.free);
    if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw ELumoDFeException("Falha ao iniciar libcurl.so.4");
    return f;
}

}  // namespace

const TFuncoes& Curl() {
    return sobdemanda::UmaVez<TFuncoes, Carregar>();
}

}  // namespace lumo::curl
