#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "document/EventoMDFe.h"
#include "document/MDFeW.h"
#include "security/Apoio.h"
#include "security/Assinante.h"
#include "security/XmlSeguro.h"
#include "security/XmlSignClass.h"
#include "support/Ferramentas.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

using teste::ArquivoTemporario;
using teste::Campo;
using teste::Fachada;
using teste::kDeclaracao;
using teste::ManifestoParaAssinar;

std::string EventoParaAssinar() {
    TEventoMDFe ev;
    auto& e = ev.Evento.New().InfEvento;
    e.chMDFe = "35240312345678000195580010000001231076543219";
    e.CNPJCPF = "12345678000195";
    e.tpEvento = TkmrTpEvento::teCancelamento;
    e.nSeqEvento = 1;
    e.dhEvento = TDataHora::Criar(2024, 3, 16, 8, 0);
    e.detEvento.nProt = "935240000000001";
    e.detEvento.xJust = "Erro de digitacao no manifesto";
    ev.GerarXML();
    return kDeclaracao + ev.Gerador.ArquivoFormatoXML;
}

std::size_t Contar(const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

bool FerramentaVerifica(const std::string& xml, const std::string& infElement) {
    return teste::FerramentaVerifica(xml, infElement, teste::Certificado("ca.crt"));
}

class Assinadores : public ::testing::TestWithParam<TSSLXmlSignLib> {};

TEST_P(Assinadores, ManifestoEEventoAceitosPelaFerramentaEPorNos) {
    if (!teste::TemXmlsec1()) GTEST_SKIP() << "xmlsec1 ausente";
    auto ssl = Fachada(GetParam());
    struct Caso {
        std::string xml;
        const char* doc;
        const char* inf;
    };
    for (const auto& c :
         {Caso{ManifestoParaAssinar(), "MDFe", "infMDFe"}, Caso{EventoParaAssinar(), "eventoMDFe", "infEvento"}}) {
        const std::string assinado = ssl->Assinar(c.xml, c.doc, c.inf);
        EXPECT_EQ(assinado.rfind(kDeclaracao, 0), 0u);
        EXPECT_EQ(assinado.find('\n'), std::string::npos);
        EXPECT_EQ(assinado.find('\r'), std::string::npos);
        EXPECT_EQ(Contar(assinado, "<Signature "), 1u);
        EXPECT_NE(assinado.find(std::string(c.doc) == "MDFe" ? "</infMDFeSupl><Signature" : "</infEvento><Signature"),
                  std::string::npos);
        const std::string id = assinatura::Identificador(c.xml, c.doc, "");
        EXPECT_NE(assinado.find("<Reference URI=\"#" + id + "\">"), std::string::npos);
        EXPECT_EQ(Campo(assinado, "X509Certificate"), ssl->DadosCertificado().DERBase64);
        EXPECT_TRUE(FerramentaVerifica(assinado, c.inf)) << assinado;
        for (auto verificador : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec}) {
            auto v = Fachada(verificador);
            std::string msg;
            EXPECT_TRUE(v->VerificarAssinatura(assinado, msg, c.inf)) << msg;
        }
    }
}

TEST_P(Assinadores, ReassinarDeixaUmaAssinaturaEMudarUmCaractereQuebra) {
    auto ssl = Fachada(GetParam());
    const std::string assinado = ssl->Assinar(ManifestoParaAssinar(), "MDFe", "infMDFe");
    const std::string deNovo = ssl->Assinar(assinado, "MDFe", "infMDFe");
    EXPECT_EQ(Contar(deNovo, "<Signature "), 1u);
    std::string adulterado = assinado;
    adulterado.replace(adulterado.find("<xNome>") + 7, 1, "Z");
    std::string msg;
    auto v = Fachada(TSSLXmlSignLib::xsLibXml2);
    EXPECT_FALSE(v->VerificarAssinatura(adulterado, msg, "infMDFe"));
    EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infMDFe\" foi alterado");
    auto x = Fachada(TSSLXmlSignLib::xsXmlSec);
    EXPECT_FALSE(x->VerificarAssinatura(adulterado, msg, "infMDFe"));
}

// Conferir usa só o certificado que vem na assinatura: o do emitente continua carregado (o envio
// seguinte não relê o PFX), e um DigestValue vazio é uma assinatura que não confere, não um erro.
TEST_P(Assinadores, ConferirNaoTrocaOCertificadoDoEmitente) {
    auto ssl = Fachada(GetParam());
    const std::string assinado = ssl->Assinar(ManifestoParaAssinar(), "MDFe", "infMDFe");
    const auto credencial = ssl->ParametrosHttp().Credencial;
    ASSERT_NE(credencial, nullptr);
    std::string msg;
    EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg, "infMDFe")) << msg;
    EXPECT_EQ(ssl->ParametrosHttp().Credencial, credencial);

    std::string semResumo = assinado;
    const auto inicio = semResumo.find("<DigestValue>") + 13;
    semResumo.erase(inicio, semResumo.find("</DigestValue>") - inicio);
    for (auto biblioteca : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec})
        EXPECT_FALSE(Fachada(biblioteca)->VerificarAssinatura(semResumo, msg, "infMDFe"));
}

// Quem só quer os valores recebe o mesmo elemento que o documento assinado traria: calculado
// do texto, com o que a assinatura herda no lugar dela (namespaces, xml:lang), ou pela árvore
// quando a referência é o documento inteiro.
TEST_P(Assinadores, ElementoIgualAoDoDocumentoAssinado) {
    auto ssl = Fachada(GetParam());
    const std::string manifesto = ManifestoParaAssinar();
    const auto trocar = [&](const std::string& de, const std::string& para) {
        std::string t = manifesto;
        t.replace(t.find(de), de.size(), para);
        return t;
    };
    // O texto é sempre lido como UTF-8: outra declaração é trocada.
    std::string outraDeclaracao = trocar(kDeclaracao, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    outraDeclaracao.insert(outraDeclaracao.find("<xNome>") + 7, "\xc3\x87");
    struct Caso {
        std::string xml;
        const char* doc;
        const char* inf;
    };
    for (const auto& c :
         {Caso{manifesto, "MDFe", "infMDFe"}, Caso{manifesto.substr(kDeclaracao.size()), "MDFe", "infMDFe"},
          Caso{EventoParaAssinar(), "eventoMDFe", "infEvento"},
          Caso{trocar("<MDFe ", "<MDFe xmlns:x=\"http://a/?b=1&amp;c=2\" xml:lang=\"pt-BR\" "), "MDFe", "infMDFe"},
          Caso{trocar(" Id=\"MDFe", " Outro=\"MDFe"), "MDFe", "infMDFe"}, Caso{outraDeclaracao, "MDFe", "infMDFe"}}) {
        const std::string elemento = ssl->AssinarElemento(c.xml, c.doc, c.inf);
        EXPECT_TRUE(elemento.starts_with("<Signature ")) << elemento;
        EXPECT_EQ(elemento.find("<Reference URI=\"\">") != std::string::npos,
                  c.xml.find(" Outro=") != std::string::npos);
        EXPECT_EQ(elemento, std::string(ElementoBruto(ssl->Assinar(c.xml, c.doc, c.inf), "Signature")));
    }
}

INSTANTIATE_TEST_SUITE_P(Bibliotecas, Assinadores,
                         ::testing::Values(TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec), [](const auto& info) {
                             return info.param == TSSLXmlSignLib::xsLibXml2 ? std::string("LibXml2")
                                                                            : std::string("XmlSec");
                         });

TEST(Assinatura, OsDoisAssinadoresDaoOMesmoResultado) {
    const std::string xml = ManifestoParaAssinar();
    const std::string a = Fachada(TSSLXmlSignLib::xsLibXml2)->Assinar(xml, "MDFe", "infMDFe");
    const std::string b = Fachada(TSSLXmlSignLib::xsXmlSec)->Assinar(xml, "MDFe", "infMDFe");
    EXPECT_EQ(Campo(a, "DigestValue"), Campo(b, "DigestValue"));
    EXPECT_EQ(Campo(a, "SignatureValue"), Campo(b, "SignatureValue"));
    EXPECT_FALSE(Campo(a, "SignatureValue").empty());
}

TEST(Assinatura, DocumentoAssinadoPelaFerramenta) {
    if (!teste::TemXmlsec1()) GTEST_SKIP() << "xmlsec1 ausente";
    std::string xml = ManifestoParaAssinar();
    const std::string id = assinatura::Identificador(xml, "MDFe", "");
    xml.insert(xml.rfind("</MDFe>"), assinatura::Modelo(TSSLDgst::dgstSHA1, id, "", ""));
    ArquivoTemporario entrada(xml);
    ArquivoTemporario saida("", "saida.xml");
    const std::string comando = "xmlsec1 --sign --pkcs12 " + teste::Certificado("empresa.pfx").string() +
                                " --pwd senha123 --id-attr:Id infMDFe --output " + saida.Caminho() + " " +
                                entrada.Caminho() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(comando.c_str()), 0);
    const std::string assinado = teste::LerArquivo(saida.Caminho());
    for (auto verificador : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec}) {
        std::string msg;
        EXPECT_TRUE(Fachada(verificador)->VerificarAssinatura(assinado, msg, "infMDFe")) << msg;
    }
}

TEST(Assinatura, DeclaracaoESha256) {
    auto ssl = Fachada(TSSLXmlSignLib::xsLibXml2);
    const std::string semDeclaracao = SemDeclaracao(ManifestoParaAssinar());
    const std::string assinado = ssl->Assinar(semDeclaracao, "MDFe", "infMDFe");
    EXPECT_EQ(assinado.rfind("<MDFe ", 0), 0u);
    const std::string propria = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + semDeclaracao;
    EXPECT_EQ(ssl->Assinar(propria, "MDFe", "infMDFe").rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><MDFe", 0), 0u);
    ssl->SSLDgst = TSSLDgst::dgstSHA256;
    const std::string sha256 = ssl->Assinar(semDeclaracao, "MDFe", "infMDFe");
    EXPECT_NE(sha256.find("xmldsig-more#rsa-sha256"), std::string::npos);
    EXPECT_NE(sha256.find("xmlenc#sha256"), std::string::npos);
    EXPECT_EQ(Campo(sha256, "DigestValue").size(), 44u);  // 32 bytes em Base64
    std::string msg;
    EXPECT_TRUE(Fachada(TSSLXmlSignLib::xsLibXml2)->VerificarAssinatura(sha256, msg, "infMDFe")) << msg;
}

// O SignedInfo canonizado sozinho dá os mesmos bytes que no documento: nas amostras reais
// assinadas e em variações (namespaces a mais nos ancestrais, prefixo ds:, comentário,
// xml:lang herdado, documento sem namespace).
TEST(Assinatura, SignedInfoIsoladoIgualAoDoDocumento) {
    const auto pasta = teste::Fixture("samples");
    EXIGIR_FIXTURE(pasta);
    std::vector<std::string> documentos;
    for (const auto& arquivo : std::filesystem::directory_iterator(pasta))
        if (arquivo.path().filename().string().find("_signed_") != std::string::npos)
            documentos.push_back(teste::LerArquivo(arquivo.path()));
    ASSERT_GE(documentos.size(), 5u);
    const std::string base = teste::LerArquivo(teste::Fixture(
        "samples/carbon8_mdfeProc_v300_signed_homolog_rejected611_31210323259427000104580260000000051876827167.xml"));
    const auto trocar = [&](const std::string& de, const std::string& para) {
        std::string t = base;
        t.replace(t.find(de), de.size(), para);
        return t;
    };
    documentos.push_back(trocar("<mdfeProc ", "<mdfeProc xmlns:x=\"urn:x\" xmlns:ds=\"urn:outro\" "));
    documentos.push_back(trocar("<SignedInfo>", "<SignedInfo><!-- nota -->"));
    documentos.push_back(trocar("<mdfeProc ", "<mdfeProc xml:lang=\"pt-BR\" "));
    const std::regex elementoDSig(
        "<(/?)(Signature|SignedInfo|CanonicalizationMethod|SignatureMethod|Reference|"
        "Transforms|Transform|DigestMethod|DigestValue|SignatureValue|KeyInfo|X509Data|"
        "X509Certificate)([ >/])");
    std::string comPrefixo = std::regex_replace(base, elementoDSig, "<$1ds:$2$3");
    comPrefixo.replace(comPrefixo.find("<ds:Signature xmlns="), 20, "<ds:Signature xmlns:ds=");
    documentos.push_back(comPrefixo);
    for (std::size_t i = 0; i < documentos.size(); ++i) {
        xml::Doc doc = xml::Ler(documentos[i]);
        ASSERT_TRUE(doc) << i;
        xmlNode* signedInfo = xml::BuscarElemento(xmlDocGetRootElement(doc.get()), "SignedInfo");
        ASSERT_NE(signedInfo, nullptr) << i;
        const std::string noDocumento = xml::Canonizar(doc.get(), signedInfo);
        EXPECT_FALSE(noDocumento.empty());
        EXPECT_EQ(xml::CanonizarIsolado(doc.get(), signedInfo), noDocumento) << i;
    }
}

TEST(Assinatura, AmostrasReais) {
    const auto intacta = teste::Fixture(
        "samples/carbon8_mdfeProc_v300_signed_homolog_rejected611_31210323259427000104580260000000051876827167.xml");
    EXIGIR_FIXTURE(intacta);
    for (auto verificador : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec}) {
        std::string msg;
        EXPECT_TRUE(Fachada(verificador)->VerificarAssinatura(teste::LerArquivo(intacta), msg, "infMDFe")) << msg;
    }
    for (const char* editada :
         {"samples/spedda_MDFe_v300_signed_compact_43240186933033000100580010000045181240181540.xml",
          "samples/spedda_mdfeProc_v300_signed_prod_24210240783110000191580010000004731520374563.xml",
          "samples/brdanfe_mdfeProc_v300_signed_prod_32210717781119000141580010000001211000000003.xml"}) {
        std::string msg;
        EXPECT_FALSE(Fachada(TSSLXmlSignLib::xsLibXml2)
                         ->VerificarAssinatura(teste::LerArquivo(teste::Fixture(editada)), msg, "infMDFe"));
        EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infMDFe\" foi alterado") << editada;
        EXPECT_FALSE(Fachada(TSSLXmlSignLib::xsXmlSec)
                         ->VerificarAssinatura(teste::LerArquivo(teste::Fixture(editada)), msg, "infMDFe"));
    }
}

TEST(Assinatura, DocumentosHostis) {
    const std::string segredo = "SEGREDO-" + std::to_string(::getpid());
    ArquivoTemporario arquivo(segredo, "segredo.txt");
    const std::string assinado = Fachada(TSSLXmlSignLib::xsLibXml2)->Assinar(ManifestoParaAssinar(), "MDFe", "infMDFe");
    std::string embrulhado = assinado;  // infMDFe assinado escondido, um falso no lugar
    const auto inicio = embrulhado.find("<infMDFe ");
    const auto fim = embrulhado.find("</infMDFe>") + 10;
    std::string original = embrulhado.substr(inicio, fim - inicio);
    std::string falso = original;
    falso.replace(falso.find("<xNome>") + 7, 1, "Z");
    embrulhado.replace(inicio, fim - inicio, falso);
    embrulhado.insert(embrulhado.find("</Signature>"), "<Object>" + original + "</Object>");

    const std::string bomba =
        "<?xml version=\"1.0\"?><!DOCTYPE MDFe [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
        "<MDFe><infMDFe Id=\"MDFe1\">&g;</infMDFe></MDFe>";
    struct Caso {
        const char* nome;
        std::string xml;
    };
    for (const auto& c :
         {Caso{"entidade externa", "<?xml version=\"1.0\"?><!DOCTYPE MDFe [<!ENTITY x SYSTEM \"file://" +
                                       arquivo.Caminho() + "\">]><MDFe><infMDFe Id=\"MDFe1\">&x;</infMDFe></MDFe>"},
          Caso{"bomba de entidades", bomba},
          Caso{"DTD pela rede",
               "<?xml version=\"1.0\"?><!DOCTYPE MDFe SYSTEM \"http://127.0.0.1:9/m.dtd\">"
               "<MDFe><infMDFe Id=\"MDFe1\"/></MDFe>"},
          Caso{"assinatura embrulhada", embrulhado}}) {
        for (auto biblioteca : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec}) {
            std::string msg;
            EXPECT_FALSE(Fachada(biblioteca)->VerificarAssinatura(c.xml, msg, "infMDFe")) << c.nome;
            try {
                const std::string saida = Fachada(biblioteca)->Assinar(c.xml, "MDFe", "infMDFe");
                EXPECT_EQ(saida.find(segredo), std::string::npos) << c.nome;
                EXPECT_LT(saida.size(), 100'000u) << c.nome;
            } catch (const ELumoDFeException&) {
                // recusar também serve
            }
        }
    }
}

// Um certificado vencido não assina nada: o documento seria recusado e não provaria nada.
TEST(Assinatura, CertificadoVencidoNaoAssina) {
    for (const auto assinador : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec}) {
        auto ssl = Fachada(assinador, "vencido.pfx");
        try {
            ssl->Assinar(ManifestoParaAssinar(), "MDFe", "infMDFe");
            ADD_FAILURE() << "assinou com o vencido";
        } catch (const ELumoDFeException& e) {
            EXPECT_NE(std::string(e.what()).find("venceu em 15/03/2021"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("nada foi assinado"), std::string::npos) << e.what();
        }
    }
}

// O assinante lido da assinatura: a validade no instante dado e, com uma pasta de raízes, a
// cadeia até elas (a AC de teste confere; outra AC, não).
TEST(Assinatura, AssinanteValidadeECadeia) {
    const std::string assinado = Fachada(TSSLXmlSignLib::xsLibXml2)->Assinar(ManifestoParaAssinar(), "MDFe", "infMDFe");
    const auto pasta = std::filesystem::temp_directory_path() / ("mdfe-raizes-" + std::to_string(::getpid()));
    const auto raizes = [&](const char* ca) {
        std::filesystem::create_directories(pasta / ca);
        std::filesystem::copy_file(teste::Certificado(ca), pasta / ca / ca,
                                   std::filesystem::copy_options::overwrite_existing);
        return (pasta / ca).string();
    };
    const std::time_t em2023 = 1672531200, em2026 = 1767225600, em2030 = 1893456000;
    const struct {
        const char* nome;
        std::time_t momento;
        std::string pasta;
        TValidadeNoMomento validade;
        TCadeiaDoAssinante cadeia;
    } casos[] = {
        {"sem raízes", em2026, "", TValidadeNoMomento::valido, TCadeiaDoAssinante::naoVerificada},
        {"antes da validade", em2023, "", TValidadeNoMomento::aindaNaoValido, TCadeiaDoAssinante::naoVerificada},
        {"depois do vencimento", em2030, "", TValidadeNoMomento::vencido, TCadeiaDoAssinante::naoVerificada},
        {"a AC de teste", em2026, raizes("ca.crt"), TValidadeNoMomento::valido, TCadeiaDoAssinante::verificada},
        {"outra AC", em2026, raizes("outra-ca.crt"), TValidadeNoMomento::valido, TCadeiaDoAssinante::recusada},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TAssinante a = LerAssinante(assinado, c.momento, c.pasta);
        EXPECT_EQ(a.Certificado.CNPJ, "12345678000195");
        EXPECT_FALSE(a.Autoassinado);
        EXPECT_EQ(a.Validade, c.validade);
        EXPECT_EQ(a.Cadeia, c.cadeia);
        EXPECT_EQ(a.MotivoDaCadeia.empty(), c.cadeia != TCadeiaDoAssinante::recusada) << a.MotivoDaCadeia;
    }
    std::filesystem::remove_all(pasta);

    // Autoassinado: o certificado da AC de teste assina a si mesmo.
    const auto autoassinado =
        std::filesystem::temp_directory_path() / ("mdfe-auto-" + std::to_string(::getpid()) + ".pfx");
    const std::string comando = "openssl pkcs12 -export -in " + teste::Certificado("ca.crt").string() + " -inkey " +
                                teste::Certificado("ca.key").string() + " -passout pass:senha123 -out " +
                                autoassinado.string();
    ASSERT_EQ(std::system(comando.c_str()), 0);
    auto ssl = Fachada(TSSLXmlSignLib::xsLibXml2);
    ssl->SetArquivoPFX(autoassinado.string());
    EXPECT_TRUE(LerAssinante(ssl->Assinar(ManifestoParaAssinar(), "MDFe", "infMDFe"), em2026, "").Autoassinado);
    std::filesystem::remove(autoassinado);
    EXPECT_THROW(LerAssinante("<MDFe><infMDFe/></MDFe>", em2026, ""), ELumoDFeException);
}

}  // namespace
}  // namespace lumo
