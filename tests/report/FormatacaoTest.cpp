// Máscaras e textos montados do DAMDFE.

#include <gtest/gtest.h>

#include "document/MDFe.h"
#include "report/Formatacao.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

TEST(Formatacao, Mascaras) {
    EXPECT_EQ(FormatarCEP(80010000), "80010-000");
    EXPECT_EQ(FormatarCEP(1310100), "01310-100");
    EXPECT_EQ(FormatarCEP(29375), "29375-000");
    EXPECT_EQ(FormatarCEP(123), "00123-000");
    EXPECT_EQ(FormatarCNPJCPF("12345678000195"), "12.345.678/0001-95");
    EXPECT_EQ(FormatarCNPJCPF("52998224725"), "529.982.247-25");
    EXPECT_EQ(RotuloCNPJCPF("12345678000195"), "CNPJ: ");
    EXPECT_EQ(RotuloCNPJCPF("52998224725"), "CPF: ");
    EXPECT_EQ(FormatarNumeroNove(1234), "000.001.234");
    EXPECT_EQ(FormatarMilhar(12500.5, 4), "12.500,5000");
    EXPECT_EQ(FormatarMilhar(615.14, 4), "615,1400");
    EXPECT_EQ(FormatarMilhar(1234567.891, 2), "1.234.567,89");
    EXPECT_EQ(FormatarChave("12345678"), "1234 5678");
    EXPECT_EQ(FormatarPlaca("abc1d23", "PR"), "ABC1D23 - PR");  // Mercosul: sem hífen
    EXPECT_EQ(FormatarPlaca("ABC1234", "SP"), "ABC-1234 - SP");
}

TEST(Formatacao, FonePelaQuantidadeDeDigitos) {
    const std::pair<const char*, const char*> casos[] = {
        {"", ""},
        {"0000", ""},
        {"3333-4444", "3333-4444"},
        {"1234567", "0123-4567"},
        {"99999-8888", "99999-8888"},
        {"(41) 3333-4444", "(41)3333-4444"},
        {"041 3333-4444", "(41)3333-4444"},
        {"0800 123 4567", "0800-123-4567"},
        {"(41) 99999-8888", "(41)99999-8888"},
        {"55 41 3333-4444", "+55(41)3333-4444"},
        {"55 41 99999-8888", "+55(41)99999-8888"},
        {"55 041 99999-8888", "+55(41)99999-8888"},
    };
    for (const auto& [fone, esperado] : casos) EXPECT_EQ(FormatarFone(fone), esperado) << fone;
}

TEST(Formatacao, DocumentosEmDuasColunas) {
    TinfMunDescargaCollectionItem municipio;
    const auto c1 = teste::ChaveDeTeste(57, 1), c2 = teste::ChaveDeTeste(55, 2), c3 = teste::ChaveDeTeste(58, 3);
    municipio.infCTe.New().chCTe = c1;
    municipio.infNFe.New().chNFe = c2;
    municipio.infMDFeTransp.New().chMDFe = c3;
    const auto linhas = LinhasDocumentos(municipio, teste::kCNPJEmitente);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0], "CT-e          " + FormatarChave(c1) + "         NF-e          " + FormatarChave(c2));
    EXPECT_EQ(linhas[1], "MDF-e         " + FormatarChave(c3) + "         ");
    EXPECT_EQ(linhas[2], " ");

    TinfMunDescargaCollectionItem papel;
    auto& ct = papel.infCT.New();
    ct.serie = 1;
    ct.nCT = "77";
    auto& nf = papel.infNF.New();
    nf.CNPJ = "11222333000181";
    nf.serie = 2;
    nf.nNF = 88;
    EXPECT_EQ(LinhasDocumentos(papel, teste::kCNPJEmitente)[0],
              "CT            12.345.678/0001-95 - 1-77         NF            11.222.333/0001-81 - 2-88");
}

TEST(Formatacao, ObservacaoQuebraEmBrEPontoEVirgula) {
    EXPECT_EQ(TextoObservacao("a&lt;br&gt;b;c<BR>d"), "a\nb\nc\nd");
}

TEST(Formatacao, LinhaDoProtocolo) {
    TMDFe mdfe;
    mdfe.Ide.dhEmi = TDataHora::Criar(2024, 3, 5, 8, 9, 10);
    mdfe.procMDFe.nProt = "141240000000001";
    mdfe.procMDFe.dhRecbto = TDataHora::Criar(2024, 3, 5, 8, 10, 0);
    EXPECT_EQ(LinhaProtocolo(mdfe, "").Texto, "141240000000001   05/03/2024 08:10:00");
    EXPECT_EQ(LinhaProtocolo(mdfe, "OUTRO").Texto, "OUTRO");
    mdfe.procMDFe.dhRecbto = {};
    EXPECT_EQ(LinhaProtocolo(mdfe, "").Texto, "141240000000001");

    mdfe.Ide.tpEmis = TkmrTipoEmissao::teContingencia;
    EXPECT_FALSE(LinhaProtocolo(mdfe, "OUTRO").Contingencia);
    mdfe.procMDFe.nProt.clear();
    const auto contingencia = LinhaProtocolo(mdfe, "OUTRO");
    EXPECT_TRUE(contingencia.Contingencia);
    EXPECT_EQ(contingencia.Texto,
              "EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão (05/03/2024 08:09)");
}

}  // namespace
}  // namespace lumo
