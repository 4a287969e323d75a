/*
 * Checks how the 44-digit access key is assembled, validated and taken apart. MontarChaveAcesso
 * joins fixed-width fields and appends the check digit, ChaveAcessoValida judges the digit, state,
 * month and issuer, and the extractors read fields by position. Many cases feed a freshly built
 * key straight into validation, so both sides must agree on the layout.
 */
#include "document/ChaveAcesso.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumo {
namespace {

// Only the year and month reach the key, as 2403.
const TDataHora kMarco2024 = TDataHora::Criar(2024, 3, 15, 10, 20, 30);
constexpr const char* kChave = "35240312345678000195580010000001231076543219";

// Troca o dígito verificador por um que confere, para testar as outras regras.
std::string ComDigitoCerto(std::string digitos43) {
    bool ok;
    return digitos43 + std::to_string(DigitoChaveAcesso(digitos43, ok));
}

TEST(ChaveAcesso, ExemploDoLeiaute) {
    // The fields in order are 35, 2403, 12345678000195, 58, 001, 000000123, 1 and 07654321, which
    // make 43 digits, followed by the check digit 9.
    EXPECT_EQ(MontarChaveAcesso(35, kMarco2024, "12.345.678/0001-95", 58, 1, 123, 1, 7654321), kChave);
    bool ok = false;
    // Modulo 11 with weights 2 to 9 repeating from the right: the sum is 662, 662 mod 11 is 2, and
    // 11 - 2 gives 9.
    EXPECT_EQ(DigitoChaveAcesso("3524031234567800019558001000000123107654321", ok), 9);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ChaveAcessoValida(kChave));
}

TEST(ChaveAcesso, DigitoVerificador) {
    bool ok = false;
    // The sum is 0 and so is the remainder; 11 - 0 does not fit in one digit, so the digit becomes
    // 0.
    EXPECT_EQ(DigitoChaveAcesso(std::string(43, '0'), ok), 0);
    EXPECT_TRUE(ok);
    DigitoChaveAcesso(std::string(42, '0'), ok);
    EXPECT_FALSE(ok);
    DigitoChaveAcesso(std::string(42, '0') + "x", ok);
    EXPECT_FALSE(ok);
}

TEST(ChaveAcesso, Validacao) {
    const std::string base = std::string(kChave).substr(0, 43);
    struct Caso {
        std::string chave;
        bool valida;
        const char* motivo;
    };
    // Rows that alter a field recompute the check digit with ComDigitoCerto, so they can fail only
    // on the altered field. Positions 0 to 1 hold the state, 2 to 5 the year and month, and 6 to
    // 19 the issuer.
    for (const auto& c : std::initializer_list<Caso>{
             {"3524.0312.3456.7800.0195.5800.1000.0001.2310.7654.3219", true, "separadores"},
             {std::string("MDFe") + kChave, true, "Id do documento"},
             {base + "8", false, "dígito errado"},
             {std::string(kChave).substr(0, 43), false, "43 dígitos"},
             {std::string(kChave) + "0", false, "45 dígitos"},
             {ComDigitoCerto("352413" + base.substr(6)), false, "mês 13"},
             {ComDigitoCerto("352400" + base.substr(6)), false, "mês 00"},
             {ComDigitoCerto("99" + base.substr(2)), false, "UF inexistente"},
             {ComDigitoCerto("91" + base.substr(2)), true, "ambiente nacional"},
             {ComDigitoCerto(base.substr(0, 6) + "12345678000194" + base.substr(20)), false, "CNPJ inválido"},
             {"", false, "vazia"},
         }) {
        EXPECT_EQ(ChaveAcessoValida(c.chave), c.valida) << c.motivo;
    }
}

TEST(ChaveAcesso, EmitentePessoaFisicaPelaRegraDoModelo) {
    const char* cpf = "529.982.247-25";
    // MDF-e: CPF só nas séries 920 a 969.
    const std::string mdfe = MontarChaveAcesso(41, kMarco2024, cpf, 58, 920, 7, 1, 12121212);
    // An 11-digit CPF is padded with three zeros to fill the 14 issuer positions; the extractor
    // takes the padding off again.
    EXPECT_EQ(mdfe.substr(6, 14), "00052998224725");
    EXPECT_TRUE(ChaveAcessoValida(mdfe));
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(mdfe), "52998224725");
    EXPECT_TRUE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 58, 969, 7, 1, 12121212)));
    EXPECT_FALSE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 58, 1, 7, 1, 12121212)));
    EXPECT_FALSE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 58, 970, 7, 1, 12121212)));
    // CT-e: CPF quando o tipo de emissão é 3.
    EXPECT_TRUE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 57, 1, 7, 3, 12121212)));
    EXPECT_FALSE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 57, 1, 7, 1, 12121212)));
    // NF-e: séries 910 a 969 fora da emissão 3; na emissão 3, o dígito 30 igual a 2.
    EXPECT_TRUE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 55, 910, 7, 1, 12121212)));
    // The number 20000 is written 000020000 from digit 26 on, which puts its 2 on digit 30; with
    // the number 7, below, that digit is 0 and the CPF is refused.
    EXPECT_TRUE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 55, 1, 20000, 3, 12121212)));
    EXPECT_FALSE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 55, 1, 7, 3, 12121212)));
    // Outro modelo: sempre CNPJ.
    EXPECT_FALSE(ChaveAcessoValida(MontarChaveAcesso(41, kMarco2024, cpf, 59, 920, 7, 1, 12121212)));
}

TEST(ChaveAcesso, CamposLongosSaoCortadosNaEsquerda) {
    // A value wider than its field keeps its leading digits and never shifts the fields after it:
    // series 1234 becomes 123, and the code 123456789 becomes 12345678.
    const std::string chave = MontarChaveAcesso(35, kMarco2024, "12345678000195", 58, 1234, 1234567890, 1, 123456789);
    EXPECT_EQ(chave.size(), 44u);
    EXPECT_EQ(chave.substr(22, 3), "123");
    EXPECT_EQ(chave.substr(25, 9), "123456789");
    EXPECT_EQ(chave.substr(35, 8), "12345678");
}

TEST(ChaveAcesso, ExtratoresDePartes) {
    // The separators are ignored, so positions count digits alone.
    const std::string chave = "35-2403-12345678000195-58-001-000000123-1-07654321-9";
    EXPECT_EQ(ExtrairUFChaveAcesso(chave), 35);
    EXPECT_EQ(ExtrairModeloChaveAcesso(chave), 58);
    EXPECT_EQ(ExtrairSerieChaveAcesso(chave), 1);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), 1);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), 7654321);
    EXPECT_EQ(ExtrairDigitoChaveAcesso(chave), 9);
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chave), "12345678000195");
    // Input too short to hold the field gives 0 or an empty text, not an exception.
    EXPECT_EQ(ExtrairUFChaveAcesso("x"), 0);
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso("123"), "");
}

TEST(ChaveAcesso, CodigoNumericoSorteado) {
    constexpr int kNumero = 4242;
    for (int i = 0; i < 5000; ++i) {
        const int codigo = SortearCodigoNumerico(kNumero);
        ASSERT_NE(codigo, kNumero);
        ASSERT_GE(codigo, 0);
        // The largest eight-digit value is one of the refused codes, so the range ends one below
        // it.
        ASSERT_LE(codigo, 99'999'998);
        // In the key 1234567 reads 01234567, a run of consecutive digits like the two values
        // before it.
        for (int proibido : {0, 11111111, 99999999, 12345678, 90123456, 1234567}) ASSERT_NE(codigo, proibido);
    }
    // Código 0 ou -1 na montagem: sorteado, e o usado fica na chave.
    for (int pedido : {0, -1}) {
        const std::string chave = MontarChaveAcesso(35, kMarco2024, "12345678000195", 58, 1, 123, 1, pedido);
        EXPECT_TRUE(ChaveAcessoValida(chave));
        // The drawn code must also differ from the document number, which is 123 here.
        EXPECT_NE(ExtrairCodigoChaveAcesso(chave), 123);
    }
}

}  // namespace
}  // namespace lumo
