#include "security/Posse.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <mutex>

namespace lumo::ossl {

std::pair<unsigned long, std::string> UltimoErro() {
    unsigned long codigo = 0;
    for (unsigned long e; (e = ERR_get_error()) != 0;) codigo = e;
    char texto[256] = {};
    if (codigo != 0) ERR_error_string_n(codigo, texto, sizeof texto);
    return {codigo, texto};
}

void GarantirProvedores() {
    static std::once_flag vez;
    std::call_once(vez, [] {
        // Ficam carregados até o fim do processo.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
    });
}

}  // namespace lumo::ossl
