#include <gtest/gtest.h>

#include "core/Excecoes.h"
#include "security/Apoio.h"

namespace lumo {
namespace {

TEST(Fachada, FontesSeExcluem) {
    TDFeSSL ssl;
    ssl.SetArquivoPFX("a.pfx");
    ssl.SetURLPFX("http://x/c.pfx");
    EXPECT_EQ(ssl.ArquivoPFX(), "a.pfx");
    ssl.SetDadosPFX("bytes");
    EXPECT_TRUE(ssl.ArquivoPFX().empty());
    EXPECT_TRUE(ssl.URLPFX().empty());
    ssl.SetDadosPFX("");
    ssl.SetNumeroSerie("ab");
    EXPECT_EQ(ssl.NumeroSerie(), "AB");
    ssl.SetArquivoPFX("b.pfx");
    EXPECT_TRUE(ssl.NumeroSerie().empty());
    ssl.Clear();
    EXPECT_TRUE(ssl.ArquivoPFX().empty());
    EXPECT_EQ(ssl.StoreName, "My");
    EXPECT_EQ(ssl.SSLType, TSSLType::LT_TLSv1_2);
}

// A fonte guarda cada valor como foi definido (as configurações gravam o caminho e o número
// de série juntos); vale a definida por último. Apagado o número do token, o arquivo que
// continua nas configurações volta a valer, sem reiniciar o programa.
TEST(Fachada, FonteDefinidaEFonteEmVigor) {
    TDFeSSL ssl;
    ssl.SetArquivoPFX("a.pfx");
    ssl.SetNumeroSerie("0a1b");
    EXPECT_EQ(ssl.Fonte().Definida(TTipoFonte::ArquivoPFX), "a.pfx");
    EXPECT_EQ(ssl.Fonte().Definida(TTipoFonte::NumeroSerie), "0A1B");
    EXPECT_TRUE(ssl.ArquivoPFX().empty());
    EXPECT_EQ(ssl.NumeroSerie(), "0A1B");
    ssl.SetNumeroSerie("");
    EXPECT_EQ(ssl.ArquivoPFX(), "a.pfx");

    ssl.SetURLPFX("http://x/c.pfx");  // o arquivo é a cópia local da URL: os dois valem
    EXPECT_EQ(ssl.URLPFX(), "http://x/c.pfx");
    EXPECT_EQ(ssl.ArquivoPFX(), "a.pfx");
    ssl.SetArquivoPFX("a.pfx");  // o mesmo valor não muda a ordem
    ssl.SetNumeroSerie("ff");
    ssl.SetArquivoPFX("b.pfx");
    EXPECT_TRUE(ssl.NumeroSerie().empty());
    EXPECT_EQ(ssl.URLPFX(), "");  // o número, definido depois da URL, a venceu
    EXPECT_EQ(ssl.Fonte().Definida(TTipoFonte::URLPFX), "http://x/c.pfx");
}

TEST(Fachada, SenhaProtegidaEDescargas) {
    auto ssl = teste::Fachada(TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(ssl->Fonte().Senha(), "senha123");
    ssl->CarregarCertificado();
    ssl->SetSenha("senha123");  // a mesma: nada muda
    EXPECT_TRUE(ssl->CertificadoLido());
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);  // o mesmo provedor: mantém
    EXPECT_TRUE(ssl->CertificadoLido());
    ssl->SetSenha("outra");
    EXPECT_FALSE(ssl->CertificadoLido());
    ssl->SetSenha("senha123");
    ssl->CarregarCertificado();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);  // outro provedor: descarrega
    EXPECT_FALSE(ssl->CertificadoLido());
}

TEST(Fachada, SemProvedorRespondeNaoSuportado) {
    TDFeSSL ssl;
    const auto texto = [](auto f) {
        try {
            f();
        } catch (const ELumoDFeException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(texto([&] { ssl.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa); }),
              "\"CalcHash\" não suportado em: TDFeSSLCryptClass");
    EXPECT_EQ(texto([&] { ssl.Assinar("<a/>", "a", ""); }), "TDFeSSLXmlSignClass.Assinar, não implementado");
    std::string msg;
    EXPECT_EQ(texto([&] { ssl.VerificarAssinatura("<a/>", msg, "a"); }),
              "\"ValidarAssinatura\" não suportado em: TDFeSSLXmlSignClass");
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXml);
    EXPECT_EQ(texto([&] { ssl.Assinar("<a/>", "a", ""); }), "TDFeSSLXmlSignClass.Assinar, não implementado");
}

TEST(Fachada, ResumosEHmac) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(ssl.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(ssl.CalcHash("abc", TSSLDgst::dgstSHA, TSSLHashOutput::outBase64), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    EXPECT_EQ(ssl.CalcHash("abc", TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary).size(), 32u);
    EXPECT_TRUE(
        ssl.ValidarHash("abc", TSSLDgst::dgstSHA1, ssl.CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary)));
    EXPECT_THROW(ssl.CalcHash("", TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa), ELumoDFeException);
    EXPECT_THROW(ssl.ValidarHash("abc", TSSLDgst::dgstSHA1, ""), ELumoDFeException);
    // Chave de 65 bytes: resumida antes (HMAC-SHA1 conferido com outra implementação).
    const std::string hmac = ssl.CalcHMAC("abc", std::string(65, 'k'), TSSLDgst::dgstSHA1);
    std::string hexa;
    for (const char c : hmac) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(c));
        hexa += b;
    }
    EXPECT_EQ(hexa, "5A862526949F6B70ACD6243269508B526C52D2A0");
}

TEST(Fachada, AssinaturaDeResumoComOCertificado) {
    auto ssl = teste::Fachada(TSSLXmlSignLib::xsLibXml2);
    const std::string chave = "35240312345678000195580010000001231076543219";
    const std::string assinatura = ssl->CalcHash(chave, TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true);
    EXPECT_EQ(assinatura.size(), 256u);
    EXPECT_TRUE(ssl->ValidarHash(chave, TSSLDgst::dgstSHA1, assinatura, true));
    EXPECT_FALSE(ssl->ValidarHash(chave + "0", TSSLDgst::dgstSHA1, assinatura, true));
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

TEST(Fachada, AntesDeAssinarPodeAssinarNoLugar) {
    auto ssl = teste::Fachada(TSSLXmlSignLib::xsLibXml2);
    ssl->AntesDeAssinar = [](std::string& xml, const std::string& doc, const std::string& inf) {
        xml = "<assinado-por-fora doc=\"" + doc + "\" inf=\"" + inf + "\"/>";
    };
    EXPECT_EQ(ssl->Assinar("<MDFe/>", "MDFe", "infMDFe"), "<assinado-por-fora doc=\"MDFe\" inf=\"infMDFe\"/>");
    // Sem alterar o texto, o assinador da fachada assina.
    ssl->AntesDeAssinar = [](std::string&, const std::string&, const std::string&) {};
    const std::string xml = "<MDFe xmlns=\"urn:x\"><infMDFe Id=\"MDFe1\"><a>1</a></infMDFe></MDFe>";
    EXPECT_NE(ssl->Assinar(xml, "MDFe", "infMDFe").find("<SignatureValue>"), std::string::npos);
}

}  // namespace
}  // namespace lumo
