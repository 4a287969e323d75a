#pragma once

// Senha guardada embaralhada em memória: XOR com uma chave aleatória trocada a cada
// alteração, apagada com OPENSSL_cleanse. Fica em claro só durante o uso.

#include <string>

namespace lumo {

class TSenhaProtegida {
  public:
    TSenhaProtegida() = default;
    ~TSenhaProtegida();
    TSenhaProtegida(const TSenhaProtegida&) = delete;
    TSenhaProtegida& operator=(const TSenhaProtegida&) = delete;

    // Verdadeiro quando a senha mudou.
    bool Definir(const std::string& senha);
    std::string Ler() const;
    bool Vazia() const { return FEmbaralhada.empty(); }

  private:
    void Apagar();
    std::string FChave;
    std::string FEmbaralhada;
};

}  // namespace lumo
