/*
 * Downloads the body of a URL with a single libcurl GET, using a new handle for each call. Timeout
 * and proxy are read from the facade, redirects are left to libcurl, and the body is gathered by
 * the write callback. The handle is freed on each way out, including the exceptions.
 */
#include "security/HttpSimples.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "core/Excecoes.h"
#include "security/DFeSSL.h"

namespace lumo {

namespace {

struct LiberaCurl {
    void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};

std::size_t Acumular(char* dados, std::size_t tamanho, std::size_t n, void* destino) noexcept {
    static_cast<std::string*>(destino)->append(dados, tamanho * n);
    return tamanho * n;
}

}  // namespace

TRespostaHttp HttpGetSimples(const TDFeSSL& ssl, const std::string& url) {
    static std::once_flag vez;
    // The global setup has to come before the first handle and run once, even if several threads
    // arrive together.
    std::call_once(vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl) throw ELumoDFeException("Falha ao iniciar a libcurl");
    TRespostaHttp resposta;
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    // Zero means no time limit for libcurl.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(ssl.TimeOut));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Acumular);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &resposta.corpo);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ssl.ProxyHost.empty()) {
        const std::string proxy = ssl.ProxyHost + (ssl.ProxyPort.empty() ? "" : ":" + ssl.ProxyPort);
        curl_easy_setopt(curl.get(), CURLOPT_PROXY, proxy.c_str());
        if (!ssl.ProxyUser.empty()) {
            curl_easy_setopt(curl.get(), CURLOPT_PROXYUSERNAME, ssl.ProxyUser.c_str());
            curl_easy_setopt(curl.get(), CURLOPT_PROXYPASSWORD, ssl.ProxyPass.c_str());
        }
    }
    // Just transport failures throw: a 404 is returned normally, with its page in corpo, so the
    // caller must check codigo.
    if (const CURLcode r = curl_easy_perform(curl.get()); r != CURLE_OK)
        throw ELumoDFeException("Erro HTTP ao acessar " + url + ": " + (erro[0] ? erro : curl_easy_strerror(r)));
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &resposta.codigo);
    return resposta;
}

}  // namespace lumo
