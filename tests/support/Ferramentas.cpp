#include "support/Ferramentas.h"

#include <atomic>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace lumo::teste {

namespace {
std::atomic<int> contador{0};
}  // namespace

ArquivoTemporario::ArquivoTemporario(const std::string& conteudo, const std::string& nome)
    : FCaminho(std::filesystem::temp_directory_path() /
               ("mdfe-" + std::to_string(::getpid()) + "-" + std::to_string(++contador) + "-" + nome)) {
    std::ofstream(FCaminho, std::ios::binary) << conteudo;
}

ArquivoTemporario::~ArquivoTemporario() { std::filesystem::remove(FCaminho); }

bool TemXmlsec1() { return std::system("command -v xmlsec1 >/dev/null") == 0; }

bool FerramentaVerifica(const std::string& xml, const std::string& infElement, const std::filesystem::path& ca) {
    ArquivoTemporario arquivo(xml);
    const std::string comando = "xmlsec1 --verify --id-attr:Id " + infElement +
                                " --enabled-reference-uris same-doc --trusted-pem " + ca.string() + " " +
                                arquivo.Caminho() + " >/dev/null 2>&1";
    return std::system(comando.c_str()) == 0;
}

}  // namespace lumo::teste
