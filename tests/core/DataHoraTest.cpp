#include "core/DataHora.h"

#include <gtest/gtest.h>

#include "core/Excecoes.h"

namespace lumo {
namespace {

TEST(DataHora, PadraoEhADataZeroSemData) {
    const TDataHora zero;
    EXPECT_TRUE(zero.DataVazia());
    EXPECT_TRUE(zero.Vazia());
    const auto p = zero.Decodificar();
    EXPECT_EQ(p.ano, 1899);
    EXPECT_EQ(p.mes, 12);
    EXPECT_EQ(p.dia, 30);
    EXPECT_EQ(zero, TDataHora::Criar(1899, 12, 30));
}

TEST(DataHora, HoraNaDataZeroContinuaSemData) {
    const TDataHora h = TDataHora::Criar(1899, 12, 30, 10, 20);
    EXPECT_TRUE(h.DataVazia());
    EXPECT_FALSE(h.Vazia());
}

TEST(DataHora, ComponentesIdaEVolta) {
    struct Caso {
        int ano, mes, dia, hora, minuto, segundo, ms;
    };
    for (const Caso c :
         {Caso{2024, 2, 29, 23, 59, 59, 999}, Caso{2000, 3, 1, 0, 0, 0, 0}, Caso{1899, 12, 29, 12, 0, 0, 0},
          Caso{1, 1, 1, 0, 0, 0, 0}, Caso{9999, 12, 31, 23, 59, 59, 999}, Caso{2019, 10, 20, 0, 0, 0, 1}}) {
        SCOPED_TRACE(c.ano);
        const auto p = TDataHora::Criar(c.ano, c.mes, c.dia, c.hora, c.minuto, c.segundo, c.ms).Decodificar();
        EXPECT_EQ((std::array{p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo, p.milissegundo}),
                  (std::array{c.ano, c.mes, c.dia, c.hora, c.minuto, c.segundo, c.ms}));
    }
}

TEST(DataHora, DataImpossivelEhRecusada) {
    struct Caso {
        int ano, mes, dia, hora, minuto;
    };
    for (const Caso c :
         {Caso{2023, 2, 29, 0, 0}, Caso{2024, 13, 1, 0, 0}, Caso{2024, 4, 31, 0, 0}, Caso{2024, 1, 0, 0, 0},
          Caso{2024, 1, 1, 24, 0}, Caso{2024, 1, 1, 0, 60}, Caso{1900, 2, 29, 0, 0}}) {
        EXPECT_FALSE(TDataHora::TentarCriar(c.ano, c.mes, c.dia, c.hora, c.minuto));
        EXPECT_THROW(TDataHora::Criar(c.ano, c.mes, c.dia, c.hora, c.minuto), ELumoConversaoException);
    }
}

TEST(DataHora, DiaDaSemanaEAritmetica) {
    EXPECT_EQ(TDataHora().DiaDaSemana(), 6);                     // sábado
    EXPECT_EQ(TDataHora::Criar(2024, 3, 17).DiaDaSemana(), 0);   // domingo
    EXPECT_EQ(TDataHora::Criar(1899, 12, 24).DiaDaSemana(), 0);  // antes da data zero
    EXPECT_EQ(TDataHora::Criar(2024, 2, 28).SomarDias(2), TDataHora::Criar(2024, 3, 1));
    EXPECT_EQ(TDataHora::Criar(2024, 3, 1, 0, 0, 0, 5).SomarMilissegundos(-10),
              TDataHora::Criar(2024, 2, 29, 23, 59, 59, 995));
    EXPECT_EQ(TDataHora::Criar(1899, 12, 29, 18, 0).SomenteData(), TDataHora::Criar(1899, 12, 29));
    EXPECT_LT(TDataHora::Criar(2024, 1, 1), TDataHora::Criar(2024, 1, 1, 0, 0, 0, 1));
}

TEST(DataHora, AgoraEstaPertoDoRelogio) {
    const auto agora = TDataHora::Agora();
    EXPECT_FALSE(agora.DataVazia());
    EXPECT_GE(agora.Ano(), 2024);
}

TEST(DataHora, FormatarPorModelo) {
    const TDataHora d = TDataHora::Criar(2026, 3, 7, 9, 5, 4);
    EXPECT_EQ(d.Formatar("yyyymmddhhnnss"), "20260307090504");
    EXPECT_EQ(d.Formatar("dd/mm/yyyy hh:nn:ss"), "07/03/2026 09:05:04");
}

}  // namespace
}  // namespace lumo
