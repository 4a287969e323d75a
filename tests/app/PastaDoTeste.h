#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Ferramentas.h"

namespace lumo::app::teste {

// Pasta do programa própria do teste, apagada no fim.
class PastaDoTeste {
  public:
    PastaDoTeste() : FCaminho(lumo::teste::NovaPastaDoTeste("app")) {}
    ~PastaDoTeste() { std::filesystem::remove_all(FCaminho); }
    PastaDoTeste(const PastaDoTeste&) = delete;
    PastaDoTeste& operator=(const PastaDoTeste&) = delete;
    std::string Caminho() const { return FCaminho.string(); }

  private:
    std::filesystem::path FCaminho;
};

}  // namespace lumo::app::teste
