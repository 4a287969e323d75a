#include "security/detalhe/BibliotecaSobDemanda.h"

#include <dlfcn.h>

#include <string>

#include "core/Excecoes.h"

namespace lumo::sobdemanda {

TBiblioteca::TBiblioteca(const char* arquivo, const char* pacote)
    : FArquivo(arquivo), FAlca(::dlopen(arquivo, RTLD_NOW | RTLD_LOCAL)) {
    if (FAlca) return;
    const char* erro = ::dlerror();
    throw ELumoDFeException(std::string("Não foi possível carregar ") + arquivo + " (instale o pacote " + pacote +
                            "): " + (erro ? erro : ""));
}

void* TBiblioteca::Simbolo(const char* nome) const {
    void* simbolo = ::dlsym(FAlca, nome);
    if (!simbolo) throw ELumoDFeException(std::string("Função ") + nome + " ausente em " + FArquivo);
    return simbolo;
}

}  // namespace lumo::sobdemanda
