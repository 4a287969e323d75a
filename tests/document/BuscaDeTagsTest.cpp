#include "document/detalhe/BuscaDeTags.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lumo::leitura {
namespace {

constexpr std::size_t kBloco = TMapaDeTags::kBloco;

// Texto de marcas variadas (nomes em várias caixas, prefixos, atributos, fechamentos com
// ":", "<" soltos), com um nome raro que começa pouco antes do fim de um bloco e termina
// no seguinte.
std::string TextoVariado() {
    const std::vector<std::string> nomes = {"infNFe", "INFNFE", "chNFe", "tot", "seg", "infMunDescarga", "x"};
    const std::vector<std::string> formas = {"<N>",  "<N a=\"1\">", "<ns:N>", "</N>", "</N:x>", "</ns:N>",
                                             "<N/>", "< N>",        "a&lt;b", "<<N>", "</N >",  "<N\t>"};
    std::mt19937 sorteio(2026);
    std::string texto;
    bool comRaro = false;
    while (texto.size() < 6 * kBloco) {
        std::string forma = formas[sorteio() % formas.size()];
        const std::string& nome = nomes[sorteio() % nomes.size()];
        if (const auto n = forma.find('N'); n != std::string::npos) forma.replace(n, 1, nome);
        texto += forma;
        if (!comRaro && texto.size() > 4 * kBloco - 40) {
            comRaro = true;
            texto.resize(4 * kBloco - 3);
            texto += "<raro></raro>";
        }
    }
    return texto;
}

std::vector<std::string> Agulhas() {
    std::vector<std::string> agulhas;
    for (const std::string nome :
         {"infNFe", "infnfe", "chNFe", "tot", "infMunDescarga", "raro", "RARO", "ausente", "ns"})
        for (const std::string forma : {"<N>", "<N ", "<N:", "</N>", "</N:", "<N\t"}) {
            std::string agulha = forma;
            agulha.replace(agulha.find('N'), 1, nome);
            agulhas.push_back(agulha);
        }
    // Fora do mapa: prefixos, nomes com ":" e o que não é tag.
    for (const std::string outra : {"<ns:infNFe>", "</infNF", "a=\"1\"", "<", "&lt;b"}) agulhas.push_back(outra);
    return agulhas;
}

std::vector<std::size_t> Inicios(std::size_t tamanho) {
    std::vector<std::size_t> inicios = {0, 1, 777};
    for (std::size_t b = kBloco; b < tamanho; b += kBloco)
        for (const std::size_t d : {b - 20, b - 1, b, b + 1, b + 300}) inicios.push_back(d);
    return inicios;
}

// Com o mapa, cada busca dá o mesmo que a busca direta: no texto inteiro, num trecho
// que começa e termina no meio de blocos, e num trecho pequeno demais para o mapa.
TEST(BuscaDeTags, ComOMapaDaOMesmoQueABuscaDireta) {
    const std::string texto = TextoVariado();
    const TMapaDeTags mapa(texto);
    const TBusca comMapa(&mapa);
    const TBusca direta;
    const std::string_view inteiro = texto;
    int achados = 0;
    for (const std::string_view trecho : {inteiro, inteiro.substr(1000, texto.size() - 3000), inteiro.substr(5, 9000),
                                          inteiro.substr(kBloco - 1000, 3000)}) {
        ASSERT_TRUE(mapa.Contem(trecho));
        for (const std::string& agulha : Agulhas())
            for (const std::size_t inicio : Inicios(trecho.size())) {
                const auto esperado = direta.Buscar(trecho, agulha, inicio);
                EXPECT_EQ(comMapa.Buscar(trecho, agulha, inicio), esperado) << agulha << " de " << inicio;
                EXPECT_EQ(comMapa.BuscarSemCaixa(trecho, agulha, inicio), direta.BuscarSemCaixa(trecho, agulha, inicio))
                    << agulha << " de " << inicio;
                achados += esperado != std::string_view::npos;
            }
        for (const std::string prefixo : {"</infNFe", "</raro", "<tot", "</ausente", "a"})
            for (const std::size_t inicio : Inicios(trecho.size())) {
                EXPECT_EQ(comMapa.BuscarComSufixo(trecho, prefixo, inicio, '>', ':'),
                          direta.BuscarComSufixo(trecho, prefixo, inicio, '>', ':'))
                    << prefixo << " de " << inicio;
                EXPECT_EQ(comMapa.BuscarComSufixo(trecho, prefixo, inicio, ' ', '>'),
                          direta.BuscarComSufixo(trecho, prefixo, inicio, ' ', '>'))
                    << prefixo << " de " << inicio;
            }
        for (const std::string nome : {"infNFe", "CHNFE", "raro", "ausente", "ns:tot"})
            for (const std::size_t inicio : Inicios(trecho.size()))
                EXPECT_EQ(comMapa.PrimeiraTag(trecho, nome, inicio), direta.PrimeiraTag(trecho, nome, inicio))
                    << nome << " de " << inicio;
    }
    EXPECT_GT(achados, 1000);  // o texto tem de que achar
    EXPECT_EQ(comMapa.Buscar(texto, "<raro>"), 4 * kBloco - 3);
}

TEST(BuscaDeTags, SoAsTagsDeNomeSimplesUsamOMapa) {
    EXPECT_TRUE(TagDaAgulha("</infNFe>"));
    EXPECT_TRUE(TagDaAgulha("<infNFe "));
    EXPECT_EQ(TagDaAgulha("</infNFe:")->seguinte, ':');
    EXPECT_FALSE(TagDaAgulha("</infNFe"));  // prefixo: "</infNFeTransp" também casaria
    EXPECT_FALSE(TagDaAgulha("<ns:infNFe>"));
    EXPECT_FALSE(TagDaAgulha("<>"));
    EXPECT_FALSE(TagDaAgulha("infNFe>"));
}

// Um texto que não é o mapeado nunca usa o mapa.
TEST(BuscaDeTags, TextoForaDoMapaNaoEhContido) {
    const std::string texto = TextoVariado();
    const std::string copia = texto;
    const TMapaDeTags mapa(texto);
    EXPECT_FALSE(mapa.Contem(copia));
    EXPECT_EQ(TBusca(&mapa).Buscar(copia, "<raro>"), 4 * kBloco - 3);
}

}  // namespace
}  // namespace lumo::leitura
