/*
 * Checks the XML reader, which cuts groups out of a text by level and then reads typed fields and
 * attributes from the current group. Each extraction replaces the current group and is the search
 * area for the next deeper level, so outer levels must be extracted first. Missing groups and
 * fields give empty or zero values, while malformed dates and unsupported types throw. The last
 * test covers the free functions for backward search and decimal parsing.
 */
#include "document/Leitor.h"

#include <gtest/gtest.h>

#include "core/Excecoes.h"

namespace lumo {
namespace {

using enum TkmrTipoCampo;

// Makes the whole text both the document and the current group, so fields can be read without
// extracting anything first.
TLeitor ComGrupo(const std::string& texto) {
    TLeitor l;
    l.SetArquivo(texto);
    l.SetGrupo(texto);
    return l;
}

TEST(Leitor, ExtraiItensEmOrdemPelasTagsDeFechamento) {
    TLeitor l;
    l.SetArquivo("<a><b><c>1</c></b><b x=\"2\"><c>2</c></b><c>fora</c></a>");
    // Level 1 has to be loaded before the level 2 calls below, which search inside it.
    ASSERT_EQ(l.rExtrai(1, "a"), l.Arquivo());
    EXPECT_EQ(l.rExtrai(2, "b", "", 1), "<b><c>1</c></b>");
    EXPECT_EQ(l.rExtrai(2, "b", "", 2), "<b x=\"2\"><c>2</c></b>");
    EXPECT_EQ(l.Grupo(), "<b x=\"2\"><c>2</c></b>");
    EXPECT_EQ(l.rExtrai(3, "c"), "<c>2</c>");  // dentro do nível 2 atual
    // There is no third b, and the failed extraction also clears the current group instead of
    // keeping the previous one.
    EXPECT_EQ(l.rExtrai(2, "b", "", 3), "");
    EXPECT_EQ(l.Grupo(), "");
    EXPECT_EQ(l.rExtrai(2, "b", "", 1), "<b><c>1</c></b>");  // voltar ao início da lista
    EXPECT_EQ(l.rExtrai(2, "B"), "");                        // extração distingue caixa
    // Items are counted by closing tags at any depth: the c inside each b are the first and
    // second, so the outer one is the third.
    EXPECT_EQ(l.rExtrai(2, "c", "", 3), "<c>fora</c>");
}

TEST(Leitor, ContinuacaoDaListaSeguePaiNovo) {
    TLeitor l;
    l.SetArquivo("<r><m><i>1</i><i>2</i></m><m><i>3</i></m></r>");
    // The inner index restarts at 1 for each m. The second m must yield 3, which shows that the
    // inner list restarts inside the new parent, and that the failed inner extraction does not
    // disturb the outer list.
    std::string lidos;
    for (int m = 1; !l.rExtrai(1, "m", "", m).empty(); ++m)
        for (int i = 1; !l.rExtrai(2, "i", "", i).empty(); ++i) lidos += l.rTexto("i");
    EXPECT_EQ(lidos, "123");
}

// Quem lê um documento grande e depois esvazia o leitor não deve guardar o texto dele.
TEST(Leitor, TextoNovoNaoGuardaOBufferDoAnterior) {
    TLeitor l;
    l.SetArquivo("<a>" + std::string(1 << 20, 'x') + "</a>");
    l.SetArquivo({});
    // Assigning into the existing string could keep its capacity of about one million characters;
    // the limit only leaves room for a small buffer.
    EXPECT_LT(l.Arquivo().capacity(), 1024u);
}

TEST(Leitor, TagFimEPrefixo) {
    TLeitor l;
    l.SetArquivo("<x><ns:g>a</ns:g></x><g attr='1'>b</g:fim>");
    // Fecha em TagFim; a abertura pode ter atributos.
    EXPECT_EQ(l.rExtrai(1, "g", "g:fim"), "<g attr='1'>b</g:fim>");
    // Without an explicit end tag, a closing tag with a suffix after the colon still closes the
    // group.
    l.SetArquivo("<g>b</g:x>");
    EXPECT_EQ(l.rExtrai(1, "g"), "<g>b</g:x>");
}

TEST(Leitor, CamposPorTipo) {
    struct Caso {
        const char* xml;
        TkmrTipoCampo tipo;
        TValorCampo esperado;
    };
    // Text is decoded once, so "&amp;lt;" gives "&lt;" and not "<"; tcEsp and CDATA content are
    // not decoded. Integers keep only their digits, so 12a3 gives 123. In 1.234,56 the comma marks
    // the decimals and the point is dropped. The offset of a date and time is ignored, and a time
    // alone falls on 1899-12-30.
    for (const auto& c : std::initializer_list<Caso>{
             {"<NLACRE>123</NLACRE>", tcStr, std::string("123")},
             {"<nLacre id=\"1\">  x  </nLacre>", tcStr, std::string("x")},
             {"<nLacre>A &amp; B</nLacre>", tcStr, std::string("A & B")},
             {"<nLacre>&amp;lt;</nLacre>", tcStr, std::string("&lt;")},
             {"<nLacre>&amp;#xE1;</nLacre>", tcStr, std::string("&#xE1;")},
             {"<nLacre>S&#xE3;o &#xE1;</nLacre>", tcStr, std::string("São á")},
             {"<nLacre>&#xZZ;</nLacre>", tcStr, std::string("ZZ")},
             {"<nLacre><![CDATA[a&amp;<b>]]></nLacre>", tcStr, std::string("a&amp;<b>")},
             {"<nLacre>A &amp; B</nLacre>", tcEsp, std::string("A &amp; B")},
             {"<nLacre>12a3</nLacre>", tcInt, 123LL},
             {"<nLacre></nLacre>", tcInt, 0LL},
             {"<nLacre>1,5</nLacre>", tcDe2, 1.5},
             {"<nLacre>1.5</nLacre>", tcDe4, 1.5},
             {"<nLacre>1.234,56</nLacre>", tcDe2, 1234.56},
             {"<nLacre>abc</nLacre>", tcDe2, 0.0},
             {"<nLacre>2024-03-15T10:20:30-03:00</nLacre>", tcDatHor, TDataHora::Criar(2024, 3, 15, 10, 20, 30)},
             {"<nLacre>15/03/2024 10:20:30</nLacre>", tcDatHor, TDataHora::Criar(2024, 3, 15, 10, 20, 30)},
             {"<nLacre>15/03/202410:20:30</nLacre>", tcDatHor, TDataHora::Criar(2024, 3, 15, 10, 20, 30)},
             {"<nLacre>2024-03-15T10:20</nLacre>", tcDatHor, TDataHora::Criar(2024, 3, 15, 10, 20)},
             {"<nLacre></nLacre>", tcDatHor, TDataHora()},
             {"<nLacre>2024-03-15</nLacre>", tcDat, TDataHora::Criar(2024, 3, 15)},
             {"<nLacre>15/03/2024</nLacre>", tcDatVcto, TDataHora::Criar(2024, 3, 15)},
             {"<nLacre>20240315</nLacre>", tcDatCFe, TDataHora::Criar(2024, 3, 15)},
             {"<nLacre>10:20:30</nLacre>", tcHor, TDataHora::Criar(1899, 12, 30, 10, 20, 30)},
         }) {
        TLeitor l = ComGrupo(c.xml);
        // Field names ignore case, as the NLACRE row shows, whereas group extraction distinguishes
        // it.
        EXPECT_EQ(l.rCampo(c.tipo, "nLacre"), c.esperado) << c.xml;
    }
}

TEST(Leitor, CamposAusentesEParada) {
    TLeitor l = ComGrupo("<rodo><infANTT><RNTRC>1</RNTRC></infANTT><prop><RNTRC>2</RNTRC></prop></rodo>");
    // The second argument is a tag where the search stops, so only the RNTRC before prop counts.
    EXPECT_EQ(l.rTexto("RNTRC", "prop"), "1");
    l.SetGrupo("<rodo><prop><RNTRC>2</RNTRC></prop></rodo>");
    EXPECT_EQ(l.rTexto("RNTRC", "prop"), "");  // só depois da parada
    EXPECT_EQ(l.rTexto("RNTRC", "inexistente"), "2");
    EXPECT_EQ(l.rTexto("nada"), "");
    EXPECT_EQ(l.rInteiro("nada"), 0);
    EXPECT_EQ(l.rData(tcDatHor, "nada"), TDataHora());
    l.SetGrupo("<a>1</a>");
    EXPECT_EQ(l.rTexto("a", "b"), "1");  // parada ausente: vale o próprio campo
}

TEST(Leitor, ErrosDeTipoEDeConversao) {
    TLeitor l = ComGrupo("<tag>x</tag><d>2024-13-01</d><e>20a4-01-01</e>");
    try {
        l.rCampo(tcBoolStr, "tag");
        // Without this, a call that throws nothing would let the test pass.
        FAIL();
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(), "Tag <TAG> com conteúdo inválido. x");
    }
    // Dates are strict: month 13 and a letter in the year both throw, whereas integers merely skip
    // letters.
    EXPECT_THROW(l.rCampo(tcDat, "d"), ELumoConversaoException);
    EXPECT_THROW(l.rCampo(tcDat, "e"), ELumoConversaoException);
}

TEST(Leitor, DecimaisComoInteiros) {
    TLeitor l = ComGrupo("<v>12345</v><w>5</w>");
    // The digits are now read without a separator and the type places the point: 12345 with two
    // decimals is 123.45, and 5 with three is 0.005.
    l.FloatIsIntString = true;
    EXPECT_DOUBLE_EQ(l.rDecimal(tcDe2, "v"), 123.45);
    EXPECT_DOUBLE_EQ(l.rDecimal(tcDe3, "w"), 0.005);
}

TEST(Leitor, CNPJouCPF) {
    // A CNPJ holding only a space counts as empty, so the CPF is used; when both are filled the
    // CNPJ wins.
    TLeitor l = ComGrupo("<CNPJ> </CNPJ><CPF>52998224725</CPF>");
    EXPECT_EQ(l.rCampoCNPJCPF(), "52998224725");
    l.SetGrupo("<CNPJ>12345678000195</CNPJ><CPF>1</CPF>");
    EXPECT_EQ(l.rCampoCNPJCPF(), "12345678000195");
}

TEST(Leitor, Atributos) {
    TLeitor l = ComGrupo("<mdfeProc versao=\"9.99\"><MDFe><infMDFe versao = '3.00' Id=\"MDFe123\" x=\"a &amp; b\">");
    EXPECT_EQ(l.rAtributo("versao=", "infMDFe"), "");     // "versao =": o nome é procurado com "="
    EXPECT_EQ(l.rAtributo("versao", "infMDFe"), "3.00");  // ... ou com espaço
    // With no tag given, the first match in the text wins, here the one in mdfeProc.
    EXPECT_EQ(l.rAtributo("versao"), "9.99");
    EXPECT_EQ(l.rAtributo("Id=", "infMDFe"), "MDFe123");
    EXPECT_EQ(l.rAtributo("x", "infMDFe"), "a & b");
    EXPECT_EQ(l.rAtributo("nada"), "");
    EXPECT_EQ(l.rAtributo(""), "");
    l.SetGrupo("<a b=>");
    EXPECT_EQ(l.rAtributo("b"), "");
}

TEST(Leitor, PosLastEDecimais) {
    // Positions start at 1 and 0 means not found. Matches may overlap, so "aa" is last found at 2
    // in "aaa".
    EXPECT_EQ(PosLast("ab", "xabyab"), 5u);
    EXPECT_EQ(PosLast("zz", "xabyab"), 0u);
    EXPECT_EQ(PosLast("aa", "aaa"), 2u);
    EXPECT_DOUBLE_EQ(LerDecimal(" 1,5 "), 1.5);
    EXPECT_DOUBLE_EQ(LerDecimal("1.234.567,8"), 1234567.8);
    // The second argument is returned when the text is empty or not a number.
    EXPECT_DOUBLE_EQ(LerDecimal("", -1), -1);
    EXPECT_DOUBLE_EQ(LerDecimal("x", -1), -1);
    EXPECT_DOUBLE_EQ(LerDecimal("-2.5"), -2.5);
}

}  // namespace
}  // namespace lumo
