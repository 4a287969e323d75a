/*
 * Checks that a manifest survives a trip through INI text, comparing generated text rather than
 * walking the fields. A filled model is written as XML and as INI, the INI is read into an empty
 * model, and both outputs must come out again identical. The remaining tests look at section
 * numbering, at keys that are absent, and at values that cannot be converted. Writing XML changes
 * the model, so where INI and XML are both compared the order of the calls matters.
 */
#include "document/MDFeIni.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/Ini.h"
#include "document/ChaveAcesso.h"
#include "document/MDFeR.h"
#include "document/MDFeW.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

// The writer stores results in the model it is given, such as the access key in infMDFe.Id, hence
// the non-const reference. tpAmb is copied from the model because the writer puts its own value
// back into Ide.
std::string Escrever(TMDFe& mdfe, TVersaoMDFe versao) {
    TMDFeW w(mdfe);
    w.VersaoDF = versao;
    w.tpAmb = mdfe.Ide.tpAmb;
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

struct CasoIni {
    TModalMDFe modal;
    TVersaoMDFe versao;
    const char* nome;
};

class IniIdaEVolta : public ::testing::TestWithParam<CasoIni> {};

// Todo campo do modelo passa pelo INI: o XML escrito do modelo relido é o mesmo.
TEST_P(IniIdaEVolta, ModeloCompletoVoltaIgual) {
    TMDFe original;
    teste::PreencherCompleto(original, GetParam().modal);
    // Protocol and signature get fixed text, since nothing here verifies them; they only have to
    // come back unchanged. A filled nProt is also what makes the writer add the protocol to the
    // XML.
    original.procMDFe.nProt = "141250000012345";
    original.procMDFe.cStat = 100;
    original.procMDFe.xMotivo = "Autorizado o uso do MDF-e";
    original.procMDFe.dhRecbto = TDataHora::Criar(2025, 1, 15, 10, 21, 0);
    original.signature.DigestValue = "ZGlnZXN0";
    original.signature.SignatureValue = "YXNzaW5hdHVyYQ==";
    original.signature.X509Certificate = "Y2VydA==";
    // XML comes before INI on purpose: writing completes the model, and the INI then records the
    // completed fields. The reread model below goes through the same two steps in the same order,
    // so the INI texts can be compared.
    const std::string esperado = Escrever(original, GetParam().versao);
    const std::string ini = GerarIniMDFe(original);
    // Escrito em ordem: cada seção aparece uma vez, com suas chaves juntas e sem repetir.
    EXPECT_EQ(TIniTexto(ini).Texto(), ini);
    // The stream overload has to deliver exactly the text that the string overload returns.
    std::ostringstream emBlocos;
    GerarIniMDFe(original, emBlocos);
    EXPECT_EQ(emBlocos.str(), ini);

    TMDFe relido;
    LerIniMDFe(ini, relido);
    EXPECT_EQ(Escrever(relido, GetParam().versao), esperado) << ini;
    EXPECT_EQ(GerarIniMDFe(relido), ini);
}

// Test names must be unique, so the second road case, in layout 1.00, is called rodo100.
INSTANTIATE_TEST_SUITE_P(Modais, IniIdaEVolta,
                         ::testing::Values(CasoIni{TModalMDFe::moRodoviario, TVersaoMDFe::ve300, "rodo"},
                                           CasoIni{TModalMDFe::moAereo, TVersaoMDFe::ve300, "aereo"},
                                           CasoIni{TModalMDFe::moAquaviario, TVersaoMDFe::ve300, "aquav"},
                                           CasoIni{TModalMDFe::moFerroviario, TVersaoMDFe::ve300, "ferrov"},
                                           CasoIni{TModalMDFe::moRodoviario, TVersaoMDFe::ve100, "rodo100"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Each nesting level adds three digits, counted from 001 while Items() counts from 0. So
// infUnidTranspCTe001001001 is the first unit of the first CT-e of the first municipality, and
// infCTe001001 matches Items(0).infCTe.Items(0). Single groups such as valePed carry no number.
TEST(MDFeIni, SecoesRepetidasLevamOIndiceDoPai) {
    TMDFe mdfe;
    teste::PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    const TIniTexto ini(GerarIniMDFe(mdfe));
    EXPECT_EQ(ini.LerTexto("ide", "mod"), mdfe.Ide.modelo);
    EXPECT_TRUE(ini.SecaoExiste("infCIOT001"));
    EXPECT_TRUE(ini.SecaoExiste("valePed"));
    EXPECT_TRUE(ini.SecaoExiste("infPag001"));
    EXPECT_TRUE(ini.SecaoExiste("Comp001001"));
    EXPECT_EQ(ini.LerTexto("infCTe001001", "chCTe"), mdfe.infDoc.infMunDescarga.Items(0).infCTe.Items(0).chCTe);
    EXPECT_TRUE(ini.SecaoExiste("infUnidTranspCTe001001001"));
    EXPECT_FALSE(ini.SecaoExiste("aereo"));  // só o grupo do modal do documento
}

TEST(MDFeIni, ChaveAusenteMantemOValor) {
    TMDFe mdfe;
    mdfe.Ide.nMDF = 77;
    mdfe.emit.xNome = "ANTES";
    // nMDF has no key in this text and must keep 77, while xNome has one and is replaced. Reading
    // therefore merges into the model instead of resetting it.
    LerIniMDFe("[emit]\nxNome=DEPOIS\n[infPercurso001]\nUFPer=SC\n", mdfe);
    EXPECT_EQ(mdfe.Ide.nMDF, 77);
    EXPECT_EQ(mdfe.emit.xNome, "DEPOIS");
    ASSERT_EQ(mdfe.Ide.infPercurso.Count(), 1);
    EXPECT_EQ(mdfe.Ide.infPercurso.Items(0).UFPer, "SC");
}

// Um documento lido, passado pelo INI e gerado de novo: o mesmo documento.
std::string LidoPeloIniEGerado(const std::string& xml, std::string* ini = nullptr) {
    TMDFe lido;
    TMDFeR leitor(lido);
    leitor.Leitor.SetArquivo(xml);
    leitor.LerXml();
    const std::string texto = GerarIniMDFe(lido);
    if (ini) *ini = texto;
    TMDFe relido;
    LerIniMDFe(texto, relido);
    TMDFeW w(relido);
    w.tpAmb = relido.Ide.tpAmb;
    w.tpEmis = relido.Ide.tpEmis;
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

TEST(MDFeIni, LerEGerarDeixaAusenteOQueEstavaAusenteEMantemAChave) {
    TMDFe mdfe;
    teste::PreencherMinimo(mdfe, TModalMDFe::moAquaviario);
    mdfe.aquav.tpNav.reset();
    mdfe.Ide.tpTransp = TTransportadorMDFe::ttNenhum;
    // Chave com código numérico 00000000 (um documento autorizado assim existe).
    Escrever(mdfe, TVersaoMDFe::ve300);
    // Skips the "MDFe" prefix and keeps the first 35 digits, up to the numeric code. Adding 8
    // zeros and the check digit gives 35 + 8 + 1 = 44 digits again.
    std::string chave = mdfe.infMDFe.Id.substr(4, 35) + "00000000";
    bool ok;
    chave += std::to_string(DigitoChaveAcesso(chave, ok));
    // A zero cMDF would normally make the writer draw a code. With a complete key already in the
    // Id, that key must be kept, as the two assertions after the write confirm.
    mdfe.Ide.cMDF = 0;
    mdfe.infMDFe.Id = "MDFe" + chave;
    mdfe.procMDFe.nProt = "141250000012345";
    mdfe.procMDFe.cStat = 100;
    mdfe.procMDFe.dhRecbto = TDataHora::Criar(2025, 1, 15, 10, 21, 0);
    // The offset received with the protocol must travel through the INI; if it were lost, the
    // writer would fall back to the offset of the state.
    mdfe.procMDFe.dhRecbtoFuso = "-04:00";
    const std::string original = Escrever(mdfe, TVersaoMDFe::ve300);
    ASSERT_NE(original.find("Id=\"MDFe" + chave + "\""), std::string::npos);
    ASSERT_NE(original.find("<cMDF>00000000</cMDF>"), std::string::npos);

    std::string ini;
    EXPECT_EQ(LidoPeloIniEGerado(original, &ini), original);
    const TIniTexto lido(ini);
    // Optional values that were absent from the XML must have no key at all in the INI. A written
    // default would look like a value that had been given.
    for (const auto& [secao, chaveIni] :
         {std::pair{"ide", "tpTransp"}, {"ide", "indCanalVerde"}, {"ide", "indCarregaPosterior"}, {"aquav", "tpNav"}})
        EXPECT_FALSE(lido.ChaveExiste(secao, chaveIni)) << chaveIni;
    EXPECT_EQ(original.find("<tpNav>"), std::string::npos);
    EXPECT_NE(original.find("<dhRecbto>2025-01-15T10:21:00-04:00</dhRecbto>"), std::string::npos);
}

TEST(MDFeIni, ValorQueNaoSeConverteViraAlertaComAChave) {
    // Covers a day that does not exist, a negative number, one with too many digits, text mixed
    // with digits, and codes outside their lists. The words nan and inf are here because common
    // number parsers accept them.
    const struct {
        const char* secao;
        const char* chave;
        const char* valor;
    } casos[] = {
        {"ide", "dhEmi", "31/02/2025"}, {"ide", "nMDF", "-5"},    {"ide", "nMDF", "99999999999999"},
        {"ide", "cMDF", "12a"},         {"tot", "vCarga", "nan"}, {"tot", "vCarga", "inf"},
        {"ide", "modal", "9"},          {"ide", "tpEmis", "X"},   {"ide", "dhIniViagem", "ontem"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.chave) + "=" + c.valor);
        TMDFe mdfe;
        mdfe.Ide.nMDF = 77;
        mdfe.tot.vCarga = 10;
        // Kept so that the INI of the model before and after reading can be compared, which shows
        // that a refused value leaves the old one in place.
        const TMDFe antes = mdfe;
        const auto alertas = LerIniMDFe("[" + std::string(c.secao) + "]\n" + c.chave + "=" + c.valor + "\n", mdfe);
        ASSERT_EQ(alertas.size(), 1u);
        // rfind with position 0 tests for a prefix only, so the alert may go on with further
        // explanation after the quoted value.
        EXPECT_EQ(
            alertas[0].rfind("[" + std::string(c.secao) + "] " + c.chave + ": valor inválido \"" + c.valor + "\"", 0),
            0u)
            << alertas[0];
        EXPECT_EQ(GerarIniMDFe(mdfe), GerarIniMDFe(antes));  // nada trocado
    }
    TMDFe mdfe;
    // The accepted forms give no alert: a date without seconds, and a decimal comma, where 1234,56
    // is read as 1234.56.
    EXPECT_TRUE(LerIniMDFe("[ide]\nnMDF=12\ndhEmi=28/02/2025 10:00\nmodal=1\n[tot]\nvCarga=1234,56\n", mdfe).empty());
    EXPECT_EQ(mdfe.Ide.nMDF, 12);
    EXPECT_DOUBLE_EQ(mdfe.tot.vCarga, 1234.56);
}

}  // namespace
}  // namespace lumo
