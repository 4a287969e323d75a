#include "core/BuscaDeTrecho.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/Texto.h"

namespace lumo {
namespace {

std::size_t BuscaIngenua(std::string_view texto, std::string_view alvo, std::size_t inicio, bool semCaixa) {
    if (inicio > texto.size()) return std::string_view::npos;
    for (std::size_t i = inicio; i + alvo.size() <= texto.size(); ++i) {
        const std::string_view trecho = texto.substr(i, alvo.size());
        if (semCaixa ? IgualSemCaixa(trecho, alvo) : trecho == alvo) return i;
    }
    return std::string_view::npos;
}

// Textos de marcação e letras das duas caixas, com os bytes que "| 0x20" confundiria com
// letras ("@" e "`", "[" e "{") e bytes acima de 0x7F; agulhas tiradas do próprio texto
// (com a caixa trocada às vezes) ou sorteadas, inclusive só de marcação. Os tamanhos passam
// pelas bordas dos blocos de 16 posições.
TEST(BuscaDeTrecho, IgualABuscaIngenuaEmTextosSorteados) {
    static constexpr std::string_view kAlfabeto = "<>/aAbB@`[{ =\"\xC3\xA1";
    std::mt19937 sorteio(20261216);
    const auto letra = [&] { return kAlfabeto[sorteio() % kAlfabeto.size()]; };
    for (int rodada = 0; rodada < 3000; ++rodada) {
        std::string texto(sorteio() % 70, ' ');
        for (char& c : texto) c = letra();
        std::string alvo(1 + sorteio() % 6, ' ');
        if (!texto.empty() && sorteio() % 2) {
            const std::size_t de = sorteio() % texto.size();
            alvo = texto.substr(de, std::min<std::size_t>(alvo.size(), texto.size() - de));
            if (sorteio() % 2)
                for (char& c : alvo) c = static_cast<char>(c ^ (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? 0x20 : 0));
        } else {
            for (char& c : alvo) c = letra();
        }
        // A mesma agulha inteira e em três partes cortadas ao acaso.
        const std::size_t corte1 = sorteio() % (alvo.size() + 1);
        const std::size_t corte2 = corte1 + sorteio() % (alvo.size() - corte1 + 1);
        const std::string_view a = alvo;
        const TAgulha partes(a.substr(0, corte1), a.substr(corte1, corte2 - corte1), a.substr(corte2));
        for (const bool semCaixa : {false, true})
            for (std::size_t inicio = 0; inicio <= texto.size() + 1; ++inicio) {
                const std::size_t esperado = BuscaIngenua(texto, alvo, inicio, semCaixa);
                ASSERT_EQ(BuscarTrecho(texto, alvo, inicio, semCaixa), esperado)
                    << "texto \"" << texto << "\" alvo \"" << alvo << "\" de " << inicio << " semCaixa " << semCaixa;
                ASSERT_EQ(BuscarTrecho(texto, partes, inicio, semCaixa), esperado)
                    << "alvo \"" << alvo << "\" cortado em " << corte1 << " e " << corte2;
            }
    }
}

TEST(BuscaDeTrecho, TagsNumTextoLongo) {
    const std::string nfe = "<infNFe><chNFe>35261212345678000199550010000000011000000017</chNFe></infNFe>";
    std::string texto;
    for (int i = 0; i < 400; ++i) texto += nfe;
    const std::string fim = "<infUnidTransp><tpUnidTransp>1</tpUnidTransp></infUnidTransp>";
    texto += fim;
    const std::size_t pos = texto.size() - fim.size();
    EXPECT_EQ(BuscarTrecho(texto, "</infUnidTransp>"), texto.size() - 16);
    EXPECT_EQ(BuscarTrecho(texto, "<INFUNIDTRANSP>", 0, true), pos);
    EXPECT_EQ(BuscarTrecho(texto, "<INFUNIDTRANSP>"), std::string_view::npos);
    EXPECT_EQ(BuscarTrecho(texto, "</chNFe></infNFe>", 100), 2 * nfe.size() - 17);
    EXPECT_EQ(BuscarTrecho(texto, "<infNFe>", pos), std::string_view::npos);
    EXPECT_EQ(BuscarTrecho(texto, "", texto.size()), texto.size());
}

}  // namespace
}  // namespace lumo
