#pragma once

// Acesso dos testes à pasta compartilhada (schemas, amostras e certificados oficiais).

#include <filesystem>
#include <string>
#include <string_view>

namespace lumo::teste {

std::filesystem::path PastaShared();
// Caminho de um arquivo em fixtures/ (relativo a ela).
std::filesystem::path Fixture(const std::string& relativo);
std::string LerArquivo(const std::filesystem::path& caminho);
// O texto `vezes` vezes seguidas (entradas enormes e aninhamentos fundos).
std::string Repetir(std::string_view texto, std::size_t vezes);
// Pasta de um pacote oficial de schemas ("v3.00", "v1.00") na cópia que o repositório traz.
std::filesystem::path Schemas(const std::string& versao);

}  // namespace lumo::teste

// Pula o teste, com o caminho, quando a fixture não existe nesta máquina.
#define EXIGIR_FIXTURE(caminho)                                                                                        \
    do {                                                                                                               \
        if (!std::filesystem::exists(caminho)) GTEST_SKIP() << "fixture ausente: " << std::string((caminho).string()); \
    } while (0)
