// mdfe: o motor do MDF-e na linha de comando, para scripts, integração com o ERP e suporte.
// Imprimir e mandar e-mail ficam com o auxiliar mdfe-impressao: os outros verbos começam sem
// carregar a interface gráfica, o MIME e os códigos de barras.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Principal.h"
#include "core/Pastas.h"

namespace {

using namespace lumo::cli;
namespace fs = std::filesystem;

// Ao lado do mdfe (compilação) ou onde a instalação o põe.
fs::path Auxiliar() {
    const fs::path pasta = lumo::PastaDoPrograma();
    const fs::path aoLado = pasta / "mdfe-impressao";
    std::error_code erro;
    if (fs::exists(aoLado, erro)) return aoLado;
    return (pasta / MDFE_AUXILIAR_INSTALADO).lexically_normal();
}

int PassarAoAuxiliar(char** argv) {
    const std::string auxiliar = Auxiliar().string();
    ::execv(auxiliar.c_str(), argv);
    std::cerr << "mdfe: não foi possível executar " << auxiliar << " (" << std::strerror(errno)
              << "); reinstale o pacote lumo-mdfe\n";
    return kErro;
}

}  // namespace

int main(int argc, char** argv) {
    return Principal({argv + 1, argv + argc}, TodosOsVerbos(),
                     [argv](const TVerbo&) { return PassarAoAuxiliar(argv); });
}
