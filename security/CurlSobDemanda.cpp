#include "security/detalhe/CurlSobDemanda.h"

#include <dlfcn.h>

#include <string>

#include "core/Excecoes.h"

namespace lumo::curl {

namespace {

constexpr const char* kBiblioteca = "libcurl.so.4";

template <class F>
void Resolver(void* biblioteca, const char* nome, F& funcao) {
    funcao = reinterpret_cast<F>(::dlsym(biblioteca, nome));
    if (!funcao) throw ELumoDFeException(std::string("Função ") + nome + " ausente em " + kBiblioteca);
}

TFuncoes Carregar() {
    // Nunca descarregada: a libcurl guarda estado global até o fim do processo.
    void* biblioteca = ::dlopen(kBiblioteca, RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) {
        const char* erro = ::dlerror();
        throw ELumoDFeException(std::string("Não foi possível carregar ") + kBiblioteca +
                                " (instale o pacote libcurl4): " + (erro ? erro : ""));
    }
    TFuncoes f{};
    Resolver(biblioteca, "curl_global_init", f.global_init);
    Resolver(biblioteca, "curl_version", f.version);
    Resolver(biblioteca, "curl_easy_init", f.easy_init);
    Resolver(biblioteca, "curl_easy_setopt", f.easy_setopt);
    Resolver(biblioteca, "curl_easy_perform", f.easy_perform);
    Resolver(biblioteca, "curl_easy_getinfo", f.easy_getinfo);
    Resolver(biblioteca, "curl_easy_reset", f.easy_reset);
    Resolver(biblioteca, "curl_easy_cleanup", f.easy_cleanup);
    Resolver(biblioteca, "curl_easy_strerror", f.easy_strerror);
    Resolver(biblioteca, "curl_slist_append", f.slist_append);
    Resolver(biblioteca, "curl_slist_free_all", f.slist_free_all);
    Resolver(biblioteca, "curl_url", f.url);
    Resolver(biblioteca, "curl_url_set", f.url_set);
    Resolver(biblioteca, "curl_url_get", f.url_get);
    Resolver(biblioteca, "curl_url_cleanup", f.url_cleanup);
    Resolver(biblioteca, "curl_free", f.free);
    if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw ELumoDFeException(std::string("Falha ao iniciar ") + kBiblioteca);
    return f;
}

}  // namespace

const TFuncoes& Curl() {
    // Uma falha não fica guardada: a próxima chamada tenta de novo.
    static const TFuncoes funcoes = Carregar();
    return funcoes;
}

}  // namespace lumo::curl
