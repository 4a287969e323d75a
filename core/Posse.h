#pragma once

// Posse de recursos das bibliotecas em C: cada ponteiro num unique_ptr com a função
// que o libera, e o descritor de arquivo do sistema, fechado ao sair do escopo.

#include <memory>
#include <utility>

namespace lumo {

template <auto Liberar>
struct TLiberador {
    template <class T>
    void operator()(T* p) const noexcept {
        Liberar(p);
    }
};

// TPosse<X509, X509_free>: o X509* liberado por X509_free.
template <class T, auto Liberar>
using TPosse = std::unique_ptr<T, TLiberador<Liberar>>;

class TDescritor {
  public:
    TDescritor() = default;
    explicit TDescritor(int fd) noexcept : FFd(fd) {}
    ~TDescritor() { Fechar(); }
    TDescritor(TDescritor&& outro) noexcept : FFd(std::exchange(outro.FFd, -1)) {}
    TDescritor& operator=(TDescritor&& outro) noexcept {
        if (this != &outro) {
            Fechar();
            FFd = std::exchange(outro.FFd, -1);
        }
        return *this;
    }

    int Valor() const noexcept { return FFd; }
    explicit operator bool() const noexcept { return FFd >= 0; }
    // Fecha agora; falso quando o sistema acusou erro (escrita adiada que falhou).
    bool Fechar() noexcept;

  private:
    int FFd = -1;
};

}  // namespace lumo
