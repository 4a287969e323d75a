#include "core/BuscaDeTrecho.h"

#include <cstring>

#include "core/Texto.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumo {

namespace {

constexpr auto npos = std::string_view::npos;

bool Marcacao(char c) {
    return c == '<' || c == '>' || c == '/';
}

// Um caractere da agulha como teste de um byte: (byte | ou) == valor. Sem caixa, uma letra
// passa nas duas caixas ("A" | 0x20 == "a").
struct TFiltro {
    unsigned char ou = 0, valor = 0;

    TFiltro(char c, bool semCaixa) : valor(static_cast<unsigned char>(c)) {
        const unsigned char minuscula = valor | 0x20;
        if (semCaixa && minuscula >= 'a' && minuscula <= 'z') {
            ou = 0x20;
            valor = minuscula;
        }
    }
    bool Passa(char c) const { return (static_cast<unsigned char>(c) | ou) == valor; }
};

bool Igual(const char* p, std::string_view parte, bool semCaixa) {
    if (parte.empty()) return true;
    return semCaixa ? IgualSemCaixa({p, parte.size()}, parte) : std::memcmp(p, parte.data(), parte.size()) == 0;
}

bool Confere(const char* p, const TAgulha& alvo, bool semCaixa) {
    return Igual(p, alvo.Antes(), semCaixa) && Igual(p + alvo.Antes().size(), alvo.Nome(), semCaixa) &&
           Igual(p + alvo.Antes().size() + alvo.Nome().size(), alvo.Depois(), semCaixa);
}

}  // namespace

std::size_t BuscarTrecho(std::string_view texto, const TAgulha& alvo, std::size_t inicio, bool semCaixa) {
    const std::size_t m = alvo.size();
    if (m == 0) return inicio <= texto.size() ? inicio : npos;
    if (inicio > texto.size() || texto.size() - inicio < m) return npos;
    // O primeiro e o último caractere que não são marcação; sem nenhum, as pontas.
    std::size_t a = 0;
    while (a < m && Marcacao(alvo[a])) ++a;
    std::size_t b = m - 1;
    while (b > a && Marcacao(alvo[b])) --b;
    if (a == m) {
        a = 0;
        b = m - 1;
    }
    const TFiltro fa(alvo[a], semCaixa), fb(alvo[b], semCaixa);

    const char* const s = texto.data();
    const std::size_t ultimo = texto.size() - m;  // último começo possível
    std::size_t i = inicio;
#if defined(__SSE2__)
    const auto repetir = [](unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); };
    const __m128i ouA = repetir(fa.ou), valorA = repetir(fa.valor);
    const __m128i ouB = repetir(fb.ou), valorB = repetir(fb.valor);
    const auto iguais = [](const char* p, __m128i ou, __m128i valor) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_cmpeq_epi8(_mm_or_si128(bytes, ou), valor);
    };
    // Um bloco de 16 começos a partir de `de`, sem os anteriores a `i`.
    const auto bloco = [&](std::size_t de) -> std::size_t {
        auto candidatos = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(iguais(s + de + a, ouA, valorA), iguais(s + de + b, ouB, valorB))));
        candidatos &= ~0u << (i - de);
        for (; candidatos != 0; candidatos &= candidatos - 1) {
            const std::size_t pos = de + static_cast<std::size_t>(__builtin_ctz(candidatos));
            if (Confere(s + pos, alvo, semCaixa)) return pos;
        }
        return npos;
    };
    for (; i <= ultimo && ultimo - i >= 15; i += 16)
        if (const auto pos = bloco(i); pos != npos) return pos;
    // O resto num último bloco que recua sobre os já vistos, quando o texto tem um bloco.
    if (i <= ultimo && ultimo >= 15) return bloco(ultimo - 15);
#endif
    for (; i <= ultimo; ++i)
        if (fa.Passa(s[i + a]) && fb.Passa(s[i + b]) && Confere(s + i, alvo, semCaixa)) return i;
    return npos;
}

}  // namespace lumo
