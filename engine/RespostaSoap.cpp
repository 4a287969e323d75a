#include "engine/RespostaSoap.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/Texto.h"

namespace lumo {

namespace {

bool Branco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<std::string> Par(const std::string& texto, const std::string& maiusculo, const std::string& nome) {
    const std::string abre = "<" + MaiusculasAscii(nome);
    const std::string fecha = "</" + MaiusculasAscii(nome) + ">";
    std::size_t pos = 0;
    for (;; pos += abre.size()) {
        pos = maiusculo.find(abre, pos);
        if (pos == std::string::npos) return std::nullopt;
        const std::size_t depois = pos + abre.size();
        if (depois < maiusculo.size() && (maiusculo[depois] == '>' || Branco(maiusculo[depois]))) break;
    }
    std::size_t inicio = maiusculo.find('>', pos);
    if (inicio == std::string::npos) return std::nullopt;
    ++inicio;
    const std::size_t fim = maiusculo.find(fecha, inicio);
    if (fim == std::string::npos) return std::nullopt;
    return texto.substr(inicio, fim - inicio);
}

void Trocar(std::string& texto, std::string_view de, std::string_view para) {
    for (std::size_t pos = 0; (pos = texto.find(de, pos)) != std::string::npos; pos += para.size())
        texto.replace(pos, de.size(), para);
}

constexpr std::pair<std::string_view, std::string_view> kAcentuadas[] = {
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"}, {"&Atilde;", "Ã"},
    {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"}, {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},
    {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"}, {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"},
    {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},  {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},
    {"&ccedil;", "ç"}, {"&Ccedil;", "Ç"},
};

// "&amp;" por último, para não criar referências novas.
constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
    {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&#45;", "-"}, {"&amp;", "&"},
};

}  // namespace

std::string ExtrairConteudoTag(const std::string& texto, const std::string& nome) {
    const std::string maiusculo = MaiusculasAscii(texto);
    if (auto achado = Par(texto, maiusculo, nome)) return *achado;
    const std::size_t pos = maiusculo.find(":" + MaiusculasAscii(nome));
    if (pos == std::string::npos) return {};
    const std::size_t menor = maiusculo.rfind('<', pos);
    if (menor == std::string::npos) return {};
    const std::string prefixo = texto.substr(menor + 1, pos - menor - 1);
    return Par(texto, maiusculo, prefixo + ":" + nome).value_or("");
}

std::string DecodificarEntidades(const std::string& texto) {
    std::string saida = texto;
    for (const auto& [de, para] : kAcentuadas) Trocar(saida, de, para);
    if (ApararVista(saida).starts_with("&lt;"))
        for (const auto& [de, para] : kEscapes) Trocar(saida, de, para);
    return saida;
}

}  // namespace lumo
