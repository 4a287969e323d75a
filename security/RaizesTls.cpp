#include "security/detalhe/RaizesTls.h"

#include <openssl/err.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace lumo::ossl {

namespace {

namespace fs = std::filesystem;

struct TVersao {
    fs::file_time_type quando{};
    std::uintmax_t tamanho = 0;
    bool operator==(const TVersao&) const = default;
};

TVersao VersaoDe(const std::string& arquivo) {
    std::error_code erro;
    TVersao v{fs::last_write_time(arquivo, erro), 0};
    if (!erro) v.tamanho = fs::file_size(arquivo, erro);
    return erro ? TVersao{} : v;
}

Armazem Referencia(X509_STORE* armazem) {
    if (armazem) X509_STORE_up_ref(armazem);
    return Armazem(armazem);
}

// O pacote do sistema (lido agora) e a pasta com hash (consultada sob demanda).
Armazem DoSistema() {
    Armazem armazem(X509_STORE_new());
    if (!armazem) throw std::bad_alloc();
    X509_STORE_set_default_paths(armazem.get());
    ERR_clear_error();  // um sistema sem pacote ainda tem a pasta
    return armazem;
}

// As do sistema, já lidas, mais as do arquivo.
Armazem ComArquivo(X509_STORE* sistema, const std::string& arquivo) {
    Armazem armazem(X509_STORE_new());
    if (!armazem) throw std::bad_alloc();
    STACK_OF(X509_OBJECT)* objetos = X509_STORE_get0_objects(sistema);
    for (int i = 0; i < sk_X509_OBJECT_num(objetos); ++i)
        if (X509* certificado = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objetos, i)))
            X509_STORE_add_cert(armazem.get(), certificado);
    if (X509_LOOKUP* pasta = X509_STORE_add_lookup(armazem.get(), X509_LOOKUP_hash_dir()))
        X509_LOOKUP_add_dir(pasta, nullptr, X509_FILETYPE_DEFAULT);
    if (X509_STORE_load_file(armazem.get(), arquivo.c_str()) != 1) {
        ERR_clear_error();
        return nullptr;
    }
    return armazem;
}

}  // namespace

Armazem RaizesTls(const std::string& arquivoCA) {
    struct TEntrada {
        TVersao versao;
        Armazem armazem;
    };
    static std::mutex trava;
    static Armazem sistema;
    static std::map<std::string, TEntrada> porArquivo;
    std::lock_guard guarda(trava);
    if (!sistema) sistema = DoSistema();
    if (arquivoCA.empty()) return Referencia(sistema.get());
    const TVersao versao = VersaoDe(arquivoCA);
    TEntrada& entrada = porArquivo[arquivoCA];
    if (!entrada.armazem || !(entrada.versao == versao)) entrada = {versao, ComArquivo(sistema.get(), arquivoCA)};
    return Referencia(entrada.armazem.get());
}

}  // namespace lumo::ossl
