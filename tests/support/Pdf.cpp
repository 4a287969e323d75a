#include "support/Pdf.h"

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "support/Ferramentas.h"

namespace lumo::teste {

namespace {

std::string Aspas(const std::string& texto) { return "'" + texto + "'"; }

}  // namespace

bool TemFerramentasPdf() {
    return std::system("{ command -v pdftotext && command -v pdftoppm && command -v zbarimg; } >/dev/null 2>&1") == 0;
}

std::string TextoPdf(const std::string& arquivo, int pagina) {
    const std::string paginas = pagina > 0 ? " -f " + std::to_string(pagina) + " -l " + std::to_string(pagina) : "";
    return SaidaDoComando("pdftotext -raw" + paginas + " " + Aspas(arquivo) + " -");
}

std::string LeiautePdf(const std::string& arquivo) {
    return SaidaDoComando("pdftotext -layout " + Aspas(arquivo) + " -");
}

std::string Compactado(const std::string& texto) {
    std::istringstream palavras(texto);
    std::string saida, palavra;
    while (palavras >> palavra) saida += (saida.empty() ? "" : " ") + palavra;
    return saida;
}

int PaginasPdf(const std::string& arquivo) {
    const auto info = SaidaDoComando("pdfinfo " + Aspas(arquivo));
    const auto p = info.find("Pages:");
    return p == std::string::npos ? 0 : std::stoi(info.substr(p + 6));
}

std::string MetadadosPdf(const std::string& arquivo) {
    return SaidaDoComando("pdfinfo " + Aspas(arquivo)) + SaidaDoComando("pdfinfo -meta " + Aspas(arquivo));
}

int ImagensPdf(const std::string& arquivo) {
    std::istringstream linhas(SaidaDoComando("pdfimages -list " + Aspas(arquivo)));
    int n = 0;
    for (std::string linha; std::getline(linhas, linha);) ++n;
    return n - 2;  // duas linhas de cabeçalho
}

std::vector<std::string> CodigosPdf(const std::string& arquivo) {
    const auto imagem = std::filesystem::temp_directory_path() / ("mdfe-codigos-" + std::to_string(::getpid()));
    SaidaDoComando("pdftoppm -r 300 -f 1 -l 1 -singlefile -png " + Aspas(arquivo) + " " + Aspas(imagem.string()));
    const std::string png = imagem.string() + ".png";
    std::istringstream linhas(SaidaDoComando("zbarimg -q " + Aspas(png)));
    std::filesystem::remove(png);
    std::vector<std::string> codigos;
    for (std::string linha; std::getline(linhas, linha);) codigos.push_back(linha);
    return codigos;
}

}  // namespace lumo::teste
