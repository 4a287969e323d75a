#include "security/detalhe/RaizesTls.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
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

// O pacote de raízes como uma consulta que só o lê na primeira vez que uma cadeia procura
// nele um emissor (a pasta com hash, consultada antes, costuma bastar).
struct TPacoteSobDemanda {
    std::string arquivo;
    std::once_flag lido;
    Armazem certificados;
};

int BuscarNoPacote(X509_LOOKUP* consulta, X509_LOOKUP_TYPE tipo, const X509_NAME* nome, X509_OBJECT* saida) {
    auto* pacote = static_cast<TPacoteSobDemanda*>(X509_LOOKUP_get_method_data(consulta));
    if (!pacote) return 0;
    std::call_once(pacote->lido, [pacote] {
        pacote->certificados.reset(X509_STORE_new());
        if (pacote->certificados) {
            X509_STORE_load_file(pacote->certificados.get(), pacote->arquivo.c_str());
            // Ordenada aqui: a busca ordenaria na primeira vez, e conexões em outras threads
            // podem buscar ao mesmo tempo.
            sk_X509_OBJECT_sort(X509_STORE_get0_objects(pacote->certificados.get()));
        }
        ERR_clear_error();  // sem pacote, nada a oferecer
    });
    if (!pacote->certificados) return 0;
    X509_OBJECT* achado = X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(pacote->certificados.get()), tipo,
                                                          const_cast<X509_NAME*>(nome));
    if (!achado || X509_OBJECT_get_type(achado) != X509_LU_X509) return 0;
    // Uma consulta devolve uma referência emprestada (as da OpenSSL apontam para o cache do
    // armazém) e quem chama conta a sua: a que set1 acrescenta é devolvida aqui, e o
    // certificado segue vivo no pacote.
    X509* certificado = X509_OBJECT_get0_X509(achado);
    if (!X509_OBJECT_set1_X509(saida, certificado)) return 0;
    X509_free(certificado);
    return 1;
}

void LiberarPacote(X509_LOOKUP* consulta) {
    delete static_cast<TPacoteSobDemanda*>(X509_LOOKUP_get_method_data(consulta));
}

X509_LOOKUP_METHOD* MetodoDoPacote() {
    static X509_LOOKUP_METHOD* const metodo = [] {
        X509_LOOKUP_METHOD* m = X509_LOOKUP_meth_new("pacote de raizes sob demanda");
        if (!m) throw std::bad_alloc();
        X509_LOOKUP_meth_set_get_by_subject(m, BuscarNoPacote);
        X509_LOOKUP_meth_set_free(m, LiberarPacote);
        return m;
    }();
    return metodo;
}

void AcrescentarPacote(X509_STORE* armazem, const std::string& arquivo) {
    X509_LOOKUP* consulta = X509_STORE_add_lookup(armazem, MetodoDoPacote());
    if (!consulta) throw std::bad_alloc();
    auto pacote = std::make_unique<TPacoteSobDemanda>();
    pacote->arquivo = arquivo;
    X509_LOOKUP_set_method_data(consulta, pacote.release());
}

}  // namespace

// A pasta com hash primeiro: um emissor achado nela não faz ler o pacote.
Armazem RaizesDoSistema() {
    Armazem armazem(X509_STORE_new());
    if (!armazem) throw std::bad_alloc();
    if (X509_LOOKUP* pasta = X509_STORE_add_lookup(armazem.get(), X509_LOOKUP_hash_dir()))
        X509_LOOKUP_add_dir(pasta, nullptr, X509_FILETYPE_DEFAULT);
    const char* doAmbiente = std::getenv(X509_get_default_cert_file_env());
    AcrescentarPacote(armazem.get(), doAmbiente ? doAmbiente : X509_get_default_cert_file());
    ERR_clear_error();
    return armazem;
}

namespace {

// As do sistema mais as do arquivo. Um armazém próprio, não uma cópia do do sistema: este
// cresce com as consultas à pasta enquanto outras conexões o usam.
Armazem ComArquivo(const std::string& arquivo) {
    Armazem armazem = RaizesDoSistema();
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
    if (!sistema) sistema = RaizesDoSistema();
    if (arquivoCA.empty()) return Referencia(sistema.get());
    const TVersao versao = VersaoDe(arquivoCA);
    TEntrada& entrada = porArquivo[arquivoCA];
    if (!entrada.armazem || !(entrada.versao == versao)) entrada = {versao, ComArquivo(arquivoCA)};
    return Referencia(entrada.armazem.get());
}

}  // namespace lumo::ossl
