/*
 * Tests the reader mainly by reversing the writer: a model is written, read into a new one and
 * written again, and both texts must match. Other tests feed hand-made XML to fix rules that the
 * writer alone would not exercise, such as required attributes, alternative tags and rounding. The
 * last group runs sample documents through the same path and validates the rewritten XML against
 * the schema. Writing fills the access key in the model, so the helpers that need the key run only
 * after a first write.
 */
#include "document/MDFeR.h"

#include <gtest/gtest.h>

#include "core/Excecoes.h"
#include "document/MDFeW.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

// The signature block is written by default even for a model that was never signed. Passing {}
// therefore means layout 3.00 with the block present.
struct Escrita {
    TVersaoMDFe versao = TVersaoMDFe::ve300;
    TkmrTagAssinatura assinatura = TkmrTagAssinatura::taSempre;
};

// Environment and emission type come from the model, so a document that was read is written back
// under its own settings. The alerts are copied out because the writer ends with this call. The
// model is changed on the way, for instance its Id.
std::string Escrever(TMDFe& mdfe, const Escrita& opcoes, std::vector<std::string>* alertas = nullptr) {
    TMDFeW w(mdfe);
    w.VersaoDF = opcoes.versao;
    w.tpAmb = mdfe.Ide.tpAmb;
    w.tpEmis = mdfe.Ide.tpEmis;
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.Opcoes.GerarTagAssinatura = opcoes.assinatura;
    w.GerarXml();
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

// The model is not cleared first, which lets tests put values in beforehand and see what reading
// does with them.
void Ler(TMDFe& mdfe, std::string texto) {
    TMDFeR r(mdfe);
    r.Leitor.SetArquivo(std::move(texto));
    r.LerXml();
}

// Needs a model that was already written: substr(4) drops the "MDFe" prefix from the Id and throws
// when the Id is still empty.
void Protocolar(TMDFe& mdfe) {
    auto& p = mdfe.procMDFe;
    p.tpAmb = TkmrTipoAmbiente::taHomologacao;
    p.verAplic = "RS20250101";
    p.chMDFe = mdfe.infMDFe.Id.substr(4);
    p.dhRecbto = TDataHora::Criar(2025, 1, 15, 10, 21, 5);
    p.nProt = "941250000012345";
    p.digVal = "q1w2e3r4t5y6u7i8o9p0a1s2d3f=";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso do MDF-e";
}

struct CasoIdaEVolta {
    TModalMDFe modal;
    bool completo;
    TVersaoMDFe versao;
    bool protocolo;
};

// Makes a failure report show the mode, size, layout and protocol of the case instead of its raw
// bytes.
void PrintTo(const CasoIdaEVolta& c, std::ostream* os) {
    *os << static_cast<int>(c.modal) << (c.completo ? " completo " : " minimo ") << VersaoMDFeParaTexto(c.versao)
        << (c.protocolo ? " protocolado" : "");
}

class IdaEVolta : public ::testing::TestWithParam<CasoIdaEVolta> {};

TEST_P(IdaEVolta, LidoEEscritoDeNovoDaOMesmoTexto) {
    const auto& c = GetParam();
    TMDFe original;
    c.completo ? teste::PreencherCompleto(original, c.modal) : teste::PreencherMinimo(original, c.modal);
    original.Ide.tpAmb = TkmrTipoAmbiente::taHomologacao;
    const Escrita opcoes{c.versao};
    // The text of this first write is thrown away; the call is there to fill infMDFe.Id, which the
    // QR code and the protocol below are built from.
    Escrever(original, opcoes);
    // Only the 3.00 cases receive a QR code, so the 1.00 cases go through without that supplement.
    if (c.versao == TVersaoMDFe::ve300)
        original.infMDFeSupl.qrCodMDFe =
            "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + original.infMDFe.Id.substr(4) + "&tpAmb=2";
    if (c.protocolo) Protocolar(original);
    const std::string texto = Escrever(original, opcoes);

    TMDFe lido;
    Ler(lido, texto);
    // Comparing whole texts catches any written field that the reader misses. The Id is compared
    // after this write, so it also shows that the writer kept the key it was given.
    EXPECT_EQ(Escrever(lido, opcoes), texto);
    EXPECT_EQ(lido.infMDFe.Id, original.infMDFe.Id);
    EXPECT_EQ(lido.procMDFe.nProt, original.procMDFe.nProt);
}

// Full product of the options: 4 modes x 2 sizes x 2 layouts x 2 protocol states = 32 cases.
std::vector<CasoIdaEVolta> TodosOsCasos() {
    std::vector<CasoIdaEVolta> casos;
    for (auto modal :
         {TModalMDFe::moRodoviario, TModalMDFe::moAereo, TModalMDFe::moAquaviario, TModalMDFe::moFerroviario})
        for (bool completo : {true, false})
            for (auto versao : {TVersaoMDFe::ve300, TVersaoMDFe::ve100})
                for (bool protocolo : {false, true}) casos.push_back({modal, completo, versao, protocolo});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Documentos, IdaEVolta, ::testing::ValuesIn(TodosOsCasos()));

TEST(MDFeR, ProcessadoEDocumentoDaoOMesmoModelo) {
    TMDFe original;
    teste::PreencherCompleto(original, TModalMDFe::moRodoviario);
    // Must be written before Protocolar, both to have the plain form without a protocol and to
    // give Protocolar an Id to copy.
    const std::string simples = Escrever(original, {});
    Protocolar(original);
    const std::string processado = Escrever(original, {});
    TMDFe a, b;
    Ler(a, simples);
    Ler(b, processado);
    EXPECT_TRUE(a.procMDFe.nProt.empty());
    EXPECT_EQ(b.procMDFe.nProt, "941250000012345");
    EXPECT_EQ(b.procMDFe.dhRecbto, TDataHora::Criar(2025, 1, 15, 10, 21, 5));
    EXPECT_EQ(b.infMDFe.versao, 3.0);
    // Without its protocol, the second model should be equal to the first. If nProt stayed, its
    // text would be wrapped in mdfeProc and could not match.
    b.procMDFe = TProcMDFe{};
    EXPECT_EQ(Escrever(a, {}), Escrever(b, {}));
}

// An Id holding just the "MDFe" prefix, with no digits after it, counts as missing and gives the
// same message as no Id at all.
TEST(MDFeR, AtributosObrigatorios) {
    struct Caso {
        const char* xml;
        const char* mensagem;
    };
    for (const auto& c : std::initializer_list<Caso>{
             {"<MDFe><infMDFe versao=\"3.00\"><ide/></infMDFe></MDFe>", "Não encontrei o atributo: Id"},
             {"<MDFe><infMDFe versao=\"3.00\" Id=\"MDFe\"></infMDFe></MDFe>", "Não encontrei o atributo: Id"},
             {"<MDFe><infMDFe Id=\"MDFe123\"></infMDFe></MDFe>", "Não encontrei o atributo: versao"},
         }) {
        TMDFe mdfe;
        // Caught by hand because the exact message matters, not just the exception type. FAIL
        // leaves the whole test, so when a case does not throw, the ones after it are not tried.
        try {
            Ler(mdfe, c.xml);
            FAIL() << c.xml;
        } catch (const ELumoDFeException& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
}

TEST(MDFeR, RegrasQueDiferemDoEscritor) {
    // Vehicle and owner each have a UF, and the reader must not mix them up: SC and RS belong to
    // the owners, PR and MG to the vehicles. The line break before <UF>PR sits exactly where the
    // second vehicle has the tag right after </tpCar>.
    const std::string xml =
        "<MDFe><infMDFe versao=\"3.00\" Id=\"MDFe1\"><ide><indCanalVerde>2</indCanalVerde></ide>"
        "<infModal versaoModal=\"3.00\"><rodo><veicPrincipal><placa>AAA1111</placa>"
        "<prop><RNTRC>99999999</RNTRC><UF>SC</UF></prop><tpCar>01</tpCar>\r\n<UF>PR</UF>"
        "</veicPrincipal><veicReboque><placa>BBB2222</placa><prop><UF>RS</UF></prop><tpCar>01</tpCar>"
        "<UF>MG</UF></veicReboque></rodo></infModal>"
        "<infDoc><infMunDescarga><infCTe><chCTe>1</chCTe>"
        "<infUnidTransp><idUnidTransp>U1</idUnidTransp><infUnidCarga><qtdRat>7</qtdRat></infUnidCarga></infUnidTransp>"
        "<infUnidTransp><idUnidTransp>U2</idUnidTransp><infUnidCarga><qtdRat>7</qtdRat></infUnidCarga>"
        "<qtdRat>1.23456</qtdRat></infUnidTransp>"
        "<infUnidTransp><idUnidTransp>U3</idUnidTransp><qtdRat>0,00005</qtdRat></infUnidTransp>"
        "</infCTe></infMunDescarga></infDoc></infMDFe></MDFe>";
    TMDFe mdfe;
    // Both fields start with values that differ from the expected ones, so the checks fail if the
    // reader merely leaves them alone. The text 2 for indCanalVerde has to end as tiNao.
    mdfe.rodo.veicTracao.UF = "XX";
    mdfe.Ide.indCanalVerde = TIndicador::tiSim;
    Ler(mdfe, xml);
    EXPECT_EQ(mdfe.Ide.indCanalVerde, TIndicador::tiNao);
    EXPECT_EQ(mdfe.rodo.veicTracao.placa, "AAA1111");  // veicPrincipal no lugar
    EXPECT_EQ(mdfe.rodo.veicTracao.UF, "PR");          // quebra de linha antes de <UF> não a perde
    EXPECT_EQ(mdfe.rodo.veicTracao.prop.UF, "SC");
    EXPECT_EQ(mdfe.rodo.RNTRC, "");                      // só havia o do proprietário
    EXPECT_EQ(mdfe.rodo.veicReboque.Items(0).UF, "MG");  // colado a </tpCar>
    // Three units for three sources of qtdRat. U1 has it only inside the cargo unit, so its own
    // must stay 0 and not borrow the 7. U2 has both, and its own 1.23456 is rounded to four places
    // as 1.2346. U3 uses a decimal comma.
    const auto& unidades = mdfe.infDoc.infMunDescarga.Items(0).infCTe.Items(0).infUnidTransp;
    ASSERT_EQ(unidades.Count(), 3);
    EXPECT_EQ(unidades.Items(0).qtdRat, 0);  // só dentro da unidade de carga
    EXPECT_DOUBLE_EQ(unidades.Items(0).infUnidCarga.Items(0).qtdRat, 7);
    EXPECT_DOUBLE_EQ(unidades.Items(1).qtdRat, 1.2346);
    EXPECT_DOUBLE_EQ(unidades.Items(2).qtdRat, 0.0);  // 0,00005 arredonda para o par
}

TEST(MDFeR, Versao100NaoLeCamposDa300) {
    TMDFe origem;
    teste::PreencherCompleto(origem, TModalMDFe::moRodoviario);
    std::string xml = Escrever(origem, {});
    const auto pos = xml.find("versao=\"3.00\"");
    // Replaces the 13 characters of the first match, which is the attribute of infMDFe, and leaves
    // the 3.00 content as it is. The groups are still in the text, so finding them empty
    // afterwards shows that the reader decides by the version attribute.
    xml.replace(pos, 13, "versao=\"1.00\"");
    TMDFe mdfe;
    Ler(mdfe, xml);
    EXPECT_EQ(mdfe.Ide.tpTransp, TTransportadorMDFe::ttNenhum);
    EXPECT_EQ(mdfe.Ide.indCanalVerde, TIndicador::tiNao);
    EXPECT_EQ(mdfe.rodo.infANTT.infPag.Count(), 0);
    EXPECT_EQ(mdfe.seg.Count(), 0);
    EXPECT_EQ(mdfe.prodPred.xProd, "");
    EXPECT_EQ(mdfe.infDoc.infMunDescarga.Items(0).infCTe.Items(0).peri.Count(), 0);
    EXPECT_EQ(mdfe.rodo.RNTRC, "12345678");  // o RNTRC do grupo rodo é lido em toda versão
}

TEST(MDFeR, ListasSaoRefeitasAoLerDeNovo) {
    TMDFe origem;
    teste::PreencherCompleto(origem, TModalMDFe::moRodoviario);
    const std::string xml = Escrever(origem, {});
    TMDFe mdfe;
    Ler(mdfe, xml);
    // Reading twice into one model must not pile up items: infPag stays at 2 instead of 4, and the
    // nested aver list is rebuilt as well.
    Ler(mdfe, xml);
    EXPECT_EQ(mdfe.lacres.Count(), 1);
    EXPECT_EQ(mdfe.rodo.infANTT.infPag.Count(), 2);
    EXPECT_EQ(mdfe.seg.Items(0).aver.Count(), 2);
}

// Amostras reais: lidas, escritas de novo com o modelo de assinatura e validadas.
struct Amostra {
    const char* arquivo;
    TVersaoMDFe versao;
    bool chaveConfere;  // a chave da amostra bate com os próprios campos
    bool valida;        // reescrita, passa no schema da versão (falso: amostra com defeitos)
};

// The generated test names carry only a number, so the file name printed here is what identifies a
// failing sample.
void PrintTo(const Amostra& a, std::ostream* os) {
    *os << a.arquivo;
}

class AmostraReal : public ::testing::TestWithParam<Amostra> {};

TEST_P(AmostraReal, LidaEscritaEValidada) {
    const auto& a = GetParam();
    const auto caminho = teste::Fixture(std::string("samples/") + a.arquivo);
    EXIGIR_FIXTURE(caminho);
    TMDFe mdfe;
    TMDFeR leitor(mdfe);
    ASSERT_TRUE(leitor.Leitor.CarregarArquivo(caminho.string()));
    ASSERT_NO_THROW(leitor.LerXml());
    // Copies taken before the first write, because Escrever changes the model and later checks
    // need the values as they were read.
    const std::string id = mdfe.infMDFe.Id;
    const TProcMDFe protocolo = mdfe.procMDFe;
    const Ttot tot = mdfe.tot;

    std::vector<std::string> alertas;
    const std::string processado = Escrever(mdfe, {a.versao}, &alertas);
    // A protocol in the output must go together with an nProt in the sample, in both directions.
    EXPECT_EQ(processado.find("<protMDFe") != std::string::npos, !protocolo.nProt.empty());
    if (a.chaveConfere) {
        EXPECT_EQ(mdfe.infMDFe.Id, id);
    }
    TMDFe relido;
    Ler(relido, processado);
    // O protocolo sobrevive quando autoriza (nProt); a recusa 611 não é regravada.
    if (!protocolo.nProt.empty()) {
        EXPECT_EQ(relido.procMDFe.nProt, protocolo.nProt);
        EXPECT_EQ(relido.procMDFe.chMDFe, protocolo.chMDFe);
        EXPECT_EQ(relido.procMDFe.cStat, protocolo.cStat);
        EXPECT_EQ(relido.procMDFe.dhRecbto, protocolo.dhRecbto);
    }
    EXPECT_EQ(relido.tot.vCarga, tot.vCarga);
    EXPECT_EQ(relido.tot.qCarga, tot.qCarga);
    // Only the sum is compared, so a count that moves between CT-e and NF-e on rewriting is
    // accepted as long as the total stays.
    EXPECT_EQ(relido.tot.qCTe + relido.tot.qNFe, tot.qCTe + tot.qNFe);

    // An empty nProt makes the writer leave out the mdfeProc wrapper, so the text validated below
    // starts at MDFe, the root that the chosen schema describes.
    mdfe.procMDFe.nProt.clear();
    const std::string documento = Escrever(mdfe, {a.versao});
    const bool v3 = a.versao == TVersaoMDFe::ve300;
    const auto xsd = v3 ? teste::Schemas("v3.00") / "mdfe_v3.00.xsd" : teste::Schemas("v1.00") / "mdfe_v1.00.xsd";
    const std::string erros = teste::ErrosXsd(documento, xsd);
    if (a.valida) {
        EXPECT_EQ(erros, "") << documento;
    } else {
        // A defect may show up as a schema error or as an alert from the first write. Either is
        // enough, but a defective sample that passes in silence fails the test.
        std::string faltas = erros;
        for (const auto& alerta : alertas) faltas += alerta;
        EXPECT_FALSE(faltas.empty()) << "amostra com defeitos passou sem alerta nem erro";
    }
}

// Names come from the position in this list because file names contain characters that test names
// do not allow. Inserting a sample in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AmostraReal,
    ::testing::Values(
        Amostra{"brdanfe_mdfeProc_v300_signed_prod_32210717781119000141580010000001211000000003.xml",
                TVersaoMDFe::ve300, false, true},
        Amostra{"carbon8_mdfeProc_v300_signed_homolog_rejected611_31210323259427000104580260000000051876827167.xml",
                TVersaoMDFe::ve300, true, true},
        Amostra{"nfelib_MDFe_v300_unsigned_26999999999999999999999999999999999999999991.xml", TVersaoMDFe::ve300, false,
                false},
        Amostra{"nfelib_MDFe_v300_unsigned_41190876676436000167580010000500001000437558.xml", TVersaoMDFe::ve300, true,
                true},
        Amostra{"nfelib_MDFe_v300_unsigned_50170876063965000276580010000011311421039568.xml", TVersaoMDFe::ve300, false,
                true},
        Amostra{"nfelib_MDFe_v300_unsigned_infPag_PIX_41210780568835000181580010402005751006005791.xml",
                TVersaoMDFe::ve300, false, false},
        Amostra{"spedda_MDFe_v100_signed_nonamespace_41140581452880000139580010000000281611743166.xml",
                TVersaoMDFe::ve100, true, false},
        Amostra{"spedda_MDFe_v300_signed_compact_43240186933033000100580010000045181240181540.xml", TVersaoMDFe::ve300,
                true, true},
        Amostra{"spedda_MDFe_v300_unsigned_41211022545265000108580260000004081908511405.xml", TVersaoMDFe::ve300, true,
                false},
        Amostra{"spedda_mdfeProc_v300_signed_homolog_24201201243220000109580010000010891973448530.xml",
                TVersaoMDFe::ve300, true, true},
        Amostra{"spedda_mdfeProc_v300_signed_homolog_41200879549135000160580260000004071215501196.xml",
                TVersaoMDFe::ve300, true, true},
        Amostra{"spedda_mdfeProc_v300_signed_prod_24210240783110000191580010000004731520374563.xml", TVersaoMDFe::ve300,
                true, true},
        Amostra{"spedda_mdfeProc_v300_signed_prod_43250509231544000139580010000050701307347338.xml", TVersaoMDFe::ve300,
                false, true},
        Amostra{"spedda_mdfeProc_v300_signed_tpEmis2_43250509231544000139580010000050701307347338.xml",
                TVersaoMDFe::ve300, false, true}),
    [](const auto& info) { return "amostra" + std::to_string(info.index); });

}  // namespace
}  // namespace lumo
