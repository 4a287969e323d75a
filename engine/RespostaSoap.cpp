#include "engine/RespostaSoap.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/Texto.h"

namespace lumo {

namespace {

std::string Minusculas(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return saida;
}

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::optional<std::string> Par(const std::string& texto, const std::string& minusculo, const std::string& nome) {
    const std::string abre = "<" + Minusculas(nome);
    const std::string fecha = "</" + Minusculas(nome) + ">";
    std::size_t pos = 0;
    for (;; pos += abre.size()) {
        pos = minusculo.find(abre, pos);
        if (pos == std::string::npos) return std::nullopt;
        const std::size_t depois = pos + abre.size();
        if (depois < minusculo.size() && (minusculo[depois] == '>' || Branco(minusculo[depois]))) break;
    }
    std::size_t inicio = minusculo.find('>', pos);
    if (inicio == std::string::npos) return std::nullopt;
    ++inicio;
    const std::size_t fim = minusculo.find(fecha, inicio);
    if (fim == std::string::npos) return std::nullopt;
    return texto.substr(inicio, fim - inicio);
}

void Trocar(std::string& texto, std::string_view de, std::string_view para) {
    for (std::size_t pos = 0; (pos = texto.find(de, pos)) != std::string::npos; pos += para.size())
        texto.replace(pos, de.size(), para);
}

constexpr std::pair<std::string_view, std::string_view> kAcentuadas[] = {
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"},
    {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
    {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
    {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},
    {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
    {"&Ccedil;", "Ç"},
};

// "&amp;" por último, para não criar referências novas.
constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
    {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&#45;", "-"}, {"&amp;", "&"},
};

}  // namespace

std::string ExtrairConteudoTag(const std::string& texto, const std::string& nome) {
    const std::string minusculo = Minusculas(texto);
    if (auto achado = Par(texto, minusculo, nome)) return *achado;
    const std::size_t pos = minusculo.find(":" + Minusculas(nome));
    if (pos == std::string::npos) return {};
    const std::size_t menor = minusculo.rfind('<', pos);
    if (menor == std::string::npos) return {};
    const std::string prefixo = texto.substr(menor + 1, pos - menor - 1);
    return Par(texto, minusculo, prefixo + ":" + nome).value_or("");
}

std::string DecodificarEntidades(const std::string& texto) {
    std::string saida = texto;
    for (const auto& [de, para] : kAcentuadas) Trocar(saida, de, para);
    if (ApararVista(saida).starts_with("&lt;"))
        for (const auto& [de, para] : kEscapes) Trocar(saida, de, para);
    return saida;
}

}  // namespace lumo
