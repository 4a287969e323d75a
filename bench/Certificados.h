#pragma once

// Os certificados de teste gerados uma vez por execução de um benchmark, numa pasta
// temporária que o próprio benchmark apaga no fim.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace lumo::bench {

class TPastaDosCertificados {
  public:
    TPastaDosCertificados()
        : Caminho(std::filesystem::temp_directory_path() / ("mdfe-bench-certificados-" + std::to_string(::getpid()))) {
        const std::string comando = "bash " MDFE_SCRIPT_CERTIFICADOS " " + Caminho.string() + " >/dev/null 2>&1";
        if (std::system(comando.c_str()) != 0) std::abort();
    }
    ~TPastaDosCertificados() {
        std::error_code erro;
        std::filesystem::remove_all(Caminho, erro);
    }
    TPastaDosCertificados(const TPastaDosCertificados&) = delete;
    TPastaDosCertificados& operator=(const TPastaDosCertificados&) = delete;

    const std::filesystem::path Caminho;
};

inline const std::filesystem::path& PastaDosCertificados() {
    static const TPastaDosCertificados pasta;
    return pasta.Caminho;
}

}  // namespace lumo::bench
