#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace lumo::app::teste {

// Pasta do programa própria do teste, apagada no fim.
class PastaDoTeste {
  public:
    PastaDoTeste() {
        const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
        FCaminho = std::filesystem::temp_directory_path() /
                   ("mdfe-app-" + std::to_string(::getpid()) + "-" + teste->test_suite_name() + "-" + teste->name());
        std::filesystem::remove_all(FCaminho);
        std::filesystem::create_directories(FCaminho);
    }
    ~PastaDoTeste() { std::filesystem::remove_all(FCaminho); }
    PastaDoTeste(const PastaDoTeste&) = delete;
    PastaDoTeste& operator=(const PastaDoTeste&) = delete;
    std::string Caminho() const { return FCaminho.string(); }

  private:
    std::filesystem::path FCaminho;
};

}  // namespace lumo::app::teste
