// O Code 128 dos subconjuntos A e C: igual, símbolo a símbolo, ao da zint para a chave só de
// dígitos, e com as trocas de subconjunto certas para a do CNPJ alfanumérico.

#include "report/detalhe/Code128.h"

#include <gtest/gtest.h>

#include "report/detalhe/CodigosBarras.h"

namespace lumo {
namespace {

TEST(Code128, ChaveDeDigitosIgualAoSubconjuntoCDeAntes) {
    const std::string chave = "41261212345678000195580010000000011104521013";
    const auto simbolos = SimbolosCode128AC(chave);
    ASSERT_EQ(simbolos.size(), 1u + 22 + 2);  // início C, 22 pares, verificador e parada
    EXPECT_EQ(simbolos.front(), 105);
    const std::vector<bool> modulos = ModulosCode128(simbolos);
    const QImage daZint = ImagemCode128(chave);  // o caminho da chave só de dígitos
    ASSERT_EQ(daZint.width(), static_cast<int>(modulos.size()));
    for (int x = 0; x < daZint.width(); ++x)
        EXPECT_EQ(daZint.pixelIndex(x, 0) == 1, modulos[static_cast<std::size_t>(x)]) << x;
}

TEST(Code128, ChaveAlfanumericaTrocaEntreCEA) {
    // cUF e AAMM; raiz e ordem do CNPJ com letras; o resto, dígitos.
    const std::string chave =
        "412612"
        "12ABC34501DE"
        "35"
        "580010000000011104521013";
    const auto simbolos = SimbolosCode128AC(chave);
    const std::vector<int> inicio = {105, 41, 26, 12, 12,  // C: 41261212 (os dígitos do começo do CNPJ juntos)
                                     101, 33, 34, 35,      // A: A B C
                                     19,                   // A: o 3 que deixa par o que segue
                                     99,  45, 1,           // C: 4501
                                     101, 36, 37,          // A: D E
                                     99,  35, 58};         // C: 3558...
    ASSERT_GE(simbolos.size(), inicio.size());
    EXPECT_EQ(std::vector<int>(simbolos.begin(), simbolos.begin() + static_cast<long>(inicio.size())), inicio);
    EXPECT_EQ(simbolos.back(), 106);
    int soma = simbolos.front();
    for (std::size_t p = 1; p + 2 < simbolos.size(); ++p) soma += simbolos[p] * static_cast<int>(p);
    EXPECT_EQ(simbolos[simbolos.size() - 2], soma % 103);
    EXPECT_THROW(SimbolosCode128AC("abc"), std::exception);  // minúsculas não estão em A
}

}  // namespace
}  // namespace lumo
