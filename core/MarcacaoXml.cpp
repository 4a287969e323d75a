#include "core/MarcacaoXml.h"

#include <algorithm>

#include "core/BuscaDeTrecho.h"
#include "core/Texto.h"

namespace lumo {

namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view kComentario = "<!--", kFimComentario = "-->";
constexpr std::string_view kCData = "<![CDATA[", kFimCData = "]]>";
constexpr std::string_view kInstrucao = "<?", kFimInstrucao = "?>";

bool Branco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Onde começa a declaração "<?xml ...?>" do início do texto; npos sem ela.
std::size_t InicioDaDeclaracao(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && Branco(t[i])) ++i;
    const std::string_view resto = t.substr(i);
    if (!resto.starts_with("<?xml") || resto.size() < 6 || !(Branco(resto[5]) || resto[5] == '?')) return npos;
    return i;
}

// Depois do '>' que fecha a marca começada em `i`. Entre aspas, '>' é valor de atributo;
// entre colchetes (o subconjunto interno de um DOCTYPE), parte de uma declaração.
std::size_t FimDaMarca(std::string_view t, std::size_t i) {
    char aspa = 0;
    int colchetes = 0;
    for (++i; i < t.size(); ++i) {
        const char c = t[i];
        if (aspa) {
            if (c == aspa) aspa = 0;
        } else if (c == '"' || c == '\'') {
            aspa = c;
        } else if (c == '[') {
            ++colchetes;
        } else if (c == ']') {
            --colchetes;
        } else if (c == '>' && colchetes <= 0) {
            return i + 1;
        }
    }
    return npos;
}

std::size_t Depois(std::string_view t, std::string_view fim, std::size_t de) {
    const std::size_t pos = t.find(fim, de);
    return pos == npos ? npos : pos + fim.size();
}

enum class TConstrucao { elemento, comentario, cdata, instrucao, declaracaoDeTipo };

TConstrucao Classificar(std::string_view resto) {
    if (resto.starts_with(kComentario)) return TConstrucao::comentario;
    if (resto.starts_with(kCData)) return TConstrucao::cdata;
    if (resto.starts_with(kInstrucao)) return TConstrucao::instrucao;
    if (resto.starts_with("<!")) return TConstrucao::declaracaoDeTipo;
    return TConstrucao::elemento;
}

// Depois do fim da construção que começa em `i` (um '<'); npos quando não termina.
std::size_t FimDaConstrucao(std::string_view t, std::size_t i, TConstrucao tipo) {
    switch (tipo) {
        case TConstrucao::comentario:
            return Depois(t, kFimComentario, i + kComentario.size());
        case TConstrucao::cdata:
            return Depois(t, kFimCData, i + kCData.size());
        case TConstrucao::instrucao:
            return Depois(t, kFimInstrucao, i + kInstrucao.size());
        default:
            return FimDaMarca(t, i);
    }
}

void Escapar(std::string_view texto, std::string& saida) {
    for (const char c : texto) {
        switch (c) {
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '>':
                saida += "&gt;";
                break;
            default:
                saida += c;
        }
    }
}

}  // namespace

std::string TextoDeLeitura(std::string texto) {
    const std::string_view t = texto;
    const std::size_t declaracao = InicioDaDeclaracao(t);
    const std::size_t buscaInstrucao = declaracao == npos ? 0 : t.find(kFimInstrucao, declaracao);
    const auto tem = [&](std::string_view marca, std::size_t de) { return BuscarTrecho(t, marca, de) != npos; };
    if (!tem("<!", 0) && buscaInstrucao != npos && !tem(kInstrucao, buscaInstrucao)) return texto;

    std::string saida;
    saida.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const std::size_t menor = t.find('<', i);
        if (menor == npos) {
            saida.append(t.substr(i));
            break;
        }
        saida.append(t.substr(i, menor - i));
        const TConstrucao tipo = Classificar(t.substr(menor));
        const std::size_t fim = FimDaConstrucao(t, menor, tipo);
        const std::string_view construcao = t.substr(menor, fim == npos ? npos : fim - menor);
        if (tipo == TConstrucao::elemento || (tipo == TConstrucao::instrucao && menor == declaracao))
            saida.append(construcao);
        else if (tipo == TConstrucao::cdata)
            Escapar(construcao.substr(kCData.size(),
                                      fim == npos ? npos : construcao.size() - kCData.size() - kFimCData.size()),
                    saida);
        if (fim == npos) break;
        i = fim;
    }
    return saida;
}

std::size_t BuscarMarca(std::string_view texto, std::string_view marca, std::size_t inicio) {
    for (std::size_t i = inicio; i < texto.size();) {
        const std::size_t menor = texto.find('<', i);
        if (menor == npos) return npos;
        const std::string_view resto = texto.substr(menor);
        const TConstrucao tipo = Classificar(resto);
        if (tipo == TConstrucao::elemento) {
            if (resto.starts_with(marca)) return menor;
            i = menor + 1;
            continue;
        }
        i = FimDaConstrucao(texto, menor, tipo);
    }
    return npos;
}

std::string_view ElementoBruto(std::string_view texto, std::string_view nome, std::size_t inicio) {
    const std::string abre = "<" + std::string(nome);
    std::size_t pos = inicio;
    while ((pos = BuscarMarca(texto, abre, pos)) != npos) {
        const char depois = pos + abre.size() < texto.size() ? texto[pos + abre.size()] : '\0';
        if (Branco(depois) || depois == '>' || depois == '/') break;
        pos += abre.size();
    }
    if (pos == npos) return {};
    const std::string fecha = "</" + std::string(nome) + ">";
    const std::size_t fim = BuscarMarca(texto, fecha, pos);
    return fim == npos ? std::string_view() : texto.substr(pos, fim + fecha.size() - pos);
}

std::string Declaracao(std::string_view xml) {
    const std::size_t inicio = InicioDaDeclaracao(xml);
    const std::size_t fim = inicio == npos ? npos : xml.find("?>", inicio);
    return fim == npos ? std::string() : std::string(xml.substr(inicio, fim + 2 - inicio));
}

std::string DeclaracaoUtf8(const std::string& xml) {
    const std::string inicio = MaiusculasAscii(xml.substr(0, 50));
    const auto encoding = inicio.find("ENCODING");
    if (encoding == std::string::npos || inicio.find("UTF-8", encoding) == std::string::npos) return {};
    const auto abre = xml.find("<?");
    const auto fecha = xml.find("?>", abre);
    if (abre == std::string::npos || fecha == std::string::npos) return {};
    return xml.substr(abre, fecha + 2 - abre);
}

// No próprio texto: documentos de megabytes não são copiados.
std::string SemDeclaracao(std::string xml) {
    const auto abre = xml.find("<?xml");
    if (abre == std::string::npos) return xml;
    const auto fecha = xml.find("?>", abre);
    if (fecha == std::string::npos) return xml;
    xml.erase(abre, fecha + 2 - abre);
    xml.erase(0, std::min(xml.find_first_not_of("\r\n"), xml.size()));
    return xml;
}

namespace {
constexpr std::string_view kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
}  // namespace

std::string ComDeclaracaoUtf8(std::string xml) {
    if (!DeclaracaoUtf8(xml).empty()) return xml;
    xml = SemDeclaracao(std::move(xml));
    xml.insert(0, kDeclaracaoUtf8);
    return xml;
}

const std::string& ComDeclaracaoUtf8(const std::string& xml, std::string& copia) {
    if (!DeclaracaoUtf8(xml).empty()) return xml;
    copia = ComDeclaracaoUtf8(std::string(xml));
    return copia;
}

}  // namespace lumo
