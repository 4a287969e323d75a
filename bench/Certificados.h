#pragma once

// Os certificados de teste gerados uma vez por execução de um benchmark, numa pasta
// temporária que o próprio benchmark apaga no fim.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace lumo::bench {

inline const std::filesystem::path& PastaDosCertificados() {
    static const std::filesystem::path pasta = [] {
        auto p = std::filesystem::temp_directory_path() / ("mdfe-bench-certificados-" + std::to_string(::getpid()));
        const std::string comando = "bash " MDFE_SCRIPT_CERTIFICADOS " " + p.string() + " >/dev/null 2>&1";
        if (std::system(comando.c_str()) != 0) std::abort();
        return p;
    }();
    return pasta;
}

}  // namespace lumo::bench
