#include "core/FormaXml.h"

#include <string>

#include "core/Excecoes.h"

namespace lumo {

namespace {

[[noreturn]] void Recusar(const std::string& motivo) {
    throw EDocumentoRecusado("Documento XML recusado: " + motivo + ".");
}

// Posição depois do fim `fim` a partir de `de`; o fim do texto quando não há.
std::size_t Depois(std::string_view xml, std::size_t de, std::string_view fim) {
    const std::size_t achado = xml.find(fim, de);
    return achado == std::string_view::npos ? xml.size() : achado + fim.size();
}

// A declaração de tipo pode trazer um subconjunto interno entre colchetes, com marcas dentro.
std::size_t FimDoDoctype(std::string_view xml, std::size_t de) {
    const std::size_t colchete = xml.find('[', de), maior = xml.find('>', de);
    if (colchete < maior) return Depois(xml, Depois(xml, colchete, "]"), ">");
    return maior == std::string_view::npos ? xml.size() : maior + 1;
}

struct TMarca {
    std::size_t fim;  // depois do ">"
    int atributos;
    bool vazia;  // "<a/>"
};

// Uma marca de abertura a partir do "<": os "=" fora de aspas contam os atributos.
TMarca LerAbertura(std::string_view xml, std::size_t de) {
    int atributos = 0;
    char aspas = 0;
    for (std::size_t i = de + 1; i < xml.size(); ++i) {
        const char c = xml[i];
        if (aspas) {
            if (c == aspas) aspas = 0;
        } else if (c == '"' || c == '\'') {
            aspas = c;
        } else if (c == '=') {
            ++atributos;
        } else if (c == '>') {
            return {i + 1, atributos, xml[i - 1] == '/'};
        }
    }
    return {xml.size(), atributos, false};
}

}  // namespace

void ExigirFormaRazoavel(std::string_view xml, const TLimitesXml& limites) {
    if (xml.size() > limites.Tamanho)
        Recusar("tem " + std::to_string(xml.size() / (1024 * 1024)) + " MiB (o máximo é " +
                std::to_string(limites.Tamanho / (1024 * 1024)) + " MiB)");
    int profundidade = 0;
    for (std::size_t i = xml.find('<'); i < xml.size(); i = xml.find('<', i)) {
        const std::string_view resto = xml.substr(i);
        if (resto.starts_with("<!--")) {
            i = Depois(xml, i + 4, "-->");
        } else if (resto.starts_with("<![CDATA[")) {
            i = Depois(xml, i + 9, "]]>");
        } else if (resto.starts_with("<?")) {
            i = Depois(xml, i + 2, "?>");
        } else if (resto.starts_with("<!")) {
            i = FimDoDoctype(xml, i + 2);
        } else if (resto.starts_with("</")) {
            --profundidade;
            i = Depois(xml, i + 2, ">");
        } else {
            const TMarca marca = LerAbertura(xml, i);
            if (marca.atributos > limites.Atributos)
                Recusar("um elemento tem " + std::to_string(marca.atributos) + " atributos (o máximo é " +
                        std::to_string(limites.Atributos) + ")");
            if (!marca.vazia && ++profundidade > limites.Profundidade)
                Recusar("elementos aninhados em mais de " + std::to_string(limites.Profundidade) + " níveis");
            i = marca.fim;
        }
    }
}

}  // namespace lumo
