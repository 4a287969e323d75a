/*
 * Checks the XML tree built on libxml2: loading from file or text, finding nodes, turning their
 * content into typed values and creating a document from a root name. A test loads a document,
 * walks down from Root through Childrens, and passes the node it found to LerConteudoNo, which
 * returns a variant chosen by the field type. Load errors and invalid content arrive as
 * ELumoXmlException, while a missing child just reads as an empty value.
 */
#include "document/XmlDocumento.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "support/Fixtures.h"

namespace lumo {
namespace {

using enum TkmrTipoCampo;

TEST(XmlDocumento, RespostaRealDoServicoComNamespaces) {
    const auto caminho = teste::Fixture("responses/oca_soap_retConsReciMDFe_104_prot100_SP_homolog.xml");
    EXIGIR_FIXTURE(caminho);
    TLumoXmlDocument doc;
    doc.LoadFromFile(caminho.string());
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->Name(), "soap:Envelope");
    EXPECT_EQ(doc.Root()->LocalName(), "Envelope");
    EXPECT_EQ(doc.Root()->Childrens().Find("Body"), nullptr);  // Find exige o nome exato
    const TLumoXmlNode* corpo = doc.Root()->Childrens().FindAnyNs("Body");
    ASSERT_NE(corpo, nullptr);
    const TLumoXmlNode* ret = corpo->Childrens().Items(0).Childrens().FindAnyNs("retConsReciMDFe");
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(LerConteudoAtributo(ret->Attributes().Items("versao")), "3.00");
    EXPECT_EQ(LerConteudoAtributo(ret->Attributes().Items("nada")), "");
    ASSERT_EQ(ret->Namespaces().Count(), 1);
    EXPECT_EQ(ret->Namespaces().Items(0).Content, "http://www.portalfiscal.inf.br/mdfe");
    EXPECT_EQ(std::get<long long>(LerConteudoNo(ret->Childrens().FindAnyNs("cStat"), tcInt)), 104);
    EXPECT_EQ(std::get<std::string>(LerConteudoNo(ret->Childrens().FindAnyNs("xMotivo"), tcStr)), "Arquivo processado");
    // Filho ausente: vazio, 0 ou data zero.
    const TLumoXmlNode* ausente = ret->Childrens().FindAnyNs("dhRecbto");
    // The reply does have a dhRecbto, but deeper down, inside the protocol. FindAnyNs looks only
    // at direct children and gives null here, and LerConteudoNo accepts that null.
    EXPECT_EQ(std::get<std::string>(LerConteudoNo(ausente, tcStr)), "");
    EXPECT_EQ(std::get<long long>(LerConteudoNo(ausente, tcInt)), 0);
    EXPECT_EQ(std::get<TDataHora>(LerConteudoNo(ausente, tcDatHor)), TDataHora());
}

TEST(XmlDocumento, PrefixoQualquerEConteudoDosDescendentes) {
    TLumoXmlDocument doc;
    doc.LoadFromXml("<r xmlns:a=\"urn:a\"><a:cStat>107</a:cStat><g>x<h>y</h>z</g></r>");
    EXPECT_EQ(doc.Root()->Childrens().FindAnyNs("cStat")->Name(), "a:cStat");
    EXPECT_EQ(doc.Root()->Childrens().FindAnyNs("cstat"), nullptr);  // caixa conta
    // Content joins the text of all descendants in document order: x, then y from the inner
    // element, then z.
    EXPECT_EQ(doc.Root()->Childrens().Find("g")->Content(), "xyz");
    EXPECT_EQ(doc.Root()->Childrens().Count(), 2);
    doc.LoadFromXml("<outro/>");  // troca o documento e seus objetos
    EXPECT_EQ(doc.Root()->Name(), "outro");
    EXPECT_EQ(doc.Root()->Childrens().Count(), 0);
}

TEST(XmlDocumento, ValoresDosNos) {
    // Variants are equal only when they hold the same alternative, so the expected values are
    // written with their exact type, such as 123LL or std::string. Integers keep just the digits,
    // so 12a3 gives 123. In 1.234,56 the dot groups thousands and the comma marks decimals. A year
    // and month alone give the first day, and a time alone falls on 1899-12-30.
    struct Caso {
        const char* conteudo;
        TkmrTipoCampo tipo;
        TValorCampo esperado;
    };
    for (const auto& c : std::initializer_list<Caso>{
             {" a b ", tcStr, std::string("a b")},
             {"12a3", tcInt, 123LL},
             {"", tcInt64, 0LL},
             {"1.234,56", tcDe2, 1234.56},
             {"2024-03-15T10:20:30-03:00", tcDatHor, TDataHora::Criar(2024, 3, 15, 10, 20, 30)},
             {"2024-03-15T10:20:30.123Z", tcDatHor, TDataHora::Criar(2024, 3, 15, 10, 20, 30)},
             {"2024-03-15 10:20", tcDatHor, TDataHora::Criar(2024, 3, 15, 10, 20)},
             {"20240315", tcDat, TDataHora::Criar(2024, 3, 15)},
             {"202403", tcDat, TDataHora::Criar(2024, 3, 1)},
             {"15/03/2024", tcDat, TDataHora::Criar(2024, 3, 15)},
             {"0000-00-00", tcDat, TDataHora()},
             {"15/03/2024", tcDatVcto, TDataHora::Criar(2024, 3, 15)},
             {"10:20", tcHor, TDataHora::Criar(1899, 12, 30, 10, 20)},
             {"TRUE", tcBoolStr, true},
             {"sim", tcBoolStr, false},
         }) {
        TLumoXmlDocument doc;
        doc.LoadFromXml(std::string("<v>") + c.conteudo + "</v>");
        EXPECT_EQ(LerConteudoNo(doc.Root(), c.tipo), c.esperado) << c.conteudo;
    }
    TLumoXmlDocument doc;
    doc.LoadFromXml("<v>12345</v>");
    // In this mode the content is a whole number with implied decimals, and the field type says
    // how many: 12345 read as tcDe3 is 12.345. Reading it as tcDe1 is refused with an exception.
    doc.Root()->FloatIsIntString = true;
    EXPECT_DOUBLE_EQ(std::get<double>(LerConteudoNo(doc.Root(), tcDe3)), 12.345);
    try {
        LerConteudoNo(doc.Root(), tcDe1);
        // FAIL() leaves the test at once, so a call that does not throw cannot pass unnoticed.
        FAIL();
    } catch (const ELumoXmlException& e) {
        EXPECT_STREQ(e.what(), "Node <v> com conteúdo inválido. 12345");
    }
}

TEST(XmlDocumento, ErrosDeCargaENosNulos) {
    TLumoXmlDocument doc;
    try {
        doc.LoadFromXml("<a><b></a>");
        FAIL();
    } catch (const ELumoXmlException& e) {
        // A mensagem é a da libxml2 (linha e motivo), não um texto genérico.
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
    EXPECT_THROW(doc.LoadFromXml(""), ELumoXmlException);
    try {
        // Both arguments are null, yet the message names the document, so that check has to come
        // before the one for the node.
        TLumoXmlNode no(nullptr, nullptr);
        FAIL();
    } catch (const ELumoXmlException& e) {
        EXPECT_STREQ(e.what(), "XmlDocument não pode ser nulo.");
    }
    try {
        TLumoXmlNode no(&doc, nullptr);
        FAIL();
    } catch (const ELumoXmlException& e) {
        EXPECT_STREQ(e.what(), "XmlNode não pode ser nulo.");
    }
}

TEST(XmlDocumento, EntidadeExternaNaoELida) {
    // The process id in the name keeps test runs at the same time from sharing the file.
    const auto segredo = std::filesystem::temp_directory_path() / ("mdfe-xxe-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // document that points to it is loaded.
    std::ofstream(segredo) << "SEGREDO";
    TLumoXmlDocument doc;
    doc.LoadFromXml("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + segredo.string() + "\">]><r><v>&x;</v></r>");
    EXPECT_EQ(doc.Root()->Content().find("SEGREDO"), std::string::npos);
    std::filesystem::remove(segredo);
}

TEST(XmlDocumento, CriadoComRaizENamespace) {
    TLumoXmlDocument vazio;
    EXPECT_EQ(vazio.Root(), nullptr);
    // The arguments are root name, namespace address and prefix. The prefix becomes part of Name,
    // while a document created without arguments has no root at all.
    TLumoXmlDocument doc("consStatServMDFe", "http://www.portalfiscal.inf.br/mdfe", "m");
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->Name(), "m:consStatServMDFe");
    ASSERT_EQ(doc.Root()->Namespaces().Count(), 1);
    EXPECT_EQ(doc.Root()->Namespaces().Items(0).Prefixo, "m");
}

}  // namespace
}  // namespace lumo
