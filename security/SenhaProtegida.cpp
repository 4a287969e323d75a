#include "security/SenhaProtegida.h"

#include <openssl/crypto.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace lumo {

namespace {
std::string Combinar(const std::string& dados, const std::string& chave) {
    std::string saida(dados);
    for (std::size_t i = 0; i < saida.size(); ++i) saida[i] ^= chave[i % chave.size()];
    return saida;
}

// Do gerador do sistema: a chave só embaralha a senha na memória, e iniciar o gerador da
// OpenSSL custaria mais que um verbo inteiro que nem usa o certificado.
void Sortear(std::string& chave) {
    std::size_t lidos = 0;
    while (lidos < chave.size()) {
        const ssize_t n = getrandom(chave.data() + lidos, chave.size() - lidos, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("Falha ao gerar a chave da senha");
        lidos += static_cast<std::size_t>(n);
    }
}
}  // namespace

TSenhaProtegida::~TSenhaProtegida() {
    Apagar();
}

void TSenhaProtegida::Apagar() {
    if (!FChave.empty()) OPENSSL_cleanse(FChave.data(), FChave.size());
    if (!FEmbaralhada.empty()) OPENSSL_cleanse(FEmbaralhada.data(), FEmbaralhada.size());
    FChave.clear();
    FEmbaralhada.clear();
}

bool TSenhaProtegida::Definir(const std::string& senha) {
    std::string atual = Ler();
    const bool igual = atual == senha;
    if (!atual.empty()) OPENSSL_cleanse(atual.data(), atual.size());
    if (igual) return false;
    Apagar();
    if (senha.empty()) return true;
    FChave.resize(32);
    Sortear(FChave);
    FEmbaralhada = Combinar(senha, FChave);
    return true;
}

std::string TSenhaProtegida::Ler() const {
    return FEmbaralhada.empty() ? std::string() : Combinar(FEmbaralhada, FChave);
}

}  // namespace lumo
