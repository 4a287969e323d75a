#include "support/Pdf.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "support/Ferramentas.h"

namespace lumo::teste {

namespace {

std::string Aspas(const std::string& texto) {
    return "'" + texto + "'";
}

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

std::vector<TPalavraPdf> PalavrasPdf(const std::string& arquivo) {
    static const std::regex pagina("<page "),
        palavra(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<TPalavraPdf> palavras;
    std::istringstream linhas(SaidaDoComando("pdftotext -nodiag -bbox " + Aspas(arquivo) + " -"));
    int numero = 0;
    std::smatch m;
    for (std::string linha; std::getline(linhas, linha);) {
        if (std::regex_search(linha, pagina)) ++numero;
        if (std::regex_search(linha, m, palavra))
            palavras.push_back({numero, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return palavras;
}

std::vector<std::pair<TPalavraPdf, TPalavraPdf>> PalavrasSobrepostas(const std::string& arquivo) {
    const auto palavras = PalavrasPdf(arquivo);
    std::vector<std::pair<TPalavraPdf, TPalavraPdf>> pares;
    for (std::size_t i = 0; i < palavras.size(); ++i)
        for (std::size_t j = i + 1; j < palavras.size(); ++j)
            if (palavras[i].Cruza(palavras[j])) pares.emplace_back(palavras[i], palavras[j]);
    return pares;
}

std::string MetadadosPdf(const std::string& arquivo) {
    return SaidaDoComando("pdfinfo " + Aspas(arquivo)) + SaidaDoComando("pdfinfo -meta " + Aspas(arquivo));
}

int TracosPdf(const std::string& arquivo) {
    const std::string svg = SaidaDoComando("pdftocairo -svg -f 1 -l 1 " + Aspas(arquivo) + " -");
    int n = 0;
    for (auto p = svg.find("stroke:rgb("); p != std::string::npos; p = svg.find("stroke:rgb(", p + 1)) ++n;
    return n;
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
