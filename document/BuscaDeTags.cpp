#include "document/detalhe/BuscaDeTags.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

#include "core/BuscaDeTrecho.h"

namespace lumo::leitura {

namespace {

constexpr auto npos = std::string_view::npos;

// Tabela: o mapa consulta cada caractere dos nomes do texto inteiro.
constexpr auto kCaracteresDeNome = [] {
    std::array<bool, 256> tabela{};
    for (int c = 0; c < 256; ++c)
        tabela[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                              (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c >= 0x80;
    return tabela;
}();

bool CaractereDeNome(char c) {
    return kCaracteresDeNome[static_cast<unsigned char>(c)];
}

std::uint64_t Oito(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

// O nome sem caixa: os primeiros e os últimos oito bytes com o bit 0x20 ligado (as letras
// nas duas caixas dão o mesmo; outros bytes que se confundam só tornam o filtro menos
// seletivo) e o tamanho. Lê o nome de uma vez, sem uma multiplicação por caractere.
std::uint32_t HashDoNome(std::string_view nome) {
    constexpr std::uint64_t kSemCaixa = 0x2020202020202020ull;
    const std::size_t n = nome.size();
    const std::uint64_t inicio = Oito(nome.data(), std::min<std::size_t>(n, 8)) | kSemCaixa;
    const std::uint64_t fim = n > 8 ? Oito(nome.data() + n - 8, 8) | kSemCaixa : 0;
    const std::uint64_t h = (inicio * 0x9e3779b97f4a7c15ull) ^ (fim * 0xc2b2ae3d27d4eb4full) ^ n;
    return static_cast<std::uint32_t>(h >> 32) ^ static_cast<std::uint32_t>(h);
}

std::uint32_t Chave(bool fechamento, std::uint32_t hashDoNome, char seguinte) {
    std::uint32_t k =
        hashDoNome ^ (fechamento ? 0x5bd1e995u : 0u) ^ (static_cast<unsigned char>(seguinte) * 0x27d4eb2du);
    k ^= k >> 15;
    return k * 0x9e3779b1u;
}

}  // namespace

// "<" ou "</", o nome e um caractere, em partes como o leitor as monta ou num texto só.
std::optional<TTag> TagDaAgulha(const TAgulha& agulha) {
    std::string_view antes = agulha.Antes(), nome = agulha.Nome(), depois = agulha.Depois();
    if (antes.empty() && nome.starts_with('<')) {
        antes = nome.substr(0, nome.starts_with("</") ? 2 : 1);
        nome.remove_prefix(antes.size());
    }
    if (depois.empty() && !nome.empty()) {
        depois = nome.substr(nome.size() - 1);
        nome.remove_suffix(1);
    }
    if ((antes != "<" && antes != "</") || depois.size() != 1 || CaractereDeNome(depois[0]) || nome.empty() ||
        !std::all_of(nome.begin(), nome.end(), CaractereDeNome))
        return std::nullopt;
    return TTag{antes.size() == 2, nome, depois[0]};
}

void TMapaDeTags::TFiltro::Marcar(std::uint32_t chave) {
    bits[(chave >> 22) / 64] |= std::uint64_t{1} << ((chave >> 22) % 64);
    bits[((chave >> 12) & 1023) / 64] |= std::uint64_t{1} << (((chave >> 12) & 1023) % 64);
}

bool TMapaDeTags::TFiltro::Pode(std::uint32_t chave) const {
    return (bits[(chave >> 22) / 64] >> ((chave >> 22) % 64) & 1) &&
           (bits[((chave >> 12) & 1023) / 64] >> (((chave >> 12) & 1023) % 64) & 1);
}

// Uma passada pelas marcas: cada "<" ou "</" seguido de um nome marca, no bloco em que
// começa, o nome com o caractere que vem depois dele.
TMapaDeTags::TMapaDeTags(std::string_view texto) : FTexto(texto), FBlocos((texto.size() + kBloco - 1) / kBloco) {
    for (std::size_t p = texto.find('<'); p != npos; p = texto.find('<', p)) {
        const bool fechamento = p + 1 < texto.size() && texto[p + 1] == '/';
        const std::size_t comeco = p + 1 + (fechamento ? 1 : 0);
        std::size_t i = comeco;
        while (i < texto.size() && CaractereDeNome(texto[i])) ++i;
        if (i > comeco && i < texto.size())
            FBlocos[p / kBloco].Marcar(Chave(fechamento, HashDoNome(texto.substr(comeco, i - comeco)), texto[i]));
        p = std::max(i, p + 1);
    }
}

bool TMapaDeTags::Contem(std::string_view trecho) const {
    const std::less_equal<const char*> antes;
    return antes(FTexto.data(), trecho.data()) && antes(trecho.data() + trecho.size(), FTexto.data() + FTexto.size());
}

std::pair<std::size_t, std::size_t> TMapaDeTags::Candidato(std::string_view trecho, std::size_t inicio,
                                                           const TTag& tag) const {
    const std::uint32_t chave = Chave(tag.fechamento, HashDoNome(tag.nome), tag.seguinte);
    const auto base = static_cast<std::size_t>(trecho.data() - FTexto.data());
    const std::size_t fim = base + trecho.size();
    std::size_t b = (base + inicio) / kBloco;
    while (b * kBloco < fim && !FBlocos[b].Pode(chave)) ++b;
    if (b * kBloco >= fim) return {npos, npos};
    // Blocos candidatos seguidos formam um trecho só, até o tamanho de uma busca direta:
    // juntar todos faria cada busca de uma lista longa percorrer o mapa até o fim.
    std::size_t e = b + 1;
    while (e * kBloco < fim && (e - b) * kBloco < kTextoGrande && FBlocos[e].Pode(chave)) ++e;
    return {std::max(base + inicio, b * kBloco) - base, std::min(e * kBloco, fim) - base};
}

std::optional<TTag> TBusca::TagNoMapa(std::string_view texto, const TAgulha& alvo, std::size_t inicio) const {
    if (!FMapa || inicio >= texto.size() || texto.size() - inicio < kTrechoComMapa || !FMapa->Contem(texto))
        return std::nullopt;
    return TagDaAgulha(alvo);
}

std::size_t TBusca::Procurar(std::string_view texto, const TAgulha& alvo, std::size_t inicio, bool semCaixa) const {
    const auto tag = TagNoMapa(texto, alvo, inicio);
    return tag ? NosCandidatos(texto, alvo, *tag, inicio, semCaixa) : BuscarTrecho(texto, alvo, inicio, semCaixa);
}

// Perto do início, direto: numa lista, o próximo item está a poucos bytes, e consultar o
// mapa custaria mais que achá-lo. Depois, só nos blocos candidatos; o trecho vai até onde
// uma ocorrência que começa nele termina.
std::size_t TBusca::NosCandidatos(std::string_view texto, const TAgulha& alvo, const TTag& tag, std::size_t inicio,
                                  bool semCaixa) const {
    constexpr std::size_t kPerto = 256;
    const std::size_t fimPerto = std::min(texto.size(), inicio + kPerto + alvo.size() - 1);
    if (const auto pos = BuscarTrecho(texto.substr(0, fimPerto), alvo, inicio, semCaixa); pos != npos) return pos;
    inicio += kPerto;
    if (inicio >= texto.size()) return npos;
    for (auto [de, ate] = FMapa->Candidato(texto, inicio, tag); de != npos;
         std::tie(de, ate) = FMapa->Candidato(texto, ate, tag)) {
        const std::size_t limite = std::min(texto.size(), ate + alvo.size() - 1);
        if (const auto pos = BuscarTrecho(texto.substr(0, limite), alvo, de, semCaixa); pos != npos) return pos;
        if (ate >= texto.size()) break;
    }
    return npos;
}

std::pair<std::size_t, char> TBusca::BuscarComSufixo(std::string_view texto, const TAgulha& prefixo, std::size_t inicio,
                                                     char preferido, char alternativo) const {
    if (prefixo.Depois().empty()) {
        const TAgulha comPreferido(prefixo.Antes(), prefixo.Nome(), {&preferido, 1});
        const TAgulha comAlternativo(prefixo.Antes(), prefixo.Nome(), {&alternativo, 1});
        const auto tagPreferida = TagNoMapa(texto, comPreferido, inicio);
        const auto tagAlternativa = tagPreferida ? TagNoMapa(texto, comAlternativo, inicio) : std::nullopt;
        if (tagPreferida && tagAlternativa) {
            if (const auto pos = NosCandidatos(texto, comPreferido, *tagPreferida, inicio, false); pos != npos)
                return {pos, preferido};
            return {NosCandidatos(texto, comAlternativo, *tagAlternativa, inicio, false), alternativo};
        }
    }
    // Sem o mapa, uma passada só, em vez de uma busca completa para cada forma.
    std::size_t alternativa = npos;
    for (auto pos = BuscarTrecho(texto, prefixo, inicio, false); pos != npos;
         pos = BuscarTrecho(texto, prefixo, pos + 1, false)) {
        const std::size_t depois = pos + prefixo.size();
        if (depois >= texto.size()) break;
        if (texto[depois] == preferido) return {pos, preferido};
        if (texto[depois] == alternativo && alternativa == npos) alternativa = pos;
    }
    return {alternativa, alternativo};
}

std::pair<std::size_t, bool> TBusca::PrimeiraTag(std::string_view texto, std::string_view tag,
                                                 std::size_t inicio) const {
    if (texto.size() - std::min(inicio, texto.size()) < kTextoGrande) {
        // O nome seguido de ">", e antes dele "<" ou "</" a partir de `inicio`.
        const TAgulha nome({}, tag, ">");
        for (auto q = BuscarTrecho(texto, nome, inicio + 1, true); q != npos;
             q = BuscarTrecho(texto, nome, q + 1, true)) {
            if (texto[q - 1] == '<') return {q - 1, false};
            if (texto[q - 1] == '/' && q >= inicio + 2 && texto[q - 2] == '<') return {q - 2, true};
        }
        return {npos, false};
    }
    // Texto grande: a abertura, e o fechamento só antes dela.
    const TAgulha abertura("<", tag, ">");
    const TAgulha fechamento("</", tag, ">");
    const std::size_t a = BuscarSemCaixa(texto, abertura, inicio);
    const std::size_t alcance = a == npos ? texto.size() : std::min(texto.size(), a + fechamento.size() - 1);
    const std::size_t f = BuscarSemCaixa(texto.substr(0, alcance), fechamento, inicio);
    return f != npos ? std::pair{f, true} : std::pair{a, false};
}

}  // namespace lumo::leitura
