/*
 * Holds the OpenSSL steps the security code shares: draining the error queue, loading the
 * providers and fetching a digest by enum value.
 */
#include "security/Posse.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include "core/Excecoes.h"

namespace lumo::ossl {

std::pair<unsigned long, std::string> UltimoErro() {
    unsigned long codigo = 0;
    // The queue yields the oldest error first, so the last code read is the newest. An empty queue
    // gives 0 and an empty text.
    for (unsigned long e; (e = ERR_get_error()) != 0;) codigo = e;
    char texto[256] = {};
    if (codigo != 0) ERR_error_string_n(codigo, texto, sizeof texto);
    return {codigo, texto};
}

void GarantirProvedores() {
    // Carregados uma vez; descarregados no fim do processo.
    struct Provedores {
        // Loaded explicitly because OpenSSL stops loading "default" by itself once another
        // provider is loaded.
        OSSL_PROVIDER* padrao = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* legado = OSSL_PROVIDER_load(nullptr, "legacy");
        ~Provedores() {
            if (legado) OSSL_PROVIDER_unload(legado);
            if (padrao) OSSL_PROVIDER_unload(padrao);
        }
    };
    static Provedores provedores;
}

const EVP_MD* BuscarResumo(TSSLDgst digest, Resumo& guarda) {
    // Indexed by TSSLDgst, so the order must match the enum; dgstSHA (4) and dgstSHA1 (5) both
    // give "sha1".
    static constexpr const char* kNomes[] = {"md2", "md4", "md5", "ripemd160", "sha1", "sha1", "sha256", "sha512"};
    const char* nome = kNomes[static_cast<int>(digest)];
    GarantirProvedores();
    guarda.reset(EVP_MD_fetch(nullptr, nome, nullptr));
    if (!guarda) {
        UltimoErro();
        throw ELumoDFeException(std::string("Erro ao carregar Digest: ") + nome);
    }
    return guarda.get();
}

}  // namespace lumo::ossl
