// Um manifesto de emitente com CNPJ alfanumérico (amostras/MDFe-cnpj-alfanumerico.xml, com
// o CNPJ também no contratante, no vale-pedágio, no pagamento, no seguro e no autXML),
// pela ferramenta: lido, gerado de novo, assinado com um certificado de CNPJ alfanumérico,
// validado, conferido pelo xmlsec1 e impresso.

#include <gtest/gtest.h>

#include "ProcessoMdfe.h"
#include "support/Canonico.h"
#include "support/Ferramentas.h"
#include "support/Pdf.h"

namespace lumo {
namespace {

const fs::path kAmostra = fs::path(MDFE_AMOSTRAS_CLI) / "MDFe-cnpj-alfanumerico.xml";
constexpr const char* kChave = "412612LUMO7TRA000139580010000000581261201397";

TEST_F(Mdfe, CnpjAlfanumericoDaLeituraAoDamdfe) {
    const fs::path config = Config([](TConfiguracoesMDFe& c) {
        c.WebServices().TimeZoneConf = {TTimeZoneModoDeteccao::tzManual, "-03:00"};
    });
    auto r = Rodar("ler " + Aspas(kAmostra));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("CNPJCPF=LUMO7TRA000139"), std::string::npos);
    const fs::path ini = Arquivo("alfanumerico.ini", r.saida), gerado = pasta / "gerado.xml";
    r = Rodar("gerar " + Aspas(ini) + " -o " + Aspas(gerado) + " --config " + Aspas(config));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const std::string original = teste::LerArquivo(kAmostra);
    EXPECT_EQ(teste::ElementoCanonico(teste::LerArquivo(gerado), "infMDFe"),
              teste::ElementoCanonico(original, "infMDFe"));

    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    const fs::path assinado = pasta / "assinado.xml";
    r = Rodar("assinar " + Aspas(gerado) + " --pfx " + Certificado("alfanumerico.pfx") + " -o " + Aspas(assinado) +
              " --config " + Aspas(config));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const std::string xml = teste::LerArquivo(assinado);
    EXPECT_NE(xml.find("chMDFe=" + std::string(kChave)), std::string::npos);
    if (teste::TemXmlsec1()) {
        EXPECT_TRUE(teste::FerramentaVerifica(xml, "infMDFe", Certificado("ca.crt")));
    }
    // Assinado por um certificado de outro CNPJ, a conferência recusa.
    r = Rodar("assinar " + Aspas(gerado) + " --pfx " + Certificado("empresa.pfx") + " -o " +
              Aspas(pasta / "outro.xml") + " --config " + Aspas(config));
    EXPECT_NE(r.codigo, 0);
    EXPECT_NE(r.erros.find("diferente do CNPJ do Certificado"), std::string::npos) << r.erros;

    // O pacote de schemas atual aceita o CNPJ alfanumérico em toda parte, menos no Id do
    // infMDFe, que ficou "MDFe[0-9]{44}"; quando a autoridade corrigir, nada mais resta.
    r = Rodar("validar " + Aspas(assinado));
    const bool padraoDoId = r.erros.find("Atributo Id de infMDFe: o valor") != std::string::npos;
    EXPECT_EQ(r.codigo, padraoDoId ? 1 : 0) << r.erros;
    EXPECT_EQ(r.erros.find("1839 - ", r.erros.find("1839 - ") + 1), std::string::npos) << r.erros;
    EXPECT_EQ(r.erros.find("1871 - "), std::string::npos) << r.erros;

    if (!teste::TemFerramentasPdf()) GTEST_SKIP() << "sem poppler-utils/zbar-tools";
    r = Rodar("pdf " + Aspas(assinado) + " -o " + Aspas(pasta));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const std::string texto =
        teste::Compactado(teste::LeiautePdf((pasta / (std::string(kChave) + "-mdfe.pdf")).string()));
    EXPECT_NE(texto.find("CNPJ: LU.MO7.TRA/0001-39"), std::string::npos) << texto;
    EXPECT_NE(texto.find("LU.MO7.TRA/0001-39 12.ABC.345/01DE-35 998877"), std::string::npos) << texto;
    EXPECT_NE(texto.find("4126 12LU MO7T RA00 0139 5800 1000 0000 5812 6120 1397"), std::string::npos) << texto;
}

}  // namespace
}  // namespace lumo
