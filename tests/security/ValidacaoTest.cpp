/*
 * Checks XML validation against XSD schemas through TDFeSSL::Validar, mostly with each of two
 * signing libraries, since the wording of the errors depends on the one chosen. A helper builds a
 * complete manifest as text, and the tests spoil it in known places to see what comes back. An
 * invalid document, or a file that is not a schema, gives false and a text in msg, while an empty
 * or nonexistent schema path throws ELumoDFeException. The library is therefore set before the
 * first validation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/Excecoes.h"
#include "document/MDFeW.h"
#include "security/Apoio.h"
#include "support/Ferramentas.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

// Generates the XML twice because the QR code address needs the key, taken from Id after the first
// pass without its four leading characters. The second pass then puts that address in the text
// returned.
std::string Manifesto(const std::string& xNome) {
    TMDFe mdfe;
    teste::PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    mdfe.emit.xNome = xNome;
    TMDFeW w(mdfe);
    w.Opcoes.GerarTagAssinatura = TkmrTagAssinatura::taSempre;
    w.GerarXml();
    mdfe.infMDFeSupl.qrCodMDFe =
        "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + mdfe.infMDFe.Id.substr(4) + "&tpAmb=1";
    w.GerarXml();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + w.Gerador.ArquivoFormatoXML;
}

class Validacao : public ::testing::TestWithParam<TSSLXmlSignLib> {};

TEST_P(Validacao, MensagensDoValidador) {
    const auto xsd = teste::Schemas("v3.00") / "mdfe_v3.00.xsd";
    EXIGIR_FIXTURE(xsd);
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(GetParam());
    std::string msg;
    EXPECT_TRUE(ssl.Validar(Manifesto("Transportes Lumo"), xsd.string(), msg)) << msg;
    EXPECT_EQ(msg, "");
    EXPECT_FALSE(ssl.Validar(Manifesto(std::string(61, 'A')), xsd.string(), msg));
    if (GetParam() == TSSLXmlSignLib::xsLibXml2) {
        // With position 0, rfind can match only at the start, so this is a "begins with" check.
        EXPECT_EQ(msg.rfind(" --> ", 0), 0u) << msg;
        EXPECT_NE(msg.find("xNome"), std::string::npos) << msg;
    } else {
        EXPECT_NE(msg.find("xNome"), std::string::npos) << msg;
    }
    // Todos os erros, um por linha, não só o último.
    std::string doisErros = Manifesto(std::string(61, 'A'));
    // A series of 1 becomes X1, no longer a number, while the 61-letter name stays, giving two
    // errors in one document.
    doisErros.replace(doisErros.find("<serie>"), 7, "<serie>X");
    EXPECT_FALSE(ssl.Validar(doisErros, xsd.string(), msg));
    // Must stop here on failure: with no line break, find gives npos, and the next comparison
    // would pass for any "serie" found.
    ASSERT_NE(msg.find("\r\n"), std::string::npos) << msg;
    EXPECT_LT(msg.find("serie"), msg.find("\r\n")) << msg;
    EXPECT_GT(msg.find("xNome"), msg.find("\r\n")) << msg;
    EXPECT_FALSE(ssl.Validar("<MDFe><sem-fim>", xsd.string(), msg));
    if (GetParam() == TSSLXmlSignLib::xsLibXml2)
        EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ", 0), 0u) << msg;
    else
        EXPECT_EQ(msg, "Erro: unable to parse");
    // Um arquivo que existe mas não é schema.
    const auto naoSchema =
        std::filesystem::temp_directory_path() / ("nao-schema-" + std::to_string(::getpid()) + ".xml");
    // Well-formed XML whose root is not a schema. The unnamed stream closes at the end of the
    // statement, so the content is on disk before Validar reads it.
    std::ofstream(naoSchema) << "<consReciMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"/>";
    EXPECT_FALSE(ssl.Validar(Manifesto("X Ltda"), naoSchema.string(), msg));
    if (GetParam() == TSSLXmlSignLib::xsLibXml2)
        EXPECT_EQ(msg.rfind("Erro: Schema inválido", 0), 0u) << msg;
    else
        EXPECT_EQ(msg, "Error: the schema itself is not valid");
    std::filesystem::remove(naoSchema);
}

INSTANTIATE_TEST_SUITE_P(Bibliotecas, Validacao, ::testing::Values(TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec),
                         [](const auto& info) {
                             return info.param == TSSLXmlSignLib::xsLibXml2 ? std::string("LibXml2")
                                                                            : std::string("XmlSec");
                         });

TEST(Validacao, CaminhoDoSchemaConferidoAntes) {
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    std::string msg = "antiga";
    try {
        ssl.Validar("<a/>", "", msg);
        // Reached only if nothing was thrown; an exception of another type escapes the catch and
        // also fails the test.
        FAIL();
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(), "Arquivo de Schema não especificado");
    }
    try {
        ssl.Validar("<a/>", "/nao/existe.xsd", msg);
        FAIL();
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(), "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
    }
}

// O schema compilado fica guardado, mas um arquivo trocado é compilado de novo.
TEST(Validacao, SchemaAlteradoValeNaValidacaoSeguinte) {
    const teste::ArquivoTemporario schema(
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\" "
        "type=\"xs:string\"/></xs:schema>",
        "a.xsd");
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    std::string msg;
    EXPECT_TRUE(ssl.Validar("<a>texto</a>", schema.Caminho(), msg)) << msg;
    EXPECT_TRUE(ssl.Validar("<a>outro</a>", schema.Caminho(), msg)) << msg;
    // Same path, new rule: "a" goes from string to integer, so "texto", accepted above, must now
    // fail and "12" pass.
    std::ofstream(schema.Caminho(), std::ios::trunc)
        << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\" type=\"xs:integer\"/>"
           "</xs:schema>";
    EXPECT_FALSE(ssl.Validar("<a>texto</a>", schema.Caminho(), msg));
    EXPECT_TRUE(ssl.Validar("<a>12</a>", schema.Caminho(), msg)) << msg;
}

}  // namespace
}  // namespace lumo
