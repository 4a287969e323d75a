/*
 * Fixes the XML that the writer produces and what it leaves in the model. Most tests fill a model
 * with a shared helper, change a few fields, write it, and look for exact fragments of text or
 * alerts. Others validate the result against the schemas, rebuild only the end of a text, or use a
 * temporary municipality table. The writer completes the model while writing, storing the access
 * key among other things, so several tests write twice or read the model back afterwards.
 */
#include "document/MDFeW.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/Excecoes.h"
#include "document/ChaveAcesso.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

using teste::PreencherCompleto;
using teste::PreencherMinimo;

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Contar(const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (auto pos = texto.find(trecho); pos != std::string::npos; pos = texto.find(trecho, pos + 1)) ++n;
    return n;
}

// Joins all alerts into one text, used both for searching and as the message of a failed
// assertion.
std::string Alertas(const TGerador& g) {
    std::string todos;
    for (const auto& a : g.ListaDeAlertas) todos += a + "\n";
    return todos;
}

// The environment is fixed here and ends up in the model, whatever mdfe.Ide.tpAmb held before. The
// signature option stays at its default, which writes no block for an unsigned model.
std::string Escrever(TMDFe& mdfe, TVersaoMDFe versao = TVersaoMDFe::ve300) {
    TMDFeW w(mdfe);
    w.VersaoDF = versao;
    w.tpAmb = TkmrTipoAmbiente::taHomologacao;
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

// O grupo do modal, sozinho, no namespace do MDF-e: como a coleção o valida.
std::string GrupoDoModal(const std::string& xml, const std::string& nome) {
    const std::string abre = "<" + nome + ">";
    const auto inicio = xml.find(abre);
    const auto fim = xml.find("</" + nome + ">");
    if (inicio == std::string::npos || fim == std::string::npos) return {};
    return "<" + nome + " xmlns=\"" + kNameSpaceMDFe + "\">" +
           xml.substr(inicio + abre.size(), fim + nome.size() + 3 - inicio - abre.size());
}

// One mode in one size. grupo is the tag looked for in the XML and also supplies the first half of
// the test name.
struct CasoSchema {
    TModalMDFe modal;
    bool completo;
    const char* grupo;
    const char* schemaModal;
};

void PrintTo(const CasoSchema& c, std::ostream* os) {
    *os << c.grupo << (c.completo ? " completo" : " minimo");
}

class SchemaOficial : public ::testing::TestWithParam<CasoSchema> {};

TEST_P(SchemaOficial, DocumentoEModalValidam) {
    const auto& c = GetParam();
    const auto pasta = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(pasta / "mdfe_v3.00.xsd");

    TMDFe mdfe;
    c.completo ? PreencherCompleto(mdfe, c.modal) : PreencherMinimo(mdfe, c.modal);
    TMDFeW w(mdfe);
    w.tpAmb = TkmrTipoAmbiente::taHomologacao;
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.Opcoes.GerarTagAssinatura = TkmrTagAssinatura::taSempre;
    // Only the complete cases add the CSRT data, so the schema sees documents with and without
    // those fields.
    if (c.completo) {
        w.IdCSRT = 1;
        w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    }
    // The first run creates the access key that the QR code needs; the second one writes the
    // document with the QR code in it. Both must finish without alerts.
    ASSERT_TRUE(w.GerarXml()) << Alertas(w.Gerador);
    mdfe.infMDFeSupl.qrCodMDFe =
        "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + mdfe.infMDFe.Id.substr(4) + "&tpAmb=2";
    ASSERT_TRUE(w.GerarXml()) << Alertas(w.Gerador);
    const std::string& xml = w.Gerador.ArquivoFormatoXML;

    EXPECT_EQ(teste::ErrosXsd(xml, pasta / "mdfe_v3.00.xsd"), "") << xml;
    // The mode group is validated a second time on its own, against the schema of that mode. The
    // check for an empty result separates a group that was not found from one that is invalid.
    const std::string modal = GrupoDoModal(xml, c.grupo);
    ASSERT_FALSE(modal.empty());
    EXPECT_EQ(teste::ErrosXsd(modal, pasta / c.schemaModal), "") << modal;
}

INSTANTIATE_TEST_SUITE_P(
    Modais, SchemaOficial,
    ::testing::Values(CasoSchema{TModalMDFe::moRodoviario, true, "rodo", "mdfeModalRodoviario_v3.00.xsd"},
                      CasoSchema{TModalMDFe::moRodoviario, false, "rodo", "mdfeModalRodoviario_v3.00.xsd"},
                      CasoSchema{TModalMDFe::moAereo, true, "aereo", "mdfeModalAereo_v3.00.xsd"},
                      CasoSchema{TModalMDFe::moAereo, false, "aereo", "mdfeModalAereo_v3.00.xsd"},
                      CasoSchema{TModalMDFe::moAquaviario, true, "aquav", "mdfeModalAquaviario_v3.00.xsd"},
                      CasoSchema{TModalMDFe::moAquaviario, false, "aquav", "mdfeModalAquaviario_v3.00.xsd"},
                      CasoSchema{TModalMDFe::moFerroviario, true, "ferrov", "mdfeModalFerroviario_v3.00.xsd"},
                      CasoSchema{TModalMDFe::moFerroviario, false, "ferrov", "mdfeModalFerroviario_v3.00.xsd"}),
    [](const auto& info) { return std::string(info.param.grupo) + (info.param.completo ? "Completo" : "Minimo"); });

TEST(MDFeW, Leiaute100ValidaNosSchemasDaVersao) {
    const auto pasta = teste::Schemas("v1.00");
    EXIGIR_FIXTURE(pasta / "mdfe_v1.00.xsd");
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    mdfe.rodo.RNTRC = "12345678";
    mdfe.rodo.veicTracao.UF = "PR";  // exigido no 1.00
    TMDFeW w(mdfe);
    w.VersaoDF = TVersaoMDFe::ve100;
    // The block is requested although the model is unsigned, so that the schema receives a
    // document with its signature element in place.
    w.Opcoes.GerarTagAssinatura = TkmrTagAssinatura::taSempre;
    ASSERT_TRUE(w.GerarXml()) << Alertas(w.Gerador);
    const std::string& xml = w.Gerador.ArquivoFormatoXML;
    // Layout 1.00 writes the time without an offset, while 3.00 appends one such as -03:00.
    EXPECT_NE(xml.find("<dhEmi>2025-01-15T10:20:30</dhEmi>"), std::string::npos);
    EXPECT_NE(xml.find("versaoModal=\"1.00\""), std::string::npos);
    EXPECT_EQ(teste::ErrosXsd(xml, pasta / "mdfe_v1.00.xsd"), "") << xml;
    EXPECT_EQ(teste::ErrosXsd(GrupoDoModal(xml, "rodo"), pasta / "mdfeModalRodoviario_v1.00.xsd"), "");
}

TEST(MDFeW, SemProtocoloNemDeclaracao) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    const std::string xml = Escrever(mdfe);
    EXPECT_EQ(xml.rfind("<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe versao=\"3.00\" Id=\"MDFe", 0),
              0u);
    EXPECT_EQ(xml.substr(xml.size() - 7), "</MDFe>");
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    EXPECT_EQ(xml.find("<Signature xmlns"), std::string::npos);  // não assinado: sem o bloco
    // Writing also updates the model: layout, document model 58 and the writer's environment are
    // stored there, not just put in the text.
    EXPECT_EQ(mdfe.infMDFe.versao, 3.0);
    EXPECT_EQ(mdfe.Ide.modelo, "58");
    EXPECT_EQ(mdfe.Ide.tpAmb, TkmrTipoAmbiente::taHomologacao);
}

TEST(MDFeW, ComProtocoloEnvolveEmMdfeProc) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    // A reference into the model, so the changes made further down take effect in the next
    // Escrever without assigning anything back.
    auto& prot = mdfe.procMDFe;
    prot.tpAmb = TkmrTipoAmbiente::taHomologacao;
    prot.verAplic = "RS20250101";
    prot.chMDFe = "41250112345678000195580010000001231076543210";
    prot.dhRecbto = TDataHora::Criar(2025, 1, 15, 10, 21, 0);
    prot.nProt = "941250000012345";
    prot.digVal = "abc=";
    prot.cStat = 100;
    prot.xMotivo = "Autorizado o uso do MDF-e";
    const std::string xml = Escrever(mdfe);
    EXPECT_EQ(xml.rfind("<mdfeProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><MDFe xmlns=", 0), 0u);
    const std::string protocolo =
        "</MDFe><protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS20250101</verAplic>"
        "<chMDFe>41250112345678000195580010000001231076543210</chMDFe>"
        "<dhRecbto>2025-01-15T10:21:00-03:00</dhRecbto><nProt>941250000012345</nProt>"
        "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>"
        "</infProt></protMDFe></mdfeProc>";
    // Comparing the whole tail also proves that nothing follows mdfeProc and that infFisco is
    // absent while there is no message.
    EXPECT_EQ(xml.substr(xml.size() - protocolo.size()), protocolo);  // sem o lido, o fuso da UF
    prot.dhRecbtoFuso = "-04:00";                                     // o que a autoridade deu vale
    EXPECT_NE(Escrever(mdfe).find("<dhRecbto>2025-01-15T10:21:00-04:00</dhRecbto>"), std::string::npos);

    // With a message code and text, the infFisco group appears after infProt and inside protMDFe.
    prot.cMsg = 5;
    prot.xMsg = "Mensagem";
    EXPECT_NE(Escrever(mdfe).find("</infProt><infFisco><cMsg>5</cMsg><xMsg>Mensagem</xMsg></infFisco></protMDFe>"),
              std::string::npos);
}

// A cauda se refaz no texto que o chamador levou, com o que ele pôs na frente, tantas vezes
// quantas o modelo mudar depois de infMDFe; um texto que não é o gerado por último volta
// gerado por inteiro.
TEST(MDFeW, RefazerCaudaTrocaSoOFimDoTextoLevado) {
    TMDFe mdfe;
    PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    TMDFeW w(mdfe);
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.GerarXml();
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The move takes the text away from the writer, so RefazerCauda has to work on the caller's
    // string, declaration included.
    std::string levado = declaracao + std::move(w.Gerador.ArquivoFormatoXML);
    bool semAlertas = false;
    // Two rounds show that the tail can be replaced again after it was already replaced once. The
    // QR code comes after infMDFe, so changing it touches only the tail.
    for (const char* qrCode : {"https://sefaz.exemplo/qrcode?chMDFe=1", "https://sefaz.exemplo/qrcode?chMDFe=2"}) {
        mdfe.infMDFeSupl.qrCodMDFe = qrCode;
        semAlertas = w.RefazerCauda(levado);
        EXPECT_NE(levado.find(qrCode), std::string::npos);
    }
    // Copied because the full run on the next line renews the list. Rebuilding the tail must
    // report the same result and the same alerts as writing everything again.
    const std::vector<std::string> alertas = w.Gerador.ListaDeAlertas;
    EXPECT_EQ(w.GerarXml(), semAlertas);
    EXPECT_EQ(w.Gerador.ListaDeAlertas, alertas);
    const std::string completo = w.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(levado, declaracao + completo);

    // Without its last character this is no longer the text generated last, so the writer has to
    // replace it with the complete document.
    std::string alheio = completo.substr(0, completo.size() - 1);
    w.RefazerCauda(alheio);
    EXPECT_EQ(alheio, completo);
}

TEST(MDFeW, ChaveSorteadaFicaNoModelo) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    // With code 0 and no key yet, the writer draws the numeric code and stores it in the model.
    mdfe.Ide.cMDF = 0;
    const std::string primeiro = Escrever(mdfe);
    const std::string chave = mdfe.infMDFe.Id.substr(4);
    EXPECT_TRUE(ChaveAcessoValida(chave));
    EXPECT_NE(mdfe.Ide.cMDF, 0);
    EXPECT_EQ(mdfe.Ide.cDV, chave.back() - '0');
    // The second write must reuse the stored code; drawing another one would change the key and
    // therefore the document.
    EXPECT_EQ(Escrever(mdfe), primeiro);
    // Within the 44 digits, the numeric code takes the 8 that start at index 35, and the check
    // digit is the last one.
    EXPECT_NE(primeiro.find("<cMDF>" + chave.substr(35, 8) + "</cMDF>"), std::string::npos);
}

TEST(MDFeW, ChaveDoExemploComCodigoInformado) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    mdfe.Ide.cUF = 35;
    mdfe.Ide.dhEmi = TDataHora::Criar(2024, 3, 10);
    const std::string xml = Escrever(mdfe);
    // The key reads 35 (state), 2403 (year and month), the CNPJ, 58 (model), 001 (series),
    // 000000123 (number), 1 (emission type), 07654321 (code) and 9. Weights 2 to 9, repeated from
    // the right, give 662 for the first 43 digits; 662 mod 11 is 2, and 11 - 2 = 9.
    EXPECT_EQ(mdfe.infMDFe.Id, "MDFe35240312345678000195580010000001231076543219");
    EXPECT_NE(xml.find("<cMDF>07654321</cMDF><cDV>9</cDV>"), std::string::npos);
}

TEST(MDFeW, DocumentosPorTipoDeEmitente) {
    TMDFe mdfe;
    PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    // Adds one NF-e beside the CT-e documents already filled in, so both lists have content and
    // one of them has to be dropped whatever the emitter.
    mdfe.infDoc.infMunDescarga.Items(0).infNFe.New().chNFe = teste::ChaveDeTeste(55, 9);
    // Cada emitente lista um tipo; a outra lista fica de fora do XML, com um alerta.
    const struct {
        TTpEmitenteMDFe tpEmit;
        const char* escrito;
        const char* deFora;
        const char* alerta;
    } casos[] = {
        {TTpEmitenteMDFe::teTransportadora, "<infCTe>", "<infNFe>", "1 NF-e/NF não escrita(s)"},
        {TTpEmitenteMDFe::teTranspCargaPropria, "<infNFe>", "<infCTe>", "CT-e/CT não escrito(s)"},
    };
    for (const auto& c : casos) {
        mdfe.Ide.tpEmit = c.tpEmit;
        TMDFeW w(mdfe);
        w.GerarXml();
        const std::string& xml = w.Gerador.ArquivoFormatoXML;
        EXPECT_NE(xml.find(c.escrito), std::string::npos);
        EXPECT_EQ(xml.find(c.deFora), std::string::npos);
        EXPECT_NE(Alertas(w.Gerador).find(c.alerta), std::string::npos) << Alertas(w.Gerador);
    }
}

TEST(MDFeW, InformacoesComplementaresAte5000) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    // The limit is inclusive: 5000 characters give no alert and 5001 do. Each round replaces
    // infCpl, so the model can be reused.
    for (const auto& [tamanho, alerta] : {std::pair{5000, false}, {5001, true}}) {
        mdfe.infAdic.infCpl = std::string(static_cast<std::size_t>(tamanho), 'x');
        TMDFeW w(mdfe);
        w.GerarXml();
        EXPECT_EQ(Alertas(w.Gerador).find("infCpl") != std::string::npos, alerta) << tamanho;
    }
}

TEST(MDFeW, EntregaParcialSoNoAereo) {
    TMDFe aereo;
    PreencherCompleto(aereo, TModalMDFe::moAereo);
    // Quantities are written with four decimal places, so 10 becomes 10.0000.
    EXPECT_NE(Escrever(aereo).find(
                  "<infEntregaParcial><qtdTotal>10.0000</qtdTotal><qtdParcial>4.0000</qtdParcial></infEntregaParcial>"),
              std::string::npos);
    TMDFe rodo;
    PreencherCompleto(rodo, TModalMDFe::moRodoviario);
    EXPECT_EQ(Escrever(rodo).find("infEntregaParcial"), std::string::npos);
}

TEST(MDFeW, AssinaturaConformeAOpcao) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    // Each call makes a new writer but uses the same model by reference, so the signature set
    // halfway through the test affects the calls after it.
    auto escreverCom = [&](TkmrTagAssinatura opcao) {
        TMDFeW w(mdfe);
        w.Opcoes.GerarTagAssinatura = opcao;
        w.GerarXml();
        return w.Gerador.ArquivoFormatoXML;
    };
    using enum TkmrTagAssinatura;
    // The two conditional options are opposites: on an unsigned model the first writes no block
    // and the second writes one. After the signature is filled in, the second has to stop writing
    // it.
    EXPECT_EQ(escreverCom(taSomenteSeAssinada).find("<Signature xmlns"), std::string::npos);
    EXPECT_NE(escreverCom(taSomenteParaNaoAssinada).find("<Signature xmlns"), std::string::npos);
    mdfe.signature.DigestValue = "ZGlnZXN0";
    mdfe.signature.SignatureValue = "YXNzaW5hdHVyYQ==";
    mdfe.signature.X509Certificate = std::string(1800, 'A');  // certificado real passa de 999
    const std::string xml = escreverCom(taSomenteSeAssinada);
    const std::string chave = mdfe.infMDFe.Id.substr(4);
    // The Reference must point to the Id of this very document, so the expected text is put
    // together with the key that the writer has just stored.
    EXPECT_NE(xml.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                       "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                       "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
                       "<Reference URI=\"#MDFe" +
                       chave +
                       "\"><Transforms>"
                       "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                       "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                       "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
                       "<DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
                       "<SignatureValue>YXNzaW5hdHVyYQ==</SignatureValue><KeyInfo><X509Data><X509Certificate>"),
              std::string::npos);
    // The writer also sets the URI in the model. The 1800-character certificate must not cause a
    // length alert in the signature's own generator.
    EXPECT_EQ(mdfe.signature.URI, "#MDFe" + chave);
    EXPECT_TRUE(mdfe.signature.Gerador.ListaDeAlertas.empty());
    EXPECT_EQ(escreverCom(taNunca).find("<Signature xmlns"), std::string::npos);
    EXPECT_EQ(escreverCom(taSomenteParaNaoAssinada).find("<Signature xmlns"), std::string::npos);
}

// A signature can be written on its own, before it has values: the tags come out empty and the
// call still succeeds. The indentation level has to be back at 0 at the end, or a later generation
// would start shifted.
TEST(MDFeW, AssinaturaVaziaEIndentada) {
    TSignature sig;
    sig.URI = "#MDFe1";
    sig.Gerador.Opcoes.IdentarXML = true;
    ASSERT_TRUE(sig.GerarXML());
    const std::string& xml = sig.Gerador.ArquivoFormatoXML;
    EXPECT_NE(xml.find("<DigestValue></DigestValue>"), std::string::npos);
    EXPECT_EQ(sig.Gerador.Opcoes.NivelIdentacao, 0);
    EXPECT_NE(xml.find("\r\n   <SignedInfo>\r\n"), std::string::npos);
}

TEST(MDFeW, FusoDaEmissaoEOpcionaisDaIdentificacao) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    mdfe.Ide.cUF = 35;
    // Indicators left at tiNao, an unset tpTransp and an empty dhIniViagem produce no tag at all.
    // Only tiSim is written, as 1.
    std::string xml = Escrever(mdfe);
    EXPECT_NE(xml.find("<dhEmi>2025-01-15T10:20:30-03:00</dhEmi>"), std::string::npos);
    EXPECT_EQ(xml.find("indCanalVerde"), std::string::npos);
    EXPECT_EQ(xml.find("indCarregaPosterior"), std::string::npos);
    EXPECT_EQ(xml.find("tpTransp"), std::string::npos);
    EXPECT_EQ(xml.find("dhIniViagem"), std::string::npos);
    mdfe.Ide.indCanalVerde = TIndicador::tiSim;
    xml = Escrever(mdfe);
    EXPECT_NE(xml.find("<indCanalVerde>1</indCanalVerde>"), std::string::npos);
}

TEST(MDFeW, MaximoDeMunicipiosDeCarregamento) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    // The minimal model already has one loading municipality, so 50 more make 51, one above the
    // limit.
    for (int i = 0; i < 50; ++i) {
        auto& m = mdfe.Ide.infMunCarrega.New();
        m.cMunCarrega = teste::kSaoPaulo;
        m.xMunCarrega = "Sao Paulo";
    }
    TMDFeW w(mdfe);
    EXPECT_FALSE(w.GerarXml());
    // Exceeding the limit is reported but cuts nothing: all 51 groups are written, with a single
    // alert for the whole list rather than one for each extra item.
    EXPECT_EQ(Contar(w.Gerador.ArquivoFormatoXML, "<infMunCarrega>"), 51u);
    ASSERT_EQ(w.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_EQ(w.Gerador.ListaDeAlertas[0],
              "TAG:<ide> ID:#020/infMunCarrega() - Número de ocorrências maior que o máximo "
              "permitido - Máximo 50.");
}

TEST(MDFeW, AlertasDeConteudo) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    mdfe.Ide.UFFim = "XX";
    mdfe.emit.enderEmit.cMun = 4106901;  // dígito errado
    auto& mun = mdfe.infDoc.infMunDescarga.Items(0);
    mun.cMunDescarga = 3550000;
    // Replaces the last digit with one that surely differs: 0 becomes 1 and anything else becomes
    // 0. The check digit of the key is then wrong whatever the helper generated.
    mun.infCTe.Items(0).chCTe.back() = mun.infCTe.Items(0).chCTe.back() == '0' ? '1' : '0';
    TMDFeW w(mdfe);
    EXPECT_FALSE(w.GerarXml());
    const std::string alertas = Alertas(w.Gerador);
    // Four separate errors must all be reported in a single run, so an invalid field does not stop
    // the writer from checking the rest.
    for (const char* esperado : {"ID:#019/UFFim(Sigla da UF) - Conteúdo inválido.",
                                 "TAG:<emit><enderEmit> ID:#035/cMun(Código IBGE do município) - Conteúdo inválido.",
                                 "ID:#045/cMunDescarga(Código IBGE do município) - Conteúdo inválido.",
                                 "ID:#049/chCTe(Chave de acesso do CT-e referenciado) - Conteúdo inválido."})
        EXPECT_NE(alertas.find(esperado), std::string::npos) << esperado << "\n" << alertas;
}

TEST(MDFeW, SoOGrupoDoModalEscolhido) {
    TMDFe mdfe;
    PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    // Data left in the groups of other modes must be ignored, since Ide.modal alone chooses which
    // group is written.
    mdfe.aereo.nac = "PR";
    mdfe.aquav.irin = "X";
    mdfe.ferrov.xPref = "P";
    const std::string xml = Escrever(mdfe);
    EXPECT_NE(xml.find("<infModal versaoModal=\"3.00\"><rodo>"), std::string::npos);
    for (const char* outro : {"<aereo>", "<aquav>", "<ferrov>"}) EXPECT_EQ(xml.find(outro), std::string::npos);
}

TEST(MDFeW, ValePedagio) {
    TMDFe mdfe;
    PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    const std::string xml = Escrever(mdfe);
    // The toll voucher payer appears as a CNPJ or as a CPF, each in its own tag. Codes are padded
    // to a fixed width, so 7 is written as 07 and instalment 1 as 001.
    EXPECT_NE(xml.find("<CNPJPg>12345678000195</CNPJPg><nCompra>998877</nCompra><vValePed>123.45</"
                       "vValePed><tpValePed>01</tpValePed>"),
              std::string::npos);
    EXPECT_NE(xml.find("<CPFPg>52998224725</CPFPg>"), std::string::npos);
    EXPECT_NE(xml.find("</disp><categCombVeic>07</categCombVeic></valePed>"), std::string::npos);
    EXPECT_NE(xml.find("<vContrato>900.00</vContrato><indAltoDesemp>1</indAltoDesemp><indPag>1</indPag>"),
              std::string::npos);
    EXPECT_NE(xml.find("<nParcela>001</nParcela>"), std::string::npos);
    // This payment has no indAltoDesemp between the contract value and indPag, unlike the one
    // above, where it is written as 1.
    EXPECT_NE(xml.find("<vContrato>50.00</vContrato><indPag>0</indPag><infBanc><PIX>chave@pix.com</PIX>"),
              std::string::npos);
}

TEST(MDFeW, TextoLimpoEQuebrasDeLinha) {
    TMDFe mdfe;
    PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    const std::string xml = Escrever(mdfe);
    // Checks texts in the form in which they reach the XML: the ampersand is escaped, the lines of
    // infCpl are joined with a semicolon, and the phone number holds digits only.
    EXPECT_NE(xml.find("<xFant>Lumo &amp; Cia</xFant>"), std::string::npos);
    EXPECT_NE(xml.find("<infCpl>Entregar;no portao 2</infCpl>"), std::string::npos);
    EXPECT_NE(xml.find("<xMunDescarga>Sao Paulo</xMunDescarga>"), std::string::npos);
    EXPECT_NE(xml.find("<fone>4133334444</fone>"), std::string::npos);
}

TEST(MDFeW, HashCSRT) {
    TMDFe mdfe;
    PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    // State and date are fixed because they are part of the access key, and the key is part of the
    // hashed text; any other value would change the expected hash. IdCSRT 1 is written with three
    // digits, as 001.
    mdfe.Ide.cUF = 35;
    mdfe.Ide.dhEmi = TDataHora::Criar(2024, 3, 10);
    TMDFeW w(mdfe);
    w.IdCSRT = 1;
    w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    w.GerarXml();
    // Base64(SHA-1("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO" + chave)), calculado à parte.
    EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("<idCSRT>001</idCSRT><hashCSRT>RF8qspVYxZVRuzAtcHgtuiRIK4M=</hashCSRT>"),
              std::string::npos);
}

// Gives each test its own small municipality table on disk and removes it afterwards. The
// directory name includes the process id, so test processes running side by side do not share it.
class NormalizacaoMunicipio : public ::testing::Test {
  protected:
    void SetUp() override {
        pasta = std::filesystem::temp_directory_path() / ("mdfe-municipios-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test reads it. Entries have the form code;name, and the first line is a comment.
        std::ofstream(pasta / kArquivoMunicipios) << "# tabela\n4106902;Curitiba\n3550308;São Paulo\n";
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }

    // Receives the directory that holds the table, not the file itself.
    std::string EscreverNormalizado(TMDFe& mdfe, const std::string& caminho) {
        TMDFeW w(mdfe);
        w.Opcoes.NormatizarMunicipios = true;
        w.Opcoes.PathArquivoMunicipios = caminho;
        w.GerarXml();
        return w.Gerador.ArquivoFormatoXML;
    }

    std::filesystem::path pasta;
};

TEST_F(NormalizacaoMunicipio, CodigoPeloNomeENomePeloCodigo) {
    TMDFe mdfe;
    PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    // Code 0 means that it must be found by name. "SAO PAULO" has to match "São Paulo" despite
    // case and accent, and the name is written as it was given, not as in the table.
    mdfe.emit.enderEmit.cMun = 0;
    mdfe.emit.enderEmit.xMun = "SAO PAULO";
    mdfe.emit.enderEmit.UF = "SP";
    EXPECT_NE(EscreverNormalizado(mdfe, pasta.string()).find("<cMun>3550308</cMun><xMun>SAO PAULO</xMun>"),
              std::string::npos);
    // The other direction: the name comes from the table. The table has no state column, so PR has
    // to be derived from the code.
    mdfe.emit.enderEmit.cMun = 4106902;
    mdfe.emit.enderEmit.xMun = "";
    mdfe.emit.enderEmit.UF = "";
    EXPECT_NE(EscreverNormalizado(mdfe, pasta.string()).find("<cMun>4106902</cMun><xMun>Curitiba</xMun><UF>PR</UF>"),
              std::string::npos);
    // A directory that does not exist ends in an exception instead of writing the municipality
    // without normalizing it.
    EXPECT_THROW(EscreverNormalizado(mdfe, (pasta / "nada").string()), ELumoDFeException);
}

}  // namespace
}  // namespace lumo
