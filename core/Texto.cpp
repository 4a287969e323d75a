/*
 * Converts between UTF-8 and Windows-1252 and offers small text operations: digits, padding,
 * trimming, caseless comparison and extraction between marks. Both conversions return pure ASCII
 * unchanged; otherwise they go through code points, with the kFaixa80 table serving both
 * directions. Case handling touches only ASCII letters, so accented bytes must match exactly. A
 * failed extraction gives an empty string, the same result as empty content.
 */
#include "core/Texto.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/BuscaDeTrecho.h"

namespace lumo {

namespace {

// Pontos de código dos bytes 0x80-0x9F do Windows-1252.
constexpr std::array<char32_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char kSubstituto = '?';

// Transliteração de 0xC0-0xFF do Windows-1252 (À ... ÿ).
constexpr std::string_view kSemAcento = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";

// Outside 0x80-0x9F, byte and code point have the same number. The rest is found by its place in
// the table: 0x20AC is at index 0 and gives 0x80. A code point absent from it, such as 0x80
// itself, gives -1.
int ByteWin1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    const auto it = std::find(kFaixa80.begin(), kFaixa80.end(), cp);
    return it == kFaixa80.end() ? -1 : 0x80 + static_cast<int>(it - kFaixa80.begin());
}

// Three bytes are enough because the only caller passes bytes or values from kFaixa80, the largest
// being 0x2122. For 0xE9 the second branch writes C3 A9.
void AnexarUtf8(std::string& saida, char32_t cp) {
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Lê um ponto de código a partir de `i` e avança; devolve -1 para sequência inválida
// (avançando um byte, para que o resto do texto ainda seja lido).
std::int32_t ProximoCodigo(std::string_view s, std::size_t& i) {
    // The caller guarantees that `i` is inside the text. For E2 82 AC, cp goes from 2 to 0x82 and
    // then to 0x20AC.
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extras;
    std::int32_t cp;
    std::int32_t minimo;
    if ((b0 & 0xE0) == 0xC0) {
        extras = 1, cp = b0 & 0x1F, minimo = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extras = 2, cp = b0 & 0x0F, minimo = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extras = 3, cp = b0 & 0x07, minimo = 0x10000;
    } else {
        return -1;
    }
    const std::size_t inicio = i;
    for (int k = 0; k < extras; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Going back to just after the first byte keeps what follows: C3 followed by "A" gives
            // an invalid code and then "A".
            i = inicio;
            return -1;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Rejects overlong forms, values above Unicode and surrogates. Here `i` stays after the whole
    // sequence, so C0 80 yields a single '?'.
    if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

bool MesmaLetraAscii(char x, char y) {
    return MaiusculaAscii(x) == MaiusculaAscii(y);
}

bool SoAscii(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string Utf8ParaWin1252(std::string_view utf8) {
    if (SoAscii(utf8)) return std::string(utf8);
    std::string saida;
    saida.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::int32_t cp = ProximoCodigo(utf8, i);
        const int b = cp < 0 ? -1 : ByteWin1252(static_cast<char32_t>(cp));
        saida += b < 0 ? kSubstituto : static_cast<char>(b);
    }
    return saida;
}

std::string Win1252ParaUtf8(std::string_view bytes) {
    if (SoAscii(bytes)) return std::string(bytes);
    std::string saida;
    saida.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0xA0 up already equal their code points; only 0x80-0x9F need the table.
        AnexarUtf8(saida, (b >= 0x80 && b < 0xA0) ? kFaixa80[b - 0x80] : b);
    }
    return saida;
}

char SemAcentoWin1252(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    // One byte always gives one byte, so the text keeps its length: 0xE9 reads index 41, 'e'.
    return b >= 0xC0 ? kSemAcento[b - 0xC0] : byte;
}

std::string SomenteNumeros(std::string_view texto) {
    // Allocates the full size once and cuts the excess at the end: "12.345-6" ends with n = 6.
    std::string saida(texto.size(), '\0');
    std::size_t n = 0;
    for (const char c : texto)
        if (c >= '0' && c <= '9') saida[n++] = c;
    saida.resize(n);
    return saida;
}

bool SaoDigitos(std::string_view texto) {
    unsigned fora = 0;
    // As an unsigned byte, a character below '0' wraps to a large number ('/' gives 255), so one
    // comparison covers both ends of the range.
    for (const char c : texto) fora |= static_cast<unsigned char>(c - '0') > 9 ? 1u : 0u;
    return !texto.empty() && fora == 0;
}

std::string PreencherEsquerda(std::string_view texto, std::size_t tamanho, char preenchimento) {
    std::string saida;
    // The sizes are unsigned; without this test a longer text would make the subtraction wrap.
    if (texto.size() < tamanho) saida.assign(tamanho - texto.size(), preenchimento);
    saida += texto;
    return saida;
}

std::string_view ApararVista(std::string_view texto) {
    // Without the unsigned conversion, UTF-8 bytes from 0x80 up could be negative and be trimmed
    // as blanks.
    const auto branco = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!texto.empty() && branco(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back())) texto.remove_suffix(1);
    return texto;
}

std::string Aparar(std::string_view texto) {
    return std::string(ApararVista(texto));
}

std::size_t TamanhoTexto(std::string_view utf8) {
    // Counts the bytes that are not continuations (10xxxxxx), so "é", with two bytes, counts as
    // one. The text is not validated.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string MaiusculasAscii(std::string_view texto) {
    std::string saida(texto);
    std::transform(saida.begin(), saida.end(), saida.begin(), MaiusculaAscii);
    return saida;
}

bool IgualSemCaixa(std::string_view a, std::string_view b) {
    // The sizes come first because std::equal reads from `b` as many characters as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), MesmaLetraAscii);
}

bool ContemSemCaixa(std::string_view texto, std::string_view trecho) {
    return BuscarTrecho(texto, trecho, 0, true) != std::string_view::npos;
}

std::string TextoEntre(std::string_view texto, std::string_view abre, std::string_view fecha) {
    const auto inicio = texto.find(abre);
    if (inicio == std::string_view::npos) return {};
    // Searching after the opening mark lets both marks be equal: "|a|" with "|" and "|" gives "a".
    const auto fim = texto.find(fecha, inicio + abre.size());
    if (fim == std::string_view::npos) return {};
    return std::string(texto.substr(inicio + abre.size(), fim - inicio - abre.size()));
}

std::string ConteudoDoElemento(std::string_view xml, std::string_view nome) {
    const std::string abre = "<" + std::string(nome), fecha = "</" + std::string(nome) + ">";
    const auto inicio = xml.find(abre);
    if (inicio == std::string_view::npos) return {};
    // The content starts after the '>' that ends the opening tag, which skips attributes: in <a
    // b="1">x</a>, corpo is 8 and fim is 10, leaving "x".
    const auto corpo = xml.find('>', inicio);
    const auto fim = xml.find(fecha, inicio);
    // With fim before corpo, the length computed below would wrap around.
    if (corpo == std::string_view::npos || fim == std::string_view::npos || fim < corpo) return {};
    return std::string(xml.substr(corpo + 1, fim - corpo - 1));
}

std::string ComBarra(std::string_view caminho) {
    std::string resultado = Aparar(caminho);
    // An empty path must not become "/", which would be the root folder.
    if (!resultado.empty() && resultado.back() != '/') resultado += '/';
    return resultado;
}

}  // namespace lumo
