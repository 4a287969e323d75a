// Certificado A3 num token (SoftHSM2): lista, escolha pelo número de série, assinatura com a
// chave que não sai do token, PIN errado e token ausente.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Excecoes.h"
#include "security/Apoio.h"
#include "support/Ferramentas.h"

namespace lumo {
namespace {

using teste::Campo;
using teste::FachadaDoToken;

class Token : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!teste::TemSoftHsm()) GTEST_SKIP() << "SoftHSM2 ausente (" << teste::kModuloSoftHsm << ")";
        FToken = std::make_unique<teste::TokenDoTeste>(MDFE_TOKEN_DIR);
    }
    std::unique_ptr<teste::TokenDoTeste> FToken;
};

// Só o certificado com chave é oferecido; a escolha carrega o A3 sem PFX para exportar.
TEST_F(Token, ListaEscolheECarrega) {
    auto ssl = FachadaDoToken(TSSLXmlSignLib::xsLibXml2);
    ssl->LerCertificadosStore();
    ASSERT_EQ(ssl->ListaCertificados().Count(), 1);
    const TDadosCertificado& oferecido = ssl->ListaCertificados().Items(0);
    EXPECT_EQ(oferecido.NumeroSerie, teste::kSerieDoToken);
    EXPECT_EQ(oferecido.CNPJ, "12345678000195");
    EXPECT_EQ(oferecido.RazaoSocial, "EMPRESA TESTE LTDA");

    ssl->SetNumeroSerie("");
    std::size_t mostrados = 0;
    ssl->EscolherCertificado = [&](const TListaCertificados& lista) {
        mostrados = static_cast<std::size_t>(lista.Count());
        return lista.Items(0).NumeroSerie;
    };
    EXPECT_EQ(ssl->SelecionarCertificado(), teste::kSerieDoToken);
    EXPECT_EQ(mostrados, 1u);
    EXPECT_EQ(ssl->NumeroSerie(), teste::kSerieDoToken);
    EXPECT_TRUE(ssl->CertificadoLido());
    EXPECT_EQ(ssl->CertTipo(), TSSLTipoCertificado::tpcA3);
    EXPECT_NE(ssl->ParametrosHttp().Credencial, nullptr);
}

// O mesmo par no PFX e no token: a assinatura RSA PKCS #1 v1.5 é a mesma, byte a byte, e a
// ferramenta e nós a aceitamos. A xmlsec não assina com chave de token e diz qual usar.
TEST_F(Token, AssinaComAChaveDoToken) {
    if (!teste::TemXmlsec1()) GTEST_SKIP() << "xmlsec1 ausente";
    const std::string xml = teste::ManifestoParaAssinar();
    const std::string doPfx = teste::Fachada(TSSLXmlSignLib::xsLibXml2)->Assinar(xml, "MDFe", "infMDFe");
    auto ssl = FachadaDoToken(TSSLXmlSignLib::xsLibXml2);
    const std::string assinado = ssl->Assinar(xml, "MDFe", "infMDFe");
    EXPECT_EQ(Campo(assinado, "SignatureValue"), Campo(doPfx, "SignatureValue"));
    EXPECT_EQ(Campo(assinado, "X509Certificate"), ssl->DadosCertificado().DERBase64);
    EXPECT_TRUE(teste::FerramentaVerifica(assinado, "infMDFe", teste::Certificado("ca.crt")));
    for (const auto verificador : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec}) {
        std::string msg;
        EXPECT_TRUE(teste::Fachada(verificador)->VerificarAssinatura(assinado, msg, "infMDFe")) << msg;
    }

    auto xmlsec = FachadaDoToken(TSSLXmlSignLib::xsXmlSec);
    try {
        xmlsec->Assinar(xml, "MDFe", "infMDFe");
        FAIL() << "a xmlsec assinou com a chave do token";
    } catch (const ELumoDFeException& e) {
        EXPECT_NE(std::string(e.what()).find("escolha a biblioteca de assinatura LibXml2"), std::string::npos)
            << e.what();
    }
}

// PIN errado: a mensagem do cartão com o aviso das tentativas, e o PIN sai da fachada para
// não ser repetido; sem PIN, pede-se o PIN; sem token, diz-se qual módulo não achou nenhum.
// (O login vale para o processo inteiro enquanto uma fachada o usa: cada caso tem a sua.)
TEST_F(Token, PinErradoSemPinETokenAusente) {
    const auto mensagem = teste::ErroDeCarga;
    EXPECT_EQ(mensagem(*FachadaDoToken(TSSLXmlSignLib::xsLibXml2, "")),
              "Informe o PIN do token \"LUMO A3\" no campo da senha do certificado");

    auto errado = FachadaDoToken(TSSLXmlSignLib::xsLibXml2, "9999");
    try {
        errado->CarregarCertificado();
        FAIL() << "PIN errado aceito";
    } catch (const ELumoDFeException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("O cartão não pode ser acessado porque o PIN errado foi apresentado.", 0),
                  0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("tentativa"), std::string::npos) << e.what();
    }
    EXPECT_EQ(errado->Fonte().Senha(), "");
    EXPECT_FALSE(errado->CertificadoLido());
    // O token não ficou bloqueado: o PIN certo ainda entra.
    errado->SetSenha("1234");
    EXPECT_NO_THROW(errado->CarregarCertificado());

    auto outraSerie = FachadaDoToken(TSSLXmlSignLib::xsLibXml2);
    outraSerie->SetNumeroSerie("01");  // o certificado sem chave
    EXPECT_EQ(mensagem(*outraSerie), "Certificado Série: \"01\", não encontrado!");

    const std::string opensc = "/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so";
    if (std::filesystem::exists(opensc)) {  // um segundo módulo, sem leitora nem cartão
        auto semCartao = FachadaDoToken(TSSLXmlSignLib::xsLibXml2, "1234", opensc);
        EXPECT_EQ(mensagem(*semCartao),
                  "Nenhum token ou cartão com certificado encontrado pelo módulo PKCS#11: " + opensc);
    }
    auto semModulo = FachadaDoToken(TSSLXmlSignLib::xsLibXml2, "1234", "/nao/existe/modulo.so");
    EXPECT_EQ(mensagem(*semModulo), "Módulo PKCS#11 não pôde ser carregado: /nao/existe/modulo.so");
}

}  // namespace
}  // namespace lumo
