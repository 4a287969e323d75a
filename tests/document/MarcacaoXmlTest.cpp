/*
 * Checks how XML text is cleaned before fields are read from it. TextoDeLeitura drops comments,
 * processing instructions and DOCTYPE but keeps the XML declaration, and it turns CDATA into
 * escaped text. TLeitor must give values as if that had been done. BuscarMarca and ElementoBruto
 * work on the raw text but pass over marks inside comments and CDATA.
 */
#include "core/MarcacaoXml.h"

#include <gtest/gtest.h>

#include "document/Leitor.h"

namespace lumo {
namespace {

TEST(MarcacaoXml, SoElementosAtributosETextoChegamAoLeitor) {
    // A comment mark inside a quoted attribute value opens nothing, while a comment that is not
    // closed swallows everything up to the end of the text.
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"<a><b>1</b></a>", "<a><b>1</b></a>"},
        {"<?xml version=\"1.0\"?><a><!--<b>2</b>--><b>1</b></a>", "<?xml version=\"1.0\"?><a><b>1</b></a>"},
        {"<a><b>1<!-- x -->2</b></a>", "<a><b>12</b></a>"},
        {"<a><b><![CDATA[x<b>&y]]></b></a>", "<a><b>x&lt;b&gt;&amp;y</b></a>"},
        {"<a><?pi <b>9</b>?><b>1</b></a>", "<a><b>1</b></a>"},
        {"<a t=\"<!--\" u='>'><b>1</b></a>", "<a t=\"<!--\" u='>'><b>1</b></a>"},
        {"<!DOCTYPE a [<!ENTITY e \"<b>9</b>\">]><a><b>1</b></a>", "<a><b>1</b></a>"},
        {"<a><b>1</b><!-- sem fim <b>2</b></a>", "<a><b>1</b>"},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoDeLeitura(c.entrada), c.esperado) << c.entrada;

    TLeitor leitor;
    leitor.SetArquivo("<a><!--<vCarga>9.99</vCarga>--><vCarga><![CDATA[11.70]]></vCarga></a>");
    leitor.GrupoDoNivel(0);
    EXPECT_DOUBLE_EQ(leitor.rDecimal(TkmrTipoCampo::tcDe2, "vCarga"), 11.70);
}

TEST(MarcacaoXml, MarcasDentroDeComentarioOuCDataNaoContam) {
    const std::string texto = "<x><!--<MDFe></MDFe>--><![CDATA[<MDFe>]]><MDFe a=\"1\"><b/></MDFe><MDFeOutro/></x>";
    EXPECT_EQ(BuscarMarca(texto, "<MDFe"), texto.find("<MDFe a="));
    EXPECT_EQ(ElementoBruto(texto, "MDFe"), "<MDFe a=\"1\"><b/></MDFe>");
    EXPECT_EQ(ElementoBruto(texto, "MDFeOutro"), "");  // sem fechamento próprio
    EXPECT_EQ(BuscarMarca("<!-- <MDFe", "<MDFe"), std::string::npos);
}

}  // namespace
}  // namespace lumo
