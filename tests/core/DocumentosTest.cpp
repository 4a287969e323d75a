#include "core/Documentos.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

TEST(Documentos, CPF) {
    for (const char* valido : {"52998224725", "529.982.247-25", "000.000.001-91"})
        EXPECT_TRUE(ValidarCPF(valido)) << valido;
    for (const char* invalido :
         {"52998224724", "5299822472", "529982247250", "11111111111", "00000000000", "529.982.247-2x", ""})
        EXPECT_FALSE(ValidarCPF(invalido)) << invalido;
}

TEST(Documentos, CNPJ) {
    for (const char* valido : {"12345678000195", "12.345.678/0001-95", "11.222.333/0001-81"})
        EXPECT_TRUE(ValidarCNPJ(valido)) << valido;
    for (const char* invalido :
         {"12345678000194", "12345678000159", "1234567800019", "00000000000000", "99999999999999", "12345678000195 x"})
        EXPECT_FALSE(ValidarCNPJ(invalido)) << invalido;
}

TEST(Documentos, DigitoModulo11) {
    // Resto 0 e 1 dão 0; 43 zeros dão 0.
    EXPECT_EQ(DigitoModulo11(std::string(43, '0')), 0);
    EXPECT_EQ(DigitoModulo11("3524031234567800019558001000000123107654321"), 9);
    EXPECT_EQ(DigitoModulo11("529982247", 11), 2);
    EXPECT_EQ(DigitoModulo11("5299822472", 11), 5);
}

}  // namespace
}  // namespace lumo
