/*
 * Checks both directions of the MDF-e service messages: requests written from fields to XML, and
 * replies read from XML into fields. Requests and several sample replies also go through the XSD
 * schemas, so a change of order or format shows up even where no assertion names it. Reply tests
 * put the text into Leitor or XmlRetorno first, then call the read method, then look at status,
 * protocols and events. The last test joins a generated manifest and its protocol into one
 * processed document.
 */
#include <gtest/gtest.h>

#include "document/ChaveAcesso.h"
#include "document/MDFeW.h"
#include "document/PedidosMDFe.h"
#include "document/RetornosMDFe.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

// Must stay above kStatus107 and kLote103: strings at namespace scope are initialised in the order
// they are defined in the file, and those two are built from this one.
const std::string kNs = "xmlns=\"http://www.portalfiscal.inf.br/mdfe\"";

std::filesystem::path Schema(const std::string& nome) {
    return teste::Schemas("v3.00") / nome;
}

// An empty error text means the document passed. The do/while wrapper makes the macro a single
// statement that needs its semicolon. The xml argument is expanded twice, though the second time
// is evaluated only when the check fails, so pass an expression that gives the same text each
// time.
#define VALIDAR(xml, schema)                                    \
    do {                                                        \
        const auto caminhoXsd = Schema(schema);                 \
        EXIGIR_FIXTURE(caminhoXsd);                             \
        EXPECT_EQ(teste::ErrosXsd(xml, caminhoXsd), "") << xml; \
    } while (0)

// The last constructor argument decides whether cUF is written: with false the 35 set here stays
// out of the text, with true the element follows tpAmb. The second request sets no field, so it
// also fixes the defaults, tpAmb 1 and cUF 0.
TEST(Pedidos, StatusNumaLinha) {
    TConsStatServ pedido("3.00", DeclaracaoNameSpaceMDFe(), "MDFe", false);
    pedido.tpAmb = TkmrTipoAmbiente::taHomologacao;
    pedido.cUF = 35;
    const std::string xml = pedido.GerarXML();
    EXPECT_EQ(xml,
              "<consStatServMDFe " + kNs + " versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServMDFe>");
    VALIDAR(xml, "consStatServMDFe_v3.00.xsd");
    TConsStatServ comUF("3.00", DeclaracaoNameSpaceMDFe(), "MDFe", true);
    EXPECT_NE(comUF.GerarXML().find("<tpAmb>1</tpAmb><cUF>0</cUF><xServ>"), std::string::npos);
}

TEST(Pedidos, Recibo) {
    TConsReciDFe pedido("3.00", DeclaracaoNameSpaceMDFe(), "MDFe");
    pedido.tpAmb = TkmrTipoAmbiente::taHomologacao;
    pedido.nRec = "359000011934294";
    ASSERT_TRUE(pedido.GerarXML());
    VALIDAR(pedido.Gerador.ArquivoFormatoXML, "consReciMDFe_v3.00.xsd");
    EXPECT_EQ(pedido.ObterNomeArquivo(), "359000011934294-ped-rec.xml");
    // A receipt number of two digits is refused through the return value, not through an
    // exception.
    pedido.nRec = "12";
    EXPECT_FALSE(pedido.GerarXML());
}

TEST(Pedidos, SituacaoComChaveInvalidaAindaGeraODocumento) {
    TConsSitMDFe pedido;
    pedido.Versao = "3.00";
    pedido.chMDFe = teste::ChaveDeTeste(58, 5);
    // The message after the assertion is evaluated only on failure. That matters here, because a
    // successful run may leave the alert list empty, and front() needs an element.
    ASSERT_TRUE(pedido.GerarXML()) << pedido.Gerador.ListaDeAlertas.front();
    VALIDAR(pedido.Gerador.ArquivoFormatoXML, "consSitMDFe_v3.00.xsd");
    // Changes the last digit, which is the check digit, to one that is certain to differ: a final
    // 7 becomes 0 and a final 0 becomes 1. The bad key still reaches the text, so the presence of
    // XML proves nothing and the caller has to look at the return value.
    pedido.chMDFe.back() = pedido.chMDFe.back() == '0' ? '1' : '0';
    EXPECT_FALSE(pedido.GerarXML());
    EXPECT_NE(pedido.Gerador.ArquivoFormatoXML.find("<chMDFe>" + pedido.chMDFe + "</chMDFe>"), std::string::npos);
    // The object has generated twice by now, so a count of one also shows that the valid first run
    // leaves nothing in the list.
    ASSERT_EQ(pedido.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_NE(pedido.Gerador.ListaDeAlertas[0].find("ID:CP05/chMDFe() - Chave do MDFe inválida"), std::string::npos);
}

TEST(Pedidos, NaoEncerradosComOTilDoServico) {
    TConsMDFeNaoEnc pedido;
    pedido.Versao = "3.00";
    // Punctuation is removed before writing, and the 14 digits that remain go out as CNPJ.
    pedido.CNPJCPF = "12.345.678/0001-95";
    pedido.Gerador.Opcoes.RetirarAcentos = false;  // como o serviço que envia
    ASSERT_TRUE(pedido.GerarXML()) << pedido.Gerador.ListaDeAlertas.front();
    // This is a reference to the generator's text, not a copy, so the next GerarXML changes what
    // it shows. The second validation therefore names the field directly.
    const std::string& xml = pedido.Gerador.ArquivoFormatoXML;
    EXPECT_NE(xml.find("<xServ>CONSULTAR NÃO ENCERRADOS</xServ><CNPJ>12345678000195</CNPJ>"), std::string::npos);
    VALIDAR(xml, "consMDFeNaoEnc_v3.00.xsd");
    // Reuses the same object with a CPF of 11 digits. The result is judged by the schema alone.
    pedido.CNPJCPF = "529.982.247-25";
    ASSERT_TRUE(pedido.GerarXML());
    VALIDAR(pedido.Gerador.ArquivoFormatoXML, "consMDFeNaoEnc_v3.00.xsd");
}

// Respostas reais: recibo 104 com protocolo 100 e com rejeição 204.
TEST(Retornos, ReciboRealDoEnvelopeEDoCorpo) {
    // The same reply is read inside its SOAP envelope and as the bare body. Both must give equal
    // fields, so the reader cannot rely on the reply element being the root of the text.
    for (const char* arquivo : {"responses/oca_soap_retConsReciMDFe_104_prot100_SP_homolog.xml",
                                "responses/oca_body_retConsReciMDFe_104_prot100_SP_homolog.xml"}) {
        const auto caminho = teste::Fixture(arquivo);
        EXIGIR_FIXTURE(caminho);
        TRetConsReciDFe ret;
        ret.Leitor.CarregarArquivo(caminho.string());
        ASSERT_TRUE(ret.LerXML()) << arquivo;
        EXPECT_EQ(ret.versao, "3.00");
        EXPECT_EQ(ret.tpAmb, TkmrTipoAmbiente::taHomologacao);
        EXPECT_EQ(ret.verAplic, "RS20230517152856");
        EXPECT_EQ(ret.nRec, "359000011934294");
        EXPECT_EQ(ret.cStat, 104);
        EXPECT_EQ(ret.xMotivo, "Arquivo processado");
        EXPECT_EQ(ret.cUF, 35);
        ASSERT_EQ(ret.ProtDFe.Count(), 1);
        const auto& p = ret.ProtDFe.Items(0);
        EXPECT_EQ(p.Id, "MDFe935230000069676");
        EXPECT_EQ(p.chDFe, "35231005472475000102580200000700031636764375");
        EXPECT_EQ(p.dhRecbto, TDataHora::Criar(2023, 10, 6, 13, 0, 0));
        EXPECT_EQ(p.nProt, "935230000069676");
        EXPECT_EQ(p.digVal, "MZn64O3kFyMQ+DEP79F3gt2F0PU=");
        EXPECT_EQ(p.cStat, 100);
        EXPECT_EQ(p.xMotivo, "Autorizado o uso do MDF-e");
        // With position 0, rfind can match only at the start, so this is a prefix test. XMLprotDFe
        // has to begin at the protocol's own opening tag, with nothing from the surrounding reply
        // before it.
        EXPECT_EQ(p.XMLprotDFe.rfind("<protMDFe versao=\"3.00\"><infProt", 0), 0u);
    }
    const auto rejeicao = teste::Fixture("responses/oca_body_retConsReciMDFe_104_prot204_duplicidade_SP_homolog.xml");
    EXIGIR_FIXTURE(rejeicao);
    TRetConsReciDFe ret;
    ret.Leitor.CarregarArquivo(rejeicao.string());
    ASSERT_TRUE(ret.LerXML());
    ASSERT_EQ(ret.ProtDFe.Count(), 1);
    // A rejected document still produces an item in ProtDFe. The refusal is told by the item's own
    // cStat, so a count above zero does not mean that the manifest was authorised.
    EXPECT_EQ(ret.ProtDFe.Items(0).cStat, 204);
    EXPECT_NE(ret.ProtDFe.Items(0).xMotivo.find("Duplicidade"), std::string::npos);
}

// The reply carries a protocol with status 100 on purpose, and it must be ignored because the
// lot's own status is 105. LerXML still returns true, since the reply itself was read. It returns
// false when the expected root element is not in the text, as with the second object.
TEST(Retornos, LoteEmProcessamentoNaoDaProtocolos) {
    TRetConsReciDFe ret;
    ret.Leitor.SetArquivo("<retConsReciMDFe " + kNs +
                          " versao=\"3.00\"><tpAmb>2</tpAmb><cStat>105</cStat>"
                          "<protMDFe versao=\"3.00\"><infProt><cStat>100</cStat></infProt></protMDFe>"
                          "</retConsReciMDFe>");
    ASSERT_TRUE(ret.LerXML());
    EXPECT_EQ(ret.cStat, 105);
    EXPECT_EQ(ret.ProtDFe.Count(), 0);
    TRetConsReciDFe semRaiz;
    semRaiz.Leitor.SetArquivo("<outro/>");
    EXPECT_FALSE(semRaiz.LerXML());
}

// Retornos escritos aqui, no formato oficial (validados contra o schema de retorno).
const std::string kStatus107 = "<retConsStatServMDFe " + kNs +
                               " versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>RS20240101</verAplic>"
                               "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                               "<dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto><tMed>1</tMed></retConsStatServMDFe>";

// Unlike the status reply, the receipt number, date and tMed sit one level down, inside infRec,
// and are read into the member of the same name.
const std::string kLote103 =
    "<retEnviMDFe " + kNs +
    " versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>RS20240101</verAplic>"
    "<cStat>103</cStat><xMotivo>Arquivo recebido com sucesso</xMotivo><infRec><nRec>359000011934294</nRec>"
    "<dhRecbto>2024-03-15T10:20:31-03:00</dhRecbto><tMed>2</tMed></infRec></retEnviMDFe>";

// Builds one event together with its reply. The Id is the letters ID, the six digits of the event
// type, the 44 digits of the key and a sequence of two digits, so type 110112 gives 54 characters.
// The key in the Id must stay equal to the one in chMDFe.
std::string ProcEvento(const std::string& tipo, const std::string& prot) {
    return "<procEventoMDFe versao=\"3.00\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID" + tipo +
           "35240312345678000195580010000001231076543219" +
           "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
           "<CNPJ>12345678000195</CNPJ><chMDFe>35240312345678000195580010000001231076543219</chMDFe>"
           "<dhEvento>2024-03-16T08:00:00-03:00</dhEvento><tpEvento>" +
           tipo +
           "</tpEvento>"
           "<nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"3.00\"></detEvento></infEvento></eventoMDFe>"
           "<retEventoMDFe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb><verAplic>RS1</verAplic><cOrgao>35</cOrgao>"
           "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><nProt>" +
           prot +
           "</nProt></infEvento>"
           "</retEventoMDFe></procEventoMDFe>";
}

// Only the outer cStat varies; the one inside infProt stays at 100. With 132, for instance, the
// two differ, and a reader that took the wrong element would be noticed. With eventos set, two
// events of different types are placed between the protocol and procInfraSA.
std::string Situacao(int cStat, bool eventos) {
    return "<retConsSitMDFe " + kNs +
           " versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>RS20240101</verAplic>"
           "<cStat>" +
           std::to_string(cStat) +
           "</cStat><xMotivo>Situacao</xMotivo><cUF>35</cUF>"
           "<protMDFe versao=\"3.00\"><infProt Id=\"MDFe935240000000001\"><tpAmb>2</tpAmb>"
           "<verAplic>RS20240101</verAplic><chMDFe>35240312345678000195580010000001231076543219</chMDFe>"
           "<dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>935240000000001</nProt>"
           "<digVal>MZn64O3kFyMQ+DEP79F3gt2F0PU=</digVal><cStat>100</cStat>"
           "<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>" +
           (eventos ? ProcEvento("110112", "935240000000002") + ProcEvento("110114", "935240000000003") : "") +
           "<procInfraSA><nProtDTe>935240000000009</nProtDTe><dhProt>2024-03-15T10:22:00-03:00</dhProt>"
           "</procInfraSA></retConsSitMDFe>";
}

TEST(Retornos, StatusPeloDocumentoXml) {
    VALIDAR(kStatus107, "retConsStatServMDFe_v3.00.xsd");
    // This reply uses a prefix and a namespace other than the usual ones, so elements must be
    // matched by local name. The spaces around the version have to be trimmed, and the elements
    // left out, such as xMotivo, must read as empty values and not as errors.
    TRetConsStatServ ret;
    ret.XmlRetorno =
        "<x:retConsStatServMDFe xmlns:x=\"urn:qualquer\" versao=\" 3.00 \">"
        "<x:tpAmb>2</x:tpAmb><x:cStat>107</x:cStat>"
        "<x:dhRecbto>2024-03-15T10:20:30-03:00</x:dhRecbto><x:tMed>1</x:tMed></x:retConsStatServMDFe>";
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, "3.00");
    EXPECT_EQ(ret.tpAmb, TLumoTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.cStat, 107);
    EXPECT_EQ(ret.dhRecbto, TDataHora::Criar(2024, 3, 15, 10, 20, 30));  // hora como escrita
    EXPECT_EQ(ret.xMotivo, "");
    EXPECT_EQ(ret.dhRetorno, TDataHora());
    TRetConsStatServ real;
    real.XmlRetorno = kStatus107;
    ASSERT_TRUE(real.LerXml());
    EXPECT_EQ(real.xMotivo, "Servico em Operacao");
    EXPECT_EQ(real.cUF, 35);
    // Text that is not well formed makes LerXml return false; no exception reaches the caller.
    TRetConsStatServ quebrado;
    quebrado.XmlRetorno = "<a><b></a>";
    EXPECT_FALSE(quebrado.LerXml());
}

// Desde a NT 2025.001 o código de status tem 3 ou 4 dígitos.
TEST(Retornos, CodigoDeStatusComQuatroDigitos) {
    std::string xml = kStatus107;
    // 18 is the length of the element being replaced: 7 characters for the opening tag, 3 digits
    // and 8 for the closing tag. It must change if the status in kStatus107 gets another number of
    // digits.
    xml.replace(xml.find("<cStat>107</cStat>"), 18, "<cStat>1234</cStat>");
    VALIDAR(xml, "retConsStatServMDFe_v3.00.xsd");
    TRetConsStatServ ret;
    ret.XmlRetorno = xml;
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 1234);
}

// The lot status comes from the root, while the receipt data comes from the nested group.
TEST(Retornos, Lote) {
    VALIDAR(kLote103, "retEnviMDFe_v3.00.xsd");
    TretEnvMDFe ret;
    ret.Leitor.SetArquivo(kLote103);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 103);
    EXPECT_EQ(ret.infRec.nRec, "359000011934294");
    EXPECT_EQ(ret.infRec.dhRecbto, TDataHora::Criar(2024, 3, 15, 10, 20, 31));
    EXPECT_EQ(ret.infRec.tMed, 2);
}

TEST(Retornos, SituacaoComProtocoloInfraEEventos) {
    for (int cStat : {100, 132, 101}) {
        // O schema de retorno aceita um só filho em procEventoMDFe; o serviço manda o pedido e
        // o retorno do evento, como no procEventoMDFe próprio. Valida-se a forma sem eventos.
        VALIDAR(Situacao(cStat, false), "retConsSitMDFe_v3.00.xsd");
        const std::string xml = Situacao(cStat, true);
        TRetConsSitMDFe ret;
        ret.Leitor.SetArquivo(xml);
        ASSERT_TRUE(ret.LerXml());
        EXPECT_EQ(ret.cStat, cStat);
        EXPECT_EQ(ret.protMDFe.nProt, "935240000000001");
        EXPECT_EQ(ret.chMDFe, "35240312345678000195580010000001231076543219");
        EXPECT_EQ(ret.XMLprotMDFe.rfind("<protMDFe versao=\"3.00\">", 0), 0u);
        EXPECT_EQ(ret.procInfraSA.nProtDTe, "935240000000009");
        EXPECT_EQ(ret.procInfraSA.dhProt, TDataHora::Criar(2024, 3, 15, 10, 22, 0));
        // Events keep the order of the text: 110112 comes first as teEncerramento, then 110114 as
        // teInclusaoCondutor. The request part gives the type and the reply part gives the
        // protocol number, and both end up in the same item.
        ASSERT_EQ(ret.procEventoMDFe.Count(), 2);
        const auto& primeiro = ret.procEventoMDFe.Items(0).RetEventoMDFe;
        EXPECT_EQ(primeiro.InfEvento.tpEvento, TkmrTpEvento::teEncerramento);
        EXPECT_EQ(primeiro.retEvento.Items(0).RetInfEvento.nProt, "935240000000002");
        EXPECT_EQ(ret.procEventoMDFe.Items(1).RetEventoMDFe.InfEvento.tpEvento, TkmrTpEvento::teInclusaoCondutor);
    }
    // With status 217 the protocol in the text is not taken over, although it is there, but the
    // two events still are. Protocol and events therefore depend on the status in different ways.
    TRetConsSitMDFe recusada;
    recusada.Leitor.SetArquivo(Situacao(217, true));
    ASSERT_TRUE(recusada.LerXml());
    EXPECT_EQ(recusada.protMDFe.nProt, "");
    EXPECT_EQ(recusada.procEventoMDFe.Count(), 2);
}

TEST(Retornos, NaoEncerrados) {
    const std::string com =
        "<retConsMDFeNaoEnc " + kNs +
        " versao=\"3.00\"><tpAmb>2</tpAmb>"
        "<verAplic>RS1</verAplic><cStat>111</cStat><xMotivo>Consulta com MDF-e nao encerrado</xMotivo>"
        "<cUF>35</cUF><infMDFe><chMDFe>35240312345678000195580010000001231076543219</chMDFe>"
        "<nProt>935240000000001</nProt></infMDFe><infMDFe>"
        "<chMDFe>35240312345678000195580010000001241076543210</chMDFe>"
        "<nProt>935240000000004</nProt></infMDFe></retConsMDFeNaoEnc>";
    const std::string sem =
        "<retConsMDFeNaoEnc " + kNs +
        " versao=\"3.00\"><tpAmb>2</tpAmb>"
        "<verAplic>RS1</verAplic><cStat>112</cStat><xMotivo>Consulta sem MDF-e nao encerrado</xMotivo>"
        "<cUF>35</cUF></retConsMDFeNaoEnc>";
    VALIDAR(com, "retConsMDFeNaoEnc_v3.00.xsd");
    VALIDAR(sem, "retConsMDFeNaoEnc_v3.00.xsd");
    TRetConsMDFeNaoEnc ret;
    ret.Leitor.SetArquivo(com);
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.InfMDFe.Count(), 2);
    EXPECT_EQ(ret.InfMDFe.Items(1).nProt, "935240000000004");
    // The same object reads a second reply on purpose. The two items of the first one must be
    // gone, so reading has to empty the list before filling it.
    ret.Leitor.SetArquivo(sem);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 112);
    EXPECT_EQ(ret.InfMDFe.Count(), 0);
}

TEST(Processado, JuntaManifestoEProtocolo) {
    TMDFe mdfe;
    teste::PreencherMinimo(mdfe, TModalMDFe::moRodoviario);
    TMDFeW w(mdfe);
    w.tpAmb = TkmrTipoAmbiente::taHomologacao;
    w.Opcoes.GerarTagAssinatura = TkmrTagAssinatura::taSempre;
    // Two runs are needed. The QR address is set between them, from the Id without its four
    // letters MDFe, and only the second run can write it into the text that is joined below.
    w.GerarXml();
    mdfe.infMDFeSupl.qrCodMDFe =
        "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + mdfe.infMDFe.Id.substr(4) + "&tpAmb=2";
    w.GerarXml();
    TProcMDFe proc;
    proc.Versao = "3.00";
    // The declaration in front of the manifest is deliberate: in the joined document it may appear
    // only at the very start, before mdfeProc, and not again before the inner MDFe.
    proc.XML_MDFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + w.Gerador.ArquivoFormatoXML;
    proc.XML_Prot =
        "<protMDFe versao=\"3.00\"><infProt Id=\"MDFe935240000000001\"><tpAmb>2</tpAmb>"
        "<verAplic>RS1</verAplic><chMDFe>" +
        mdfe.infMDFe.Id.substr(4) +
        "</chMDFe>"
        "<dhRecbto>2025-01-15T10:21:00-03:00</dhRecbto><nProt>935250000000001</nProt>"
        "<digVal>MZn64O3kFyMQ+DEP79F3gt2F0PU=</digVal><cStat>100</cStat>"
        "<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>";
    ASSERT_TRUE(proc.GerarXML());
    const std::string& xml = proc.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(
        xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><mdfeProc versao=\"3.00\" " + kNs + "><MDFe xmlns", 0),
        0u);
    // The first and the last occurrence being the same position means that the element is not
    // repeated. The space after MDFe keeps longer names with the same beginning out of the search.
    EXPECT_EQ(xml.find("<MDFe "), xml.rfind("<MDFe "));
    EXPECT_EQ(xml.find("<protMDFe"), xml.rfind("<protMDFe"));
    VALIDAR(xml, "procMDFe_v3.00.xsd");
    TProcMDFe semManifesto;
    semManifesto.XML_Prot = proc.XML_Prot;
    // Without a manifest the call returns true and leaves the text empty, so success alone does
    // not tell a caller that there is a document to save.
    EXPECT_TRUE(semManifesto.GerarXML());
    EXPECT_EQ(semManifesto.Gerador.ArquivoFormatoXML, "");
}

}  // namespace
}  // namespace lumo
