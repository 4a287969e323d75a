/*
 * Finds the running executable through the /proc/self/exe link and derives from it the program's
 * folder, its name and the place of its data. The link is read again on each call, and a failed
 * read gives "./" and "mdfe" instead of an error.
 */
#include "core/Pastas.h"

#include <filesystem>

#include "core/Texto.h"

namespace lumo {

namespace {

// Vazio quando o sistema não diz.
std::filesystem::path Executavel() {
    std::error_code erro;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
    return erro ? std::filesystem::path() : exe;
}

}  // namespace

std::string PastaDoPrograma() {
    const auto exe = Executavel();
    return exe.empty() ? std::string("./") : ComBarra(exe.parent_path().string());
}

std::string NomeDoPrograma() {
    const auto exe = Executavel();
    return exe.empty() ? std::string("mdfe") : exe.stem().string();
}

std::string PastaDeDados(const std::string& nome) {
    namespace fs = std::filesystem;
    const fs::path aoLado = fs::path(PastaDoPrograma()) / nome;
    std::error_code erro;
    if (fs::exists(aoLado, erro)) return aoLado.string();
    // Instalado: bin/../share, ou libexec/lumo-mdfe/../../share para o auxiliar.
    for (const char* subida : {"..", "../.."}) {
        // The ".." is resolved in the text of the path: from /usr/bin/, the first pass tests
        // /usr/share/lumo-mdfe/nome.
        const fs::path instalada =
            (fs::path(PastaDoPrograma()) / subida / "share" / "lumo-mdfe" / nome).lexically_normal();
        if (fs::exists(instalada, erro)) return instalada.string();
    }
    return aoLado.string();
}

}  // namespace lumo
