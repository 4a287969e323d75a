#include "core/Ini.h"

#include <gtest/gtest.h>

#include <string>

namespace lumo {
namespace {

// Seções e chaves sem caixa, guardadas como escritas da primeira vez; comentários, linhas
// sem "=" e chaves antes de qualquer seção ficam de fora; a segunda escrita de uma chave
// troca o valor e uma seção repetida junta as chaves.
TEST(Ini, LeituraSemCaixaEOrdemDeEntrada) {
    const TIniTexto ini(
        "solta=1\n"
        "[Ide]\r\n"
        "; comentario\n"
        "# outro\n"
        "cUF = 41 \n"
        "sem igual\n"
        "[infCTe001]\n"
        "chCTe=A\n"
        "[IDE]\n"
        "CUF=35\n"
        "tpAmb=2\n");
    EXPECT_EQ(ini.LerTexto("ide", "cuf"), "35");
    EXPECT_EQ(ini.LerInteiro("IDE", "TPAMB"), 2);
    EXPECT_FALSE(ini.ChaveExiste("ide", "solta"));
    EXPECT_EQ(ini.Chaves("ide"), (std::vector<std::string>{"cUF", "tpAmb"}));
    EXPECT_EQ(ini.Texto(), "[Ide]\ncUF=35\ntpAmb=2\n\n[infCTe001]\nchCTe=A\n\n");
}

// Os nomes que terminam em dígitos (os itens dos grupos repetidos) se acham pelo nome
// inteiro, sem caixa; outro item, outro grupo com o mesmo número e um nome só de dígitos.
TEST(Ini, SecoesNumeradasEPosicoes) {
    const TIniTexto ini("[infCTe001]\na=1\n[infCTe002]\na=2\n[123]\na=3\n");
    struct Caso {
        const char* secao;
        bool existe;
    };
    for (const Caso& c : {Caso{"INFCTE001", true}, Caso{"infcte002", true}, Caso{"infCTe003", false},
                          Caso{"infNFe001", false}, Caso{"infCTe", false}, Caso{"123", true}, Caso{"12", false}})
        EXPECT_EQ(ini.SecaoExiste(c.secao), c.existe) << c.secao;

    const std::size_t segunda = ini.PosicaoDaSecao("INFCTE002");
    EXPECT_EQ(ini.NomeDaSecao(segunda), "infCTe002");
    EXPECT_EQ(*ini.Valor(segunda, "A"), "2");
    EXPECT_EQ(ini.PosicaoDaSecao("infCTe003"), std::string::npos);
    EXPECT_EQ(ini.Valor(std::string::npos, "a"), nullptr);
    EXPECT_EQ(ini.NomeDaSecao(99), "");
}

// Uma seção de muitas chaves passa a ter índice: as buscas e as trocas seguem sem caixa.
TEST(Ini, SecaoGrandeComIndice) {
    TIniTexto ini;
    for (int i = 0; i < 40; ++i) ini.EscreverInteiro("Grande", "Chave" + std::to_string(i), i);
    ini.EscreverTexto("GRANDE", "CHAVE7", "sete");
    EXPECT_EQ(ini.LerTexto("grande", "chave7"), "sete");
    EXPECT_EQ(ini.LerInteiro("grande", "chave39"), 39);
    EXPECT_FALSE(ini.ChaveExiste("grande", "chave40"));
    EXPECT_EQ(ini.Chaves("grande").size(), 40u);
}

TEST(Ini, ConversoesDeValor) {
    EXPECT_EQ(DecimalDoIni("1,5"), 1.5);
    EXPECT_EQ(DecimalDoIni("-2.25"), -2.25);
    EXPECT_FALSE(DecimalDoIni("1,5x"));
    EXPECT_FALSE(DecimalDoIni(""));
    EXPECT_EQ(DataHoraDoIni("15/01/2025 10:20:30"), TDataHora::Criar(2025, 1, 15, 10, 20, 30));
    EXPECT_EQ(DataHoraDoIni("2025-01-15T10:20"), TDataHora::Criar(2025, 1, 15, 10, 20, 0));
    EXPECT_EQ(DataHoraDoIni("2025-01-15"), TDataHora::Criar(2025, 1, 15));
    EXPECT_FALSE(DataHoraDoIni("31/02/2025"));
    EXPECT_FALSE(DataHoraDoIni("15/01/25"));
}

}  // namespace
}  // namespace lumo
