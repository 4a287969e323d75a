#include "document/detalhe/BuscaDeTags.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "core/Texto.h"

namespace lumo::leitura {

namespace {

constexpr auto npos = std::string_view::npos;

char Maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool CaractereDeNome(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

constexpr std::uint32_t kSementeFnv = 2166136261u;

std::uint32_t Misturar(std::uint32_t h, char c) {
    return (h ^ static_cast<unsigned char>(Maiuscula(c))) * 16777619u;
}

std::uint32_t Chave(bool fechamento, std::uint32_t hashDoNome, char seguinte) {
    std::uint32_t k =
        hashDoNome ^ (fechamento ? 0x5bd1e995u : 0u) ^ (static_cast<unsigned char>(seguinte) * 0x27d4eb2du);
    k ^= k >> 15;
    return k * 0x9e3779b1u;
}

// Sem distinção de caixa, em textos grandes a busca pula pelo último caractere
// (Boyer-Moore-Horspool); nos pequenos, montar a tabela custaria mais.
std::size_t BuscarHorspoolSemCaixa(std::string_view texto, std::string_view alvo, std::size_t inicio) {
    const std::size_t m = alvo.size();
    const auto dobra = Maiuscula;
    std::array<std::size_t, 256> salto;
    salto.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const char c = alvo[i];
        const char outra = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : Maiuscula(c);
        salto[static_cast<unsigned char>(c)] = m - 1 - i;
        salto[static_cast<unsigned char>(outra)] = m - 1 - i;
    }
    const char ultimo = dobra(alvo[m - 1]);
    for (std::size_t pos = inicio; pos + m <= texto.size();) {
        const char c = texto[pos + m - 1];
        if (dobra(c) == ultimo) {
            std::size_t k = 0;
            while (k + 1 < m && dobra(texto[pos + k]) == dobra(alvo[k])) ++k;
            if (k + 1 == m) return pos;
        }
        pos += salto[static_cast<unsigned char>(c)];
    }
    return npos;
}

// Como find, mas confere os dois primeiros caracteres antes de comparar o resto: numa tag
// o "<" se repete a cada poucos bytes, e cada candidato custaria uma chamada a memcmp.
std::size_t BuscarPerto(std::string_view texto, std::string_view alvo, std::size_t inicio) {
    if (alvo.size() < 2) return texto.find(alvo, inicio);
    if (texto.size() < alvo.size() || inicio > texto.size() - alvo.size()) return npos;
    const char* const comeco = texto.data();
    const char* const ultimo = comeco + texto.size() - alvo.size();
    for (const char* p = comeco + inicio; p <= ultimo; ++p) {
        p = static_cast<const char*>(std::memchr(p, alvo[0], static_cast<std::size_t>(ultimo - p) + 1));
        if (!p) return npos;
        if (p[1] == alvo[1] && std::memcmp(p + 2, alvo.data() + 2, alvo.size() - 2) == 0)
            return static_cast<std::size_t>(p - comeco);
    }
    return npos;
}

std::size_t BuscarDireto(std::string_view texto, std::string_view alvo, std::size_t inicio, bool semCaixa) {
    if (alvo.empty()) return inicio <= texto.size() ? inicio : npos;
    if (inicio >= texto.size() || texto.size() - inicio < alvo.size()) return npos;
    if (!semCaixa) {
        // Perto, find resolve; longe ou ausente, o memmem da glibc, que salta por pares de
        // caracteres, é bem mais rápido em XML, onde o "<" do começo da tag aparece a cada
        // poucos bytes.
        constexpr std::size_t kPerto = 512;
        const std::size_t fimPerto = std::min(texto.size(), inicio + kPerto + alvo.size());
        if (const auto pos = BuscarPerto(texto.substr(0, fimPerto), alvo, inicio); pos != npos) return pos;
        if (fimPerto == texto.size()) return npos;
        const std::size_t de = inicio + kPerto;
        const void* achado = memmem(texto.data() + de, texto.size() - de, alvo.data(), alvo.size());
        return achado ? static_cast<std::size_t>(static_cast<const char*>(achado) - texto.data()) : npos;
    }
    if (texto.size() - inicio >= kTextoGrande && alvo.size() > 2) return BuscarHorspoolSemCaixa(texto, alvo, inicio);
    // As tags começam por "<", que não tem caixa: os candidatos vêm de find.
    const char primeira = alvo[0];
    const bool temCaixa = Maiuscula(primeira) != primeira || (primeira >= 'A' && primeira <= 'Z');
    for (std::size_t i = inicio; i + alvo.size() <= texto.size(); ++i) {
        if (!temCaixa) {
            i = texto.find(primeira, i);
            if (i == npos || i + alvo.size() > texto.size()) return npos;
        } else if (Maiuscula(texto[i]) != Maiuscula(primeira)) {
            continue;
        }
        if (IgualSemCaixa(texto.substr(i + 1, alvo.size() - 1), alvo.substr(1))) return i;
    }
    return npos;
}

}  // namespace

TAgulha::TAgulha(std::string_view antes, std::string_view nome, std::string_view depois) {
    const std::size_t tamanho = antes.size() + nome.size() + depois.size();
    char* destino = FEspaco.data();
    if (tamanho > FEspaco.size()) {
        FGrande.resize(tamanho);
        destino = FGrande.data();
    }
    char* p = destino;
    for (const std::string_view parte : {antes, nome, depois}) p = std::copy(parte.begin(), parte.end(), p);
    FVista = std::string_view(destino, tamanho);
}

std::optional<TTag> TagDaAgulha(std::string_view agulha) {
    if (agulha.size() < 3 || agulha[0] != '<') return std::nullopt;
    const bool fechamento = agulha[1] == '/';
    const std::string_view nome = agulha.substr(fechamento ? 2 : 1, agulha.size() - (fechamento ? 3 : 2));
    const char seguinte = agulha.back();
    if (nome.empty() || CaractereDeNome(seguinte) || !std::all_of(nome.begin(), nome.end(), CaractereDeNome))
        return std::nullopt;
    return TTag{fechamento, nome, seguinte};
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
        std::uint32_t h = kSementeFnv;
        while (i < texto.size() && CaractereDeNome(texto[i])) h = Misturar(h, texto[i++]);
        if (i > comeco && i < texto.size()) FBlocos[p / kBloco].Marcar(Chave(fechamento, h, texto[i]));
        p = std::max(i, p + 1);
    }
}

bool TMapaDeTags::Contem(std::string_view trecho) const {
    const std::less_equal<const char*> antes;
    return antes(FTexto.data(), trecho.data()) && antes(trecho.data() + trecho.size(), FTexto.data() + FTexto.size());
}

std::pair<std::size_t, std::size_t> TMapaDeTags::Candidato(std::string_view trecho, std::size_t inicio,
                                                           const TTag& tag) const {
    std::uint32_t h = kSementeFnv;
    for (const char c : tag.nome) h = Misturar(h, c);
    const std::uint32_t chave = Chave(tag.fechamento, h, tag.seguinte);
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

std::optional<TTag> TBusca::TagNoMapa(std::string_view texto, std::string_view alvo, std::size_t inicio) const {
    if (!FMapa || inicio >= texto.size() || texto.size() - inicio < kTrechoComMapa || !FMapa->Contem(texto))
        return std::nullopt;
    return TagDaAgulha(alvo);
}

std::size_t TBusca::Procurar(std::string_view texto, std::string_view alvo, std::size_t inicio, bool semCaixa) const {
    const auto tag = TagNoMapa(texto, alvo, inicio);
    if (!tag) return BuscarDireto(texto, alvo, inicio, semCaixa);
    // Só nos blocos candidatos; o trecho vai até onde uma ocorrência que começa nele termina.
    for (auto [de, ate] = FMapa->Candidato(texto, inicio, *tag); de != npos;
         std::tie(de, ate) = FMapa->Candidato(texto, ate, *tag)) {
        const std::size_t limite = std::min(texto.size(), ate + alvo.size() - 1);
        if (const auto pos = BuscarDireto(texto.substr(0, limite), alvo, de, semCaixa); pos != npos) return pos;
        if (ate >= texto.size()) break;
    }
    return npos;
}

std::pair<std::size_t, char> TBusca::BuscarComSufixo(std::string_view texto, std::string_view prefixo,
                                                     std::size_t inicio, char preferido, char alternativo) const {
    if (FMapa && inicio < texto.size() && texto.size() - inicio >= kTrechoComMapa) {
        const TAgulha comPreferido(prefixo, {&preferido, 1});
        const TAgulha comAlternativo(prefixo, {&alternativo, 1});
        if (TagNoMapa(texto, comPreferido, inicio) && TagNoMapa(texto, comAlternativo, inicio)) {
            if (const auto pos = Buscar(texto, comPreferido, inicio); pos != npos) return {pos, preferido};
            return {Buscar(texto, comAlternativo, inicio), alternativo};
        }
    }
    // Sem o mapa, uma passada só, em vez de uma busca completa para cada forma.
    std::size_t alternativa = npos;
    for (auto pos = BuscarDireto(texto, prefixo, inicio, false); pos != npos;
         pos = BuscarDireto(texto, prefixo, pos + 1, false)) {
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
        const auto confere = [&](std::size_t nome) {
            return nome + tag.size() < texto.size() && texto[nome + tag.size()] == '>' &&
                   IgualSemCaixa(texto.substr(nome, tag.size()), tag);
        };
        for (auto pos = texto.find('<', inicio); pos != npos; pos = texto.find('<', pos + 1)) {
            const bool fechamento = pos + 1 < texto.size() && texto[pos + 1] == '/';
            if (confere(pos + (fechamento ? 2 : 1))) return {pos, fechamento};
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
