/*
 * Checks the XML writer: fields and groups are appended to one output string, while rule
 * violations are collected as alerts in a separate list. A problem in a value does not stop the
 * writing, so the tests look at both results. A parameterised table covers the field types, and
 * separate tests cover group paths, indentation, text cleaning, CNPJ and CPF fields, output
 * options and decimal rounding. Opened groups build up state that later alerts quote, so the order
 * of calls matters within a test.
 */
#include "document/Gerador.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

using enum TkmrTipoCampo;

struct CasoCampo {
    const char* nome;
    TkmrTipoCampo tipo;
    // With ocorrencias 0 an empty or zero value leaves the tag out; with 1 the tag is written
    // anyway, as "<x/>" for an empty text or "<x>000</x>" for a zero integer of minimum size 3.
    int minimo, maximo, ocorrencias;
    TValorCampo valor;
    std::string xml;     // saída esperada
    std::string alerta;  // fim esperado do alerta; vazio = nenhum
};

// GoogleTest finds this function through the namespace of CasoCampo and prints the case name
// instead of a dump of the object's bytes.
void PrintTo(const CasoCampo& c, std::ostream* os) {
    *os << c.nome;
}

class CampoTest : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CampoTest, EscreveEAlertaPelaRegra) {
    const auto& c = GetParam();
    // Each case gets a new generator, so the output and the alert list hold the result of a single
    // call.
    TGerador g;
    g.wCampo(c.tipo, "#1", "x", c.minimo, c.maximo, c.ocorrencias, c.valor, "Desc");
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
    if (c.alerta.empty()) {
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(g.ListaDeAlertas.empty()) << g.ListaDeAlertas.front();
    } else {
        ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
        const std::string& linha = g.ListaDeAlertas.front();
        const std::string fim = c.alerta + ".";
        // Only the end is compared, because the alert begins with the tag path and the ID. The min
        // keeps the start position from going below zero when the alert is shorter than the
        // expected text.
        EXPECT_EQ(linha.substr(linha.size() - std::min(linha.size(), fim.size())), fim) << linha;
    }
}

// One character over the limit of 60 used in the table, and exactly at it below.
const std::string k61(61, 'a');
const std::string k60(60, 'a');

INSTANTIATE_TEST_SUITE_P(
    Tipos, CampoTest,
    ::testing::Values(
        CasoCampo{"StrVazioObrig", tcStr, 1, 60, 1, std::string(), "<x/>", "Nenhum valor informado"},
        CasoCampo{"StrVazioMin0", tcStr, 0, 60, 1, std::string(), "<x/>", ""},
        CasoCampo{"StrVazioOpc", tcStr, 1, 60, 0, std::string(), "", ""},
        CasoCampo{"StrApara", tcStr, 1, 60, 1, std::string("  abc "), "<x>abc</x>", ""},
        CasoCampo{"StrCurto", tcStr, 2, 60, 0, std::string("a"), "<x>a</x>",
                  "Tamanho menor que o mínimo permitido [a]"},
        CasoCampo{"StrLongo", tcStr, 1, 60, 1, k61, "<x>" + k61 + "</x>",
                  "Tamanho maior que o máximo permitido [" + k61 + "]"},
        CasoCampo{"StrLimite", tcStr, 1, 60, 1, k60, "<x>" + k60 + "</x>", ""},
        CasoCampo{"StrContaCaracteres", tcStr, 4, 4, 1, std::string("Água"), "<x>Agua</x>", ""},
        CasoCampo{"IntOpcZero", tcInt, 1, 3, 0, 0LL, "", ""},
        CasoCampo{"IntObrigZero", tcInt, 3, 3, 1, 0LL, "<x>000</x>", ""},
        CasoCampo{"IntPreenche", tcInt, 7, 7, 1, 355030LL, "<x>0355030</x>", ""},
        CasoCampo{"IntDeTexto", tcInt, 1, 3, 1, std::string(" 42 "), "<x>42</x>", ""},
        CasoCampo{"IntInvalido", tcInt, 1, 3, 1, std::string("4a"), "<x>0</x>", ""},
        CasoCampo{"IntLongo", tcInt, 1, 3, 1, 1234LL, "<x>1234</x>", "Tamanho maior que o máximo permitido [1234]"},
        CasoCampo{"De2OpcZero", tcDe2, 1, 15, 0, 0.0, "", ""},
        CasoCampo{"De2ObrigZero", tcDe2, 1, 15, 1, 0.0, "<x>0.00</x>", ""},
        CasoCampo{"De2", tcDe2, 1, 15, 1, 1234.5, "<x>1234.50</x>", ""},
        CasoCampo{"De2Treze", tcDe2, 1, 15, 1, 1234567890123.45, "<x>1234567890123.45</x>", ""},
        CasoCampo{"De2Quatorze", tcDe2, 1, 15, 1, 12345678901234.5, "<x>12345678901234.50</x>",
                  "Tamanho maior que o máximo permitido [12345678901234.5]"},
        CasoCampo{"De2Arredonda", tcDe2, 1, 15, 1, 1.005, "<x>1.01</x>", ""},
        CasoCampo{"De4Negativo", tcDe4, 1, 15, 1, -0.00005, "<x>-0.0001</x>", ""},
        CasoCampo{"De6", tcDe6, 1, 10, 1, -23.5505199, "<x>-23.550520</x>", ""},
        CasoCampo{"De3DeTexto", tcDe3, 1, 7, 1, std::string("2.5"), "<x>2.500</x>", ""},
        CasoCampo{"DatZero", tcDat, 10, 10, 1, TDataHora(), "<x/>", "Nenhum valor informado"},
        CasoCampo{"DatOpcZero", tcDat, 10, 10, 0, TDataHora(), "", ""},
        CasoCampo{"Dat", tcDat, 10, 10, 1, TDataHora::Criar(2024, 3, 5, 10, 0), "<x>2024-03-05</x>", ""},
        CasoCampo{"DatVcto", tcDatVcto, 10, 10, 1, TDataHora::Criar(2024, 3, 5), "<x>05/03/2024</x>", ""},
        CasoCampo{"DatHor", tcDatHor, 19, 19, 1, TDataHora::Criar(2024, 3, 5, 7, 8, 9), "<x>2024-03-05T07:08:09</x>",
                  ""},
        CasoCampo{"Hor", tcHor, 8, 8, 1, TDataHora::Criar(2024, 3, 5, 7, 8, 9), "<x>07:08:09</x>", ""},
        CasoCampo{"EspDigitos", tcEsp, 44, 44, 1, std::string(44, '1'), "<x>" + std::string(44, '1') + "</x>", ""},
        CasoCampo{"EspLetra", tcEsp, 1, 5, 1, std::string("12a"), "<x>12a</x>", "Conteúdo inválido"},
        CasoCampo{"EspVazioOpcional", tcEsp, 1, 5, 0, std::string(), "", "Conteúdo inválido"},
        CasoCampo{"NumStr", tcNumStr, 3, 3, 1, std::string("7"), "<x>007</x>", ""},
        CasoCampo{"Bool", tcBoolStr, 4, 5, 1, true, "<x>true</x>", ""},
        CasoCampo{"StrOrigNaoApara", tcStrOrig, 1, 10, 1, std::string(" a "), "<x>a</x>", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Gerador, FormatoDoAlertaEDescricao) {
    TGerador g;
    g.wGrupo("emit");
    g.wGrupo("enderEmit");
    g.wAlerta("#035", "cMun", " Código IBGE do município ", "Conteúdo inválido");
    g.wAlerta("#035", "cMun", "x", "  ");  // alerta vazio não entra
    ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
    // The path lists the groups still open, and the description is trimmed before it goes between
    // the parentheses.
    EXPECT_EQ(g.ListaDeAlertas[0], "TAG:<emit><enderEmit> ID:#035/cMun(Código IBGE do município) - Conteúdo inválido.");
    // The closing full stop belongs to the default format, so with this one the alert ends right
    // after the ID.
    g.Opcoes.FormatoAlerta = "%MSG%|%ID%";
    g.wAlerta("%TAG%", "t", "d", "m");  // o texto posto no lugar não é relido
    EXPECT_EQ(g.ListaDeAlertas[1], "m|%TAG%");
}

TEST(Gerador, CaminhoDeGruposNosAlertas) {
    TGerador g;
    // A group listed here is written to the XML but stays out of the path; the entry is the
    // opening text up to the equals sign.
    g.IgnorarTagNivel = "|MDFe xmlns|";
    g.wGrupo("MDFe xmlns=\"urn:x\"");
    g.wGrupo("infModal versaoModal=\"3.00\"");
    g.wGrupo("rodo");
    g.wGrupo("/rodo");
    g.wGrupo("/infModal");  // aberto com atributo: continua no caminho
    // The path now holds infModal, then detX and a. Closing detX cuts from its own opening onwards
    // and takes the unclosed a with it, so only infModal remains.
    g.wGrupo("detX");
    g.wGrupo("a");
    g.wGrupo("/detX");  // "det" corta o caminho antes de "<det"
    EXPECT_EQ(g.TagNivel, "<infModal versaoModal=\"3.00\">");
    // The writer does not balance tags: a was never closed, and the output shows it that way.
    EXPECT_EQ(g.ArquivoFormatoXML,
              "<MDFe xmlns=\"urn:x\"><infModal versaoModal=\"3.00\"><rodo></rodo></infModal>"
              "<detX><a></detX>");
    g.Limpar();  // outro documento: caminho vazio
    EXPECT_EQ(g.TagNivel, "");
}

TEST(Gerador, Indentacao) {
    TGerador g;
    g.Opcoes.IdentarXML = true;
    g.wGrupo("a");
    g.wCampo(tcStr, "#", "b", 1, 5, 1, std::string("x"));
    g.wGrupo("/a");
    // Each level adds three spaces and each line ends in CRLF. The field stays on one line, and
    // the closing tag returns to the level of its opening.
    EXPECT_EQ(g.ArquivoFormatoXML, "<a>\r\n   <b>x</b>\r\n</a>\r\n");
    // Opening raises the level and closing lowers it, so a balanced document leaves it at zero for
    // the next one.
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
}

TEST(Gerador, LimpezaDoTexto) {
    struct Caso {
        const char* entrada;
        const char* quebra;
        bool acentos;
        const char* saida;
    };
    // CRLF, a lone CR and a lone LF each count as one break and become the given text, but a text
    // that is only a break gives nothing. Runs of spaces shrink to one and the ends are trimmed.
    // Markup characters are escaped whether or not accents are removed. In the symbols row the
    // ordinal and degree signs vanish, the tab becomes a space, and × ÷ Ø Þ ß become x / 0 b B.
    // With accents kept, € survives and 中 turns into a question mark.
    for (const auto& c : std::initializer_list<Caso>{
             {"Água & Sabão", "", true, "Agua &amp; Sabao"},
             {"Água & Sabão", "", false, "Água &amp; Sabão"},
             {"<a href=\"x\">'</a>", "", true, "&lt;a href=&quot;x&quot;&gt;&#39;&lt;/a&gt;"},
             {"linha 1\r\nlinha 2\rlinha 3\nfim", ";", true, "linha 1;linha 2;linha 3;fim"},
             {"linha 1\r\nlinha 2", "", true, "linha 1linha 2"},
             {"a\r\nb", "\n", true, "a\nb"},
             {"  muitos     espaços  ", "", true, "muitos espacos"},
             {"ª 1º\t°×÷ØÞß", "", true, "1 x/0bB"},
             {"preço €5 中", "", false, "preço €5 ?"},
             {"\r\n", ";", true, ""},
         }) {
        TGeradorOpcoes opcoes;
        opcoes.QuebraLinha = c.quebra;
        opcoes.RetirarAcentos = c.acentos;
        EXPECT_EQ(ParseTextoXML(c.entrada, opcoes), c.saida) << c.entrada;
    }
}

TEST(Gerador, CampoCNPJCPF) {
    struct Caso {
        const char* valor;
        bool obrigatorio;
        const char* xml;
        std::vector<std::string> alertas;  // ID/TAG dos alertas
    };
    // Punctuation is removed before the number of digits selects the tag. Short values are padded
    // with zeros, so "2247" becomes an 11-digit CPF that fails its check. An empty required value
    // becomes a CNPJ of 14 zeros with an alert. Wrong check digits raise an alert, but the value
    // is still written.
    for (const auto& c : std::initializer_list<Caso>{
             {"529.982.247-25", true, "<CPF>52998224725</CPF>", {}},
             {"12.345.678/0001-95", true, "<CNPJ>12345678000195</CNPJ>", {}},
             {"", true, "<CNPJ>00000000000000</CNPJ>", {"ID:#1/CNPJ(CNPJ)"}},
             {"", false, "", {}},
             {"2247", true, "<CPF>00000002247</CPF>", {"ID:#2/CPF(CPF)"}},
             {"12345678000194", true, "<CNPJ>12345678000194</CNPJ>", {"ID:#1/CNPJ(CNPJ)"}},
         }) {
        TGerador g;
        g.wCampoCNPJCPF("#1", "#2", c.valor, c.obrigatorio);
        EXPECT_EQ(g.ArquivoFormatoXML, c.xml) << c.valor;
        // This must be an ASSERT: the loop below indexes the generator's list by the expected
        // count and would read past its end if there were fewer alerts.
        ASSERT_EQ(g.ListaDeAlertas.size(), c.alertas.size()) << c.valor;
        for (std::size_t i = 0; i < c.alertas.size(); ++i)
            EXPECT_NE(g.ListaDeAlertas[i].find(c.alertas[i]), std::string::npos) << g.ListaDeAlertas[i];
    }
    TGerador semZeros;
    // Twelve digits are too many for a CPF and too few for a CNPJ. The final false turns padding
    // off, so the value goes out as it is under CNPJ, and the second alert names both IDs.
    semZeros.wCampoCNPJCPF("#1", "#2", "123456789012", true, false);
    EXPECT_EQ(semZeros.ArquivoFormatoXML, "<CNPJ>123456789012</CNPJ>");
    ASSERT_EQ(semZeros.ListaDeAlertas.size(), 2u);
    EXPECT_NE(semZeros.ListaDeAlertas[1].find("ID:#1-#2/CNPJ-CPF(CNPJ/CPF)"), std::string::npos);
}

TEST(Gerador, CampoCNPJ) {
    TGerador g;
    g.wCampoCNPJ("#61", "12.345.678/0001-95", 1058, true);
    // With 1234 instead of 1058 the text is dropped and an empty tag is written, with no alert
    // although the field is required.
    g.wCampoCNPJ("#61", "x", 1234, true);
    EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>12345678000195</CNPJ><CNPJ/>");
    EXPECT_TRUE(g.ListaDeAlertas.empty());
    g.wCampoCNPJ("#61", "12345678000194", 1058, true);
    ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
    EXPECT_NE(g.ListaDeAlertas[0].find("ID:#61/CNPJ(CNPJ(MF)) - Conteúdo inválido"), std::string::npos);
}

TEST(Gerador, SomenteValidarNaoEscreveMasAlerta) {
    TGerador g;
    g.Opcoes.SomenteValidar = true;
    g.wGrupo("a");
    g.wCampo(tcStr, "#1", "b", 2, 5, 1, std::string());
    g.wTexto("<c/>");
    EXPECT_EQ(g.ArquivoFormatoXML, "");
    // The single alert comes from the empty required field; its minimum of 2 does not add a second
    // one, and neither the group nor the raw text adds any.
    EXPECT_EQ(g.ListaDeAlertas.size(), 1u);
}

TEST(Gerador, OpcoesDeSaida) {
    TGerador g;
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    g.Opcoes.SuprimirDecimais = true;
    g.Opcoes.DecimalChar = ',';
    // A minimum of 0 accepts the empty text without an alert, and the option above forces an
    // opening and closing pair instead of the short form.
    g.wCampo(tcStr, "#1", "a", 0, 5, 1, std::string(), "", true, "atr=\"1\"");
    // Decimals are dropped only when they are all zero: 5.0 gives 5, but 5.25 keeps both digits.
    g.wCampo(tcDe2, "#2", "b", 1, 15, 1, 5.0);
    g.wCampo(tcDe2, "#3", "c", 1, 15, 1, 5.25);
    // With ocorrencias -1 the field is left out even though it has a value.
    g.wCampo(tcStr, "#4", "d", 1, 5, -1, std::string("nunca"));
    EXPECT_EQ(g.ArquivoFormatoXML, "<a atr=\"1\"></a><b>5</b><c>5,25</c>");
}

TEST(Gerador, FormatarDecimal) {
    // 0.125 is exact in binary, so this is a true tie: halves move away from zero, for negative
    // values too.
    EXPECT_EQ(FormatarDecimal(0.125, 2), "0.13");
    EXPECT_EQ(FormatarDecimal(-0.125, 2), "-0.13");
    // The stored double lies just below 9.995, yet the result follows the decimal value and
    // carries into the integer part.
    EXPECT_EQ(FormatarDecimal(9.995, 2), "10.00");
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(FormatarDecimal(-0.001, 2), "0.00");
    EXPECT_EQ(FormatarDecimal(1e15, 2), "1000000000000000.00");
    EXPECT_EQ(FormatarDecimal(2.5, 0), "3");
    EXPECT_EQ(FormatarDecimal(1.5, 2, ','), "1,50");
}

}  // namespace
}  // namespace lumo
