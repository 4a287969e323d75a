#include "security/SenhaProtegida.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace lumo {

namespace {
std::string Combinar(const std::string& dados, const std::string& chave) {
    std::string saida(dados);
    for (std::size_t i = 0; i < saida.size(); ++i) saida[i] ^= chave[i % chave.size()];
    return saida;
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
    if (RAND_bytes(reinterpret_cast<unsigned char*>(FChave.data()), static_cast<int>(FChave.size())) != 1)
        throw std::runtime_error("Falha ao gerar a chave da senha");
    FEmbaralhada = Combinar(senha, FChave);
    return true;
}

std::string TSenhaProtegida::Ler() const {
    return FEmbaralhada.empty() ? std::string() : Combinar(FEmbaralhada, FChave);
}

}  // namespace lumo
