/*
 * Checks that manifest events are written, named, read back and imported from INI text, and that
 * service answers are parsed. NovoEvento fills an event with data for several types at once and
 * Gerar turns it into XML, which the tests validate against the XSD files, search for fragments or
 * parse again. The remaining tests start from stored answers and sample requests and compare the
 * parsed fields. Generation fills the event Id, so anything that refers to the Id needs a first
 * pass.
 */
#include "document/EventoMDFe.h"

#include <gtest/gtest.h>

#include "document/ChaveAcesso.h"
#include "document/RetEventoMDFe.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

using enum TkmrTpEvento;

const std::string kChave = "35240312345678000195580010000001231076543219";

// Fills the details of several event types whatever tipo is, so a single builder serves the whole
// suite. The schema tests then also show that the writer picks just the fields of the requested
// type. The returned reference points into ev, which must outlive it.
TInfEvento& NovoEvento(TEventoMDFe& ev, TkmrTpEvento tipo, int seq = 1) {
    TInfEvento& e = ev.Evento.New().InfEvento;
    e.tpAmb = TkmrTipoAmbiente::taHomologacao;
    e.CNPJCPF = "12345678000195";
    e.chMDFe = kChave;
    e.dhEvento = TDataHora::Criar(2024, 3, 16, 8, 30, 0);
    e.tpEvento = tipo;
    e.nSeqEvento = seq;
    auto& d = e.detEvento;
    d.nProt = "935240000000001";
    d.xJust = "Manifesto emitido com erro de digitacao";
    d.dtEnc = TDataHora::Criar(2024, 3, 16);
    d.cUF = 35;
    d.cMun = teste::kSaoPaulo;
    d.xNome = "Joao da Silva";
    d.CPF = teste::kCPFValido;
    d.cMunCarrega = teste::kCuritiba;
    d.xMunCarrega = "Curitiba";
    auto& doc = d.infDoc.New();
    doc.cMunDescarga = teste::kSaoPaulo;
    doc.xMunDescarga = "Sao Paulo";
    doc.chNFe = teste::ChaveDeTeste(55, 3);
    // The second value is the trip number, which EventoProcessadoLidoDeVolta expects back as 7184.
    d.infViagens = {1, 7184};
    auto& pag = d.infPag.New();
    pag.xNome = "Transportador";
    pag.CNPJCPF = "11222333000181";
    auto& comp = pag.Comp.New();
    comp.tpComp = TComp::tcValePedagio;
    comp.vComp = 500;
    pag.vContrato = 500;
    // Payment in instalments goes with the infPrazo entry below. The amounts agree: one component
    // of 500, a contract of 500 and one instalment of 500.
    pag.indPag = TIndPag::ipPrazo;
    auto& prazo = pag.infPrazo.New();
    prazo.nParcela = 1;
    prazo.dVenc = TDataHora::Criar(2024, 4, 1);
    prazo.vParcela = 500;
    pag.infBanc.PIX = "chave@pix.com";
    teste::PreencherGruposDFe(e.infSolicNFF, e.infPAA);
    return e;
}

// Expects at least one event in ev and sets the signature reference of the first one only.
std::string Gerar(TEventoMDFe& ev) {
    ev.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    // The first pass exists to compute the Id. The signature URI must be "#" plus that Id, so it
    // can be set only afterwards, and the second pass writes it into the XML.
    ev.GerarXML();
    ev.Evento.Items(0).signature.URI = "#" + ev.Evento.Items(0).InfEvento.Id;
    ev.GerarXML();
    return ev.Gerador.ArquivoFormatoXML;
}

struct CasoEvento {
    TkmrTpEvento tipo;
    const char* detalhe;
    const char* schema;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// CasoEvento; without it, failures would show the raw bytes of the struct.
void PrintTo(const CasoEvento& c, std::ostream* os) {
    *os << c.detalhe;
}

class EventoSchema : public ::testing::TestWithParam<CasoEvento> {};

TEST_P(EventoSchema, PedidoEDetalheValidam) {
    const auto& c = GetParam();
    const auto pasta = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(pasta / "eventoMDFe_v3.00.xsd");
    TEventoMDFe ev;
    NovoEvento(ev, c.tipo);
    const std::string xml = Gerar(ev);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    ASSERT_TRUE(ev.Gerador.ListaDeAlertas.empty()) << ev.Gerador.ListaDeAlertas.front();
    EXPECT_EQ(teste::ErrosXsd(xml, pasta / "eventoMDFe_v3.00.xsd"), "") << xml;
    const std::string abre = std::string("<") + c.detalhe + ">";
    const std::string fecha = std::string("</") + c.detalhe + ">";
    const auto inicio = xml.find(abre);
    ASSERT_NE(inicio, std::string::npos);
    // The detail is cut out and validated as a document of its own, so it has to declare the
    // namespace itself. The length is the end of the closing tag minus the start of the content:
    // with "<evEncMDFe>" at 100 and its closing tag at 300, the cut starts at 111 and takes 300 +
    // 12 - 100 - 11 = 201 characters.
    const std::string detalhe = std::string("<") + c.detalhe + " xmlns=\"" + kNameSpaceMDFe + "\">" +
                                xml.substr(inicio + abre.size(), xml.find(fecha) + fecha.size() - inicio - abre.size());
    EXPECT_EQ(teste::ErrosXsd(detalhe, pasta / c.schema), "") << detalhe;
}

// The schema file is listed separately because its name cannot always be derived from the element:
// evIncDFeMDFe is described by evInclusaoDFeMDFe_v3.00.xsd. The last argument names each case
// after its element, which works because GoogleTest accepts letters and digits in such names.
INSTANTIATE_TEST_SUITE_P(
    Tipos, EventoSchema,
    ::testing::Values(CasoEvento{teCancelamento, "evCancMDFe", "evCancMDFe_v3.00.xsd"},
                      CasoEvento{teEncerramento, "evEncMDFe", "evEncMDFe_v3.00.xsd"},
                      CasoEvento{teInclusaoCondutor, "evIncCondutorMDFe", "evIncCondutorMDFe_v3.00.xsd"},
                      CasoEvento{teInclusaoDFe, "evIncDFeMDFe", "evInclusaoDFeMDFe_v3.00.xsd"},
                      CasoEvento{tePagamentoOperacao, "evPagtoOperMDFe", "evPagtoOperMDFe_v3.00.xsd"},
                      CasoEvento{teConfirmaServMDFe, "evConfirmaServMDFe", "evConfirmaServMDFe_v3.00.xsd"},
                      CasoEvento{teAlteracaoPagtoServMDFe, "evAlteracaoPagtoServMDFe",
                                 "evAlteracaoPagtoServMDFe_v3.00.xsd"}),
    [](const auto& info) { return std::string(info.param.detalhe); });

TEST(EventoMDFe, IdPelaSequencia) {
    struct Caso {
        int seq;
        const char* fim;
        std::size_t tamanho;
    };
    // The Id is "ID", the six-digit event type, the 44-digit key and the sequence: 2 + 6 + 44 + 2
    // = 54. From 99 on the sequence takes three digits, giving "099" and a length of 55.
    for (const auto& c : {Caso{1, "01", 54}, Caso{98, "98", 54}, Caso{99, "099", 55}}) {
        TEventoMDFe ev;
        NovoEvento(ev, teCancelamento, c.seq);
        const std::string xml = Gerar(ev);
        const std::string& id = ev.Evento.Items(0).InfEvento.Id;
        EXPECT_EQ(id, "ID110111" + kChave + c.fim);
        EXPECT_EQ(id.size(), c.tamanho);
        EXPECT_NE(xml.find("<tpEvento>110111</tpEvento>"), std::string::npos);
        EXPECT_NE(xml.find("<descEvento>Cancelamento</descEvento>"), std::string::npos);
    }
    TEventoMDFe curto;
    // With a three-digit key the Id has only 2 + 6 + 3 + 2 = 13 characters. Generation reports
    // this through its return value and the alert list, without throwing.
    NovoEvento(curto, teCancelamento).chMDFe = "123";
    EXPECT_FALSE(curto.GerarXML());
    EXPECT_NE(curto.Gerador.ListaDeAlertas[0].find("ID:EP04/ID() - ID de Evento inválido"), std::string::npos);
}

TEST(EventoMDFe, AutorPessoaFisicaEDataSemFuso) {
    TEventoMDFe ev;
    TInfEvento& e = NovoEvento(ev, teEncerramento);
    e.chMDFe = MontarChaveAcesso(35, TDataHora::Criar(2024, 3, 1), teste::kCPFValido, 58, 915, 1, 1, 12121212);
    // Passes the CPF padded to 14 digits, the form it has inside the key; it must still be written
    // as an 11-digit CPF and not as a CNPJ.
    e.CNPJCPF = "000" + std::string(teste::kCPFValido);
    std::string xml = Gerar(ev);
    EXPECT_NE(xml.find("<CPF>52998224725</CPF>"), std::string::npos);
    EXPECT_EQ(xml.find("<CNPJ>"), std::string::npos);
    EXPECT_NE(xml.find("<dhEvento>2024-03-16T08:30:00-03:00</dhEvento>"), std::string::npos);
    EXPECT_EQ(xml.find("indEncPorTerceiro"), std::string::npos);
    // Two independent changes share the next generation: version 1.00 drops the offset from
    // dhEvento, and setting the indicator makes its element appear, which was absent before.
    ev.Versao = "1.00";
    e.detEvento.indEncPorTerceiro = TIndicador::tiSim;
    xml = Gerar(ev);
    EXPECT_NE(xml.find("<dhEvento>2024-03-16T08:30:00</dhEvento>"), std::string::npos);
    EXPECT_NE(xml.find("<indEncPorTerceiro>1</indEncPorTerceiro>"), std::string::npos);
}

TEST(EventoMDFe, NomeDoArquivo) {
    TEventoMDFe ev;
    NovoEvento(ev, teCancelamento);
    EXPECT_EQ(ev.ObterNomeArquivo(teCancelamento), kChave + "-can-eve.xml");
    // The suffix follows the argument, not the type stored in the event, which is a cancellation
    // in all these calls.
    EXPECT_EQ(ev.ObterNomeArquivo(teEncerramento), kChave + "-ped-eve.xml");
    EXPECT_EQ(ev.ObterNomeArquivo(teInclusaoCondutor), kChave + "-inc-eve.xml");
    // Both inclusion types share a suffix, so the file name alone does not tell them apart.
    EXPECT_EQ(ev.ObterNomeArquivo(teInclusaoDFe), kChave + "-inc-eve.xml");
    try {
        ev.ObterNomeArquivo(tePagamentoOperacao);
        FAIL();
    } catch (const EventoException& e) {
        EXPECT_STREQ(e.what(), "Obter nome do arquivo de Evento não Implementado!");
    }
}

TEST(EventoMDFe, EventoProcessadoLidoDeVolta) {
    TEventoMDFe ev;
    NovoEvento(ev, tePagamentoOperacao);
    // The signature has to be filled in before Gerar so that the request carries it and the
    // reading below has something to recover.
    auto& assinatura = ev.Evento.Items(0).signature;
    assinatura.DigestValue = "ZGlnZXN0";
    assinatura.SignatureValue = "YXNzaW5hdHVyYQ==";
    assinatura.X509Certificate = "Y2VydA==";
    const std::string pedido = Gerar(ev);
    const auto ret = teste::Fixture("responses/oca_body_retEventoMDFe_110112_cStat135_SP_homolog.xml");
    EXIGIR_FIXTURE(ret);
    std::string retorno = teste::LerArquivo(ret);
    // Drops whatever comes before the element, since an XML declaration is not allowed in the
    // middle of the document assembled below.
    retorno = retorno.substr(retorno.find("<retEventoMDFe"));
    TEventoMDFe lido;
    ASSERT_TRUE(lido.LerXMLFromString("<procEventoMDFe versao=\"3.00\">" + pedido + retorno + "</procEventoMDFe>"));
    ASSERT_EQ(lido.Evento.Count(), 1);
    const auto& item = lido.Evento.Items(0);
    const TInfEvento& e = item.InfEvento;
    EXPECT_EQ(e.Id, ev.Evento.Items(0).InfEvento.Id);
    // NovoEvento does not set cOrgao; the value expected here is the state code that starts the
    // key.
    EXPECT_EQ(e.cOrgao, 35);
    EXPECT_EQ(e.CNPJCPF, "12345678000195");
    EXPECT_EQ(e.dhEvento, TDataHora::Criar(2024, 3, 16, 8, 30, 0));
    EXPECT_EQ(e.tpEvento, tePagamentoOperacao);
    EXPECT_EQ(e.versaoEvento, "3.00");
    EXPECT_EQ(e.detEvento.infViagens.nroViagem, 7184);
    ASSERT_EQ(e.detEvento.infPag.Count(), 1);
    EXPECT_EQ(e.detEvento.infPag.Items(0).infPrazo.Count(), 1);
    EXPECT_EQ(e.detEvento.infPag.Items(0).infBanc.PIX, "chave@pix.com");
    EXPECT_EQ(e.infPAA.CNPJPAA, "LUMO7TRA000210");
    EXPECT_EQ(e.infPAA.Exponent, "AQAB");
    EXPECT_EQ(e.infSolicNFF.xSolic, ev.Evento.Items(0).InfEvento.infSolicNFF.xSolic);
    // A assinatura do evento, não a do PAA que vem antes dela.
    EXPECT_EQ(item.signature.URI, "#" + e.Id);
    EXPECT_EQ(item.signature.SignatureValue, "YXNzaW5hdHVyYQ==");
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.RetInfEvento.nProt, "935230000069680");
    // The request is a payment but the stored answer belongs to a closing event. The different
    // types show that the two blocks are read separately and do not overwrite each other.
    EXPECT_EQ(item.RetInfEvento.tpEvento, teEncerramento);
    // Escrito de novo a partir do que foi lido, dá o mesmo pedido.
    EXPECT_EQ(Gerar(lido), pedido);
}

TEST(RetEventoMDFe, RespostasReais) {
    struct Caso {
        const char* arquivo;
        int cStat;
        const char* nProt;
    };
    for (const auto& c :
         {Caso{"responses/oca_soap_retEventoMDFe_110112_cStat135_SP_homolog.xml", 135, "935230000069680"},
          Caso{"responses/oca_body_retEventoMDFe_110111_cStat135_SP_homolog.xml", 135, ""},
          Caso{"responses/nfephp_soap_retEventoMDFe_110111_cStat220_RS_prod.xml", 220, ""},
          Caso{"responses/nfephp_body_retEventoMDFe_110111_cStat220_RS_prod.xml", 220, ""}}) {
        const auto caminho = teste::Fixture(c.arquivo);
        EXIGIR_FIXTURE(caminho);
        TRetEventoMDFe ret;
        ret.Leitor.CarregarArquivo(caminho.string());
        ASSERT_TRUE(ret.LerXml()) << c.arquivo;
        EXPECT_EQ(ret.versao, "3.00");
        // The same status is expected on the answer as a whole and, further down, on the event
        // inside it.
        EXPECT_EQ(ret.cStat, c.cStat) << c.arquivo;
        ASSERT_EQ(ret.retEvento.Count(), 1);
        const auto& r = ret.retEvento.Items(0).RetInfEvento;
        EXPECT_EQ(r.cStat, c.cStat);
        EXPECT_FALSE(r.verAplic.empty());
        EXPECT_NE(r.cOrgao, 0);
        // XML keeps the raw fragment, starting at the infEvento element rather than at its parent.
        EXPECT_EQ(r.XML.rfind("<infEvento", 0), 0u);
        // Only rows that expect a protocol number go on to check the registration data.
        if (*c.nProt) {
            EXPECT_EQ(r.nProt, c.nProt);
            EXPECT_EQ(r.xEvento, "Encerramento");
            EXPECT_EQ(r.nSeqEvento, 1);
            EXPECT_EQ(r.dhRegEvento, TDataHora::Criar(2023, 10, 6, 13, 0, 0));
        }
        if (c.cStat == 220) {
            EXPECT_EQ(r.xMotivo, "Rejeicao: MDF-e autorizada ha mais de 24 horas");
            EXPECT_EQ(ret.tpAmb, TkmrTipoAmbiente::taProducao);
        }
    }
    TRetEventoMDFe vazio;
    vazio.Leitor.SetArquivo("<retEventoMDFe versao=\"3.00\"></retEventoMDFe>");
    ASSERT_TRUE(vazio.LerXml());
    // An answer without infEvento still produces one item, with its status at 0. A count of 1
    // therefore does not prove that an event was registered; cStat must be checked.
    EXPECT_EQ(vazio.retEvento.Count(), 1);
    EXPECT_EQ(vazio.retEvento.Items(0).RetInfEvento.cStat, 0);
    TRetEventoMDFe nada;
    nada.Leitor.SetArquivo("<outro/>");
    // Without the expected root element the reader returns false instead of throwing.
    EXPECT_FALSE(nada.LerXml());
}

TEST(EventoMDFe, PedidosReaisDasAmostras) {
    struct Caso {
        const char* arquivo;
        TkmrTpEvento tipo;
    };
    for (const auto& c :
         {Caso{"samples/nfelib_eventoMDFe_110111_cancelamento_unsigned.xml", teCancelamento},
          Caso{"samples/nfelib_eventoMDFe_110112_encerramento_unsigned.xml", teEncerramento},
          Caso{"samples/nfelib_eventoMDFe_110114_inclusaoCondutor_unsigned.xml", teInclusaoCondutor},
          Caso{"samples/nfelib_eventoMDFe_110115_inclusaoDFe_unsigned.xml", teInclusaoDFe},
          Caso{"samples/nfelib_eventoMDFe_110116_pagamentoOperacao_unsigned_A.xml", tePagamentoOperacao},
          Caso{"samples/nfelib_eventoMDFe_110116_pagamentoOperacao_unsigned_B.xml", tePagamentoOperacao}}) {
        const auto caminho = teste::Fixture(c.arquivo);
        EXIGIR_FIXTURE(caminho);
        TEventoMDFe ev;
        ASSERT_TRUE(ev.LerXML(caminho.string())) << c.arquivo;
        const TInfEvento& e = ev.Evento.Items(0).InfEvento;
        EXPECT_EQ(e.tpEvento, c.tipo) << c.arquivo;
        EXPECT_EQ(e.chMDFe.size(), 44u);
        EXPECT_NE(e.cOrgao, 0);
        EXPECT_FALSE(e.Id.empty());
        EXPECT_FALSE(e.detEvento.descEvento.empty());
        // Reescrito, cada campo lido volta ao mesmo lugar.
        const std::string original = teste::LerArquivo(caminho);
        const std::string xml = Gerar(ev);
        for (const char* campo : {"nProt", "xJust", "dtEnc", "cMun", "xNome", "chNFe", "vContrato"}) {
            const std::string abre = std::string("<") + campo + ">";
            const auto pos = original.find(abre);
            // An event type carries only some of these fields, so one that the sample lacks is
            // skipped.
            if (pos == std::string::npos) continue;
            // Takes the opening tag together with its text, so "<cMun>3550308</cMun>" yields
            // "<cMun>3550308". The search starts at pos + 1 to step over the tag's own "<". Only
            // the first occurrence of each field is compared, regardless of its position in the
            // rewritten XML.
            const std::string valor = original.substr(pos, original.find('<', pos + 1) - pos);
            EXPECT_NE(xml.find(valor), std::string::npos) << c.arquivo << " " << valor;
        }
    }
    const auto a = teste::Fixture("samples/nfelib_eventoMDFe_110116_pagamentoOperacao_unsigned_A.xml");
    EXIGIR_FIXTURE(a);
    TEventoMDFe pag;
    pag.LerXML(a.string());
    const auto& p = pag.Evento.Items(0).InfEvento.detEvento.infPag;
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p.Items(0).Comp.Count(), 3);
    EXPECT_EQ(p.Items(0).infPrazo.Count(), 2);
    EXPECT_EQ(p.Items(0).infPrazo.Items(1).dVenc, TDataHora::Criar(2021, 9, 6));
    EXPECT_EQ(p.Items(0).infBanc.PIX, "+5544993333223");
}

TEST(EventoMDFe, FormularioIni) {
    TEventoMDFe ev;
    // Section names end in three-digit indexes counted from 1, from the outer level inwards:
    // Comp002001001 is the first component of the first payment of the second event, reached below
    // as Items(1), Items(0) and Items(0). The sections infPAA and infSolicNFF carry just the event
    // index.
    ASSERT_TRUE(
        ev.LerFromIni("[EVENTO]\nidLote=7\n"
                      "[EVENTO001]\nchMDFe=" +
                      kChave +
                      "\ncOrgao=35\ntpAmb=2\nCNPJCPF=12345678000195\n"
                      "dhEvento=16/03/2024 08:30:00\ntpEvento=110112\nnSeqEvento=1\nnProt=935240000000001\n"
                      "dtEnc=16/03/2024\ncUF=35\ncMun=3550308\n"
                      "[EVENTO002]\nchMDFe=" +
                      kChave +
                      "\ntpEvento=110116\nnProt=935240000000001\nqtdViagens=1\nnroViagem=2\n"
                      "[infPag002001]\nxNome=Fulano\nCNPJCPF=11222333000181\nvContrato=10,50\nindPag=1\nPIX=chave\n"
                      "[Comp002001001]\ntpComp=01\nvComp=10.5\n"
                      "[infPrazo002001001]\nnParcela=1\ndVenc=2024-04-01\nvParcela=10,5\n"
                      "[infPAA002]\nCNPJPAA=LUMO7TRA000210\nSignatureValue=c2ln\nModulus=AQID\nExponent=AQAB\n"
                      "[infSolicNFF002]\nxSolic=pedido 9\n"));
    EXPECT_EQ(ev.idLote, 7);
    ASSERT_EQ(ev.Evento.Count(), 2);
    const auto& enc = ev.Evento.Items(0).InfEvento;
    EXPECT_EQ(enc.tpEvento, teEncerramento);
    // Dates are accepted as day/month/year, as here, and as year-month-day, as in the instalment
    // checked further down.
    EXPECT_EQ(enc.dhEvento, TDataHora::Criar(2024, 3, 16, 8, 30, 0));
    EXPECT_EQ(enc.detEvento.dtEnc, TDataHora::Criar(2024, 3, 16));
    EXPECT_EQ(enc.detEvento.cMun, 3550308);
    const auto& pagto = ev.Evento.Items(1).InfEvento.detEvento;
    ASSERT_EQ(pagto.infPag.Count(), 1);
    // The decimal comma is accepted: 10,50 is read as 10.5.
    EXPECT_DOUBLE_EQ(pagto.infPag.Items(0).vContrato, 10.5);
    EXPECT_EQ(pagto.infPag.Items(0).Comp.Items(0).tpComp, TComp::tcValePedagio);
    EXPECT_EQ(pagto.infPag.Items(0).infPrazo.Items(0).dVenc, TDataHora::Criar(2024, 4, 1));
    const auto& pedido = ev.Evento.Items(1).InfEvento;
    EXPECT_EQ(pedido.infPAA.CNPJPAA, "LUMO7TRA000210");
    EXPECT_EQ(pedido.infPAA.Modulus, "AQID");
    EXPECT_EQ(pedido.infSolicNFF.xSolic, "pedido 9");
    // The section infPAA002 belongs to the second event and must not leak into the first.
    EXPECT_TRUE(enc.infPAA.CNPJPAA.empty());
    // Text without any event section is refused with false, not with an exception.
    EXPECT_FALSE(TEventoMDFe().LerFromIni("[OUTRA]\nx=1\n"));
}

}  // namespace
}  // namespace lumo
