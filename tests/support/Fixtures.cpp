#include "support/Fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumo::teste {

std::filesystem::path PastaShared() {
    return std::filesystem::path(MDFE_SHARED_DIR);
}

std::filesystem::path Fixture(const std::string& relativo) {
    return PastaShared() / "fixtures" / relativo;
}

std::filesystem::path Schemas(const std::string& versao) {
    return std::filesystem::path(MDFE_SCHEMAS_DIR) / versao;
}

std::string LerArquivo(const std::filesystem::path& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) throw std::runtime_error("não abriu " + caminho.string());
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    return conteudo.str();
}

std::string Repetir(std::string_view texto, std::size_t vezes) {
    std::string saida;
    saida.reserve(texto.size() * vezes);
    for (std::size_t i = 0; i < vezes; ++i) saida += texto;
    return saida;
}

}  // namespace lumo::teste
