/*
 * Exercises the engine's list of manifests without sending anything: loading from INI, text or
 * file, generating, signing, validating, checking signatures and saving. A manifest lives both as
 * a model and as XML text; changing the model does not alter the text until GerarXML or Assinar
 * rebuilds it, and several tests depend on that order. The tests share the fixture's engine,
 * temporary folder and clock, and change the configuration before the step that reads it. List
 * items are handled by reference, so text needed after a Clear is copied first.
 */
#include "engine/Manifestos.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/Excecoes.h"
#include "document/MDFeIni.h"
#include "engine/MotorDeTeste.h"
#include "support/Ferramentas.h"
#include "support/Manifestos.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using teste::ErroDe;

// The member function hides the free one of the same name and supplies the fixture's engine, which
// is why the body qualifies the call with teste::.
class Manifestos : public teste::MotorDeTeste {
  protected:
    TManifesto& CarregarRodoviario() { return teste::CarregarRodoviario(motor); }
};

// Follows one manifest from INI to signed XML, checks it with the schema and with xmlsec1 as an
// outside judge, then reads it back in a second engine.
TEST_F(Manifestos, DoIniAoDocumentoAssinadoValidoEConferido) {
    TManifesto& item = CarregarRodoviario();
    motor.Manifestos().Assinar();
    EXPECT_NO_THROW(motor.Manifestos().Validar());
    const std::string xml = item.XMLAssinado();
    EXPECT_EQ(teste::ErrosXsd(xml, schemas / "mdfe_v3.00.xsd"), "");
    ASSERT_TRUE(teste::TemXmlsec1());
    EXPECT_TRUE(teste::FerramentaVerifica(xml, "infMDFe", teste::Certificado("ca.crt")));

    const TMDFe& m = item.MDFe();
    const std::string qr = m.infMDFeSupl.qrCodMDFe;
    EXPECT_EQ(qr, motor.GetURLQRCode(41, TkmrTipoAmbiente::taHomologacao, TkmrTipoEmissao::teNormal, m.infMDFe.Id));
    EXPECT_NE(qr.find("chMDFe=" + item.NumID() + "&tpAmb=2"), std::string::npos);
    // The URL holds a bare "&" between its parameters, which XML text would not allow, so it must
    // be written inside CDATA.
    EXPECT_NE(xml.find("<qrCodMDFe><![CDATA[" + qr + "]]></qrCodMDFe>"), std::string::npos);

    // A separate engine with its own configuration, so the signature fields compared below can
    // only have come from the XML text.
    TLumoMDFe outro;
    outro.Configuracoes().Geral().SetSSLLib(TSSLLib::libOpenSSL);
    ASSERT_TRUE(outro.Manifestos().LoadFromString(xml, false));
    const TMDFe& lido = outro.Manifestos().Items(0).MDFe();
    EXPECT_EQ(lido.infMDFe.Id, m.infMDFe.Id);
    EXPECT_EQ(lido.signature.URI, "#" + m.infMDFe.Id);
    EXPECT_EQ(lido.signature.DigestValue, m.signature.DigestValue);
    EXPECT_EQ(lido.signature.SignatureValue, m.signature.SignatureValue);
    EXPECT_EQ(lido.signature.X509Certificate, m.signature.X509Certificate);
    EXPECT_FALSE(m.signature.SignatureValue.empty());
    std::string erros;
    EXPECT_TRUE(outro.Manifestos().VerificarAssinatura(erros)) << erros;
}

// A assinatura confere com o conteúdo; o certificado que ela traz também precisa valer para o
// documento: do emitente, válido na emissão e, com as raízes configuradas, com a cadeia.
TEST_F(Manifestos, CertificadoDeQuemAssinouConferido) {
    // Puts a single root in a folder of its own, so each case trusts exactly that root. copy_file
    // fails if the target exists, so the same root cannot be requested twice in one test.
    const auto raizes = [&](const char* ca) {
        const fs::path destino = pasta / ca;
        fs::create_directories(destino);
        fs::copy_file(teste::Certificado(ca), destino / ca);
        return destino.string();
    };
    // An empty root folder leaves the chain unchecked: the signature still passes and the report
    // says so. The last two rows fail without any roots, since owner and validity at emission are
    // judged separately from the chain.
    const struct {
        const char* pfx;
        std::string pastaRaizes;
        bool valido;
        const char* texto;
    } casos[] = {
        {"empresa.pfx", "", true, "Certificado não verificado: sem a pasta das raízes da ICP-Brasil"},
        {"empresa.pfx", raizes("ca.crt"), true, "Cadeia do certificado verificada até as raízes configuradas"},
        {"empresa.pfx", raizes("outra-ca.crt"), false, "A cadeia do certificado não chega às raízes configuradas"},
        {"outra.pfx", "", false, "O certificado é do CNPJ/CPF 11222333000181, não do emitente 12345678000195."},
        {"intruso.pfx", "", false, "O certificado não valia na emissão (15/01/2025 10:20:30): só vale a partir de"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.pfx) + " " + c.pastaRaizes);
        auto& cfg = motor.Configuracoes();
        cfg.Certificados().SetArquivoPFX(teste::Certificado(c.pfx).string());
        cfg.Certificados().PastaRaizes = c.pastaRaizes;
        // Assinar de outro CNPJ só contornando a conferência de quem assina (como faria um forjador).
        motor.SSL().AntesDeAssinar = [](std::string&, const std::string&, const std::string&) {};
        // Emptied for each case, so that Items(0) below is the manifest signed with this case's
        // certificate.
        motor.Manifestos().Clear();
        CarregarRodoviario();
        motor.Manifestos().Assinar();
        std::string erros;
        EXPECT_EQ(motor.Manifestos().VerificarAssinatura(erros), c.valido) << erros;
        // Both texts are joined because the expected sentence may be a reason for refusal or a
        // remark about an accepted signer.
        const std::string relatorio = erros + motor.Manifestos().Items(0).RelatorioDoAssinante();
        EXPECT_NE(relatorio.find(c.texto), std::string::npos) << relatorio;
    }
}

// Assinar refaz só o que vem depois de infMDFe: o texto tem de ser o de uma geração
// completa do modelo assinado, em cada modal, com e sem identação e com protocolo.
TEST_F(Manifestos, AssinadoEhOQueUmaGeracaoCompletaDaria) {
    // Four modals, two indentations and two protocol states give 16 cases, numbered 201 to 216, so
    // no two share a number.
    int numero = 200;
    for (const TModalMDFe modal :
         {TModalMDFe::moRodoviario, TModalMDFe::moAereo, TModalMDFe::moAquaviario, TModalMDFe::moFerroviario})
        for (const bool identar : {false, true})
            for (const bool autorizado : {false, true}) {
                motor.Configuracoes().Geral().IdentarXML = identar;
                TMDFe modelo;
                teste::PreencherCompleto(modelo, modal);
                modelo.Ide.nMDF = ++numero;
                motor.Manifestos().LoadFromIni(GerarIniMDFe(modelo));
                // The list is not cleared between cases, so the manifest just loaded is the last
                // one.
                TManifesto& item = motor.Manifestos().Items(motor.Manifestos().Count() - 1);
                // Setting a protocol by hand, with no service involved, is enough for the signed
                // text to come wrapped in mdfeProc, as checked below.
                if (autorizado) item.MDFe().procMDFe.nProt = "941250000000001";
                item.Assinar();
                const std::string assinado = item.XMLOriginal();
                const auto caso = ::testing::Message()
                                  << static_cast<int>(modal) << " identar " << identar << " autorizado " << autorizado;
                EXPECT_NE(assinado.find("<SignatureValue>"), std::string::npos) << caso;
                EXPECT_NE(assinado.find("<qrCodMDFe>"), std::string::npos) << caso;
                EXPECT_EQ(assinado.find("<mdfeProc") != std::string::npos, autorizado) << caso;
                // The signed text was copied beforehand, because GerarXML rebuilds the item's text
                // from the model. The two must match byte for byte, signature and QR Code
                // included.
                EXPECT_EQ(item.GerarXML(), assinado) << caso;
            }
}

TEST_F(Manifestos, AssinaturaAlteradaFalhaNaConferencia) {
    TManifesto& item = CarregarRodoviario();
    item.Assinar();
    std::string xml = item.XMLAssinado();
    // Both strings are 16 characters long, so only one digit inside the signed infMDFe changes.
    // SetXML also refreshes the model, which is why the error message names manifest 124.
    xml.replace(xml.find("<nMDF>123</nMDF>"), 16, "<nMDF>124</nMDF>");
    item.SetXML(xml);
    EXPECT_FALSE(item.VerificarAssinatura());
    EXPECT_EQ(item.ErroValidacao().rfind("Falha na validação da assinatura do Manifesto: 124\r\n", 0), 0u)
        << item.ErroValidacao();

    std::string erros;
    motor.Manifestos().Clear();
    // An empty list counts as a failed check with its own message, not as a success with nothing
    // to verify.
    EXPECT_FALSE(motor.Manifestos().VerificarAssinatura(erros));
    EXPECT_EQ(erros, "Nenhum MDFe carregado");
}

// A validade do certificado é a da hora do relógio do motor: adiantado para depois do
// vencimento, nada é assinado.
TEST_F(Manifestos, CertificadoVencidoNoRelogioDoMotorNaoAssina) {
    // 24 * 365 * 5 hours moves the engine's clock forward 1825 days without any real waiting.
    relogio.Esperar(std::chrono::hours(24 * 365 * 5));
    const std::string erro = teste::ErroDe([&] { CarregarRodoviario().Assinar(); });
    EXPECT_NE(erro.find("Renove o certificado"), std::string::npos) << erro;
}

// Um manifesto lido já assinado pelo certificado configurado sai como foi assinado (o QR Code
// de fora da assinatura, que a assinatura nova refaria, fica); mudado o conteúdo, ou trocado
// o certificado, é assinado de novo.
TEST_F(Manifestos, AssinadoPeloCertificadoConfiguradoNaoEhAssinadoDeNovo) {
    CarregarRodoviario().Assinar();
    std::string assinado = motor.Manifestos().Items(0).XMLOriginal();
    const std::size_t fimDoQr = assinado.find("]]></qrCodMDFe>");
    ASSERT_NE(fimDoQr, std::string::npos);
    // The mark goes inside the QR Code's CDATA, just before its end. It lies outside infMDFe, so
    // the signature still matches, and a new signature would rebuild the QR Code and lose it. Its
    // presence therefore tells whether the manifest was signed again.
    assinado.insert(fimDoQr, "&marca=1");
    // Each call starts from the marked text in an emptied list and applies the change between
    // loading and signing, so the three cases do not affect one another.
    const auto lerEAssinar = [&](const std::function<void(TManifesto&)>& mudar) {
        motor.Manifestos().Clear();
        motor.Manifestos().LoadFromString(assinado);
        TManifesto& item = motor.Manifestos().Items(0);
        mudar(item);
        item.Assinar();
        return item.XMLOriginal();
    };
    EXPECT_EQ(lerEAssinar([](TManifesto&) {}), assinado);

    const std::string mudado = lerEAssinar([](TManifesto& i) { i.MDFe().infAdic.infCpl = "OUTRA OBSERVACAO"; });
    EXPECT_EQ(mudado.find("marca=1"), std::string::npos);
    EXPECT_NE(mudado.find("OUTRA OBSERVACAO"), std::string::npos);

    motor.Configuracoes().Certificados().SetArquivoPFX(teste::Certificado("outra.pfx").string());
    // outra.pfx belongs to another CNPJ, so the check made before signing is replaced by one that
    // does nothing; otherwise this signature would be refused.
    motor.SSL().AntesDeAssinar = [](std::string&, const std::string&, const std::string&) {};
    const std::string outro = lerEAssinar([](TManifesto&) {});
    EXPECT_EQ(outro.find("marca=1"), std::string::npos);
    EXPECT_NE(ConteudoDoElemento(outro, "X509Certificate"), ConteudoDoElemento(assinado, "X509Certificate"));
}

// Sob demanda, carregar não lê o modelo: a assinatura se confere só com o texto, e o modelo
// é lido quando pedido (o de uma falha, para o número do manifesto).
TEST_F(Manifestos, ModeloSobDemandaSoEhLidoQuandoPedido) {
    TManifesto& item = CarregarRodoviario();
    item.Assinar();
    const std::string assinado = item.XMLAssinado();
    // Clears the list, which ends the life of the item above; that is why its signed text was
    // copied first. The result is the engine's own list, so each call replaces what the previous
    // one showed.
    const auto carregar = [&](const std::string& xml, TLeituraDoModelo leitura) -> TManifestos& {
        motor.Manifestos().Clear();
        motor.Manifestos().LoadFromString(xml, false, leitura);
        return motor.Manifestos();
    };
    const std::string ini = carregar(assinado, TLeituraDoModelo::imediata).GerarIni();

    std::string erros;
    EXPECT_TRUE(carregar(assinado, TLeituraDoModelo::sobDemanda).VerificarAssinatura(erros)) << erros;
    // The model is read here for the first time, after the signature check, and must give the same
    // INI as immediate reading.
    EXPECT_EQ(motor.Manifestos().GerarIni(), ini);

    std::string alterado = assinado;
    alterado.replace(alterado.find("<nMDF>123</nMDF>"), 16, "<nMDF>124</nMDF>");
    // The failure message carries the number 124, so a failed check does read the deferred model.
    EXPECT_FALSE(carregar(alterado, TLeituraDoModelo::sobDemanda).VerificarAssinatura(erros));
    EXPECT_EQ(erros.rfind("Falha na validação da assinatura do Manifesto: 124\r\n", 0), 0u) << erros;

    // Um modelo que não se lê só falha quando pedido.
    std::string dataQuebrada = assinado;
    // Skips the 7 characters of "<dhEmi>", so the replacement overwrites the four digits of the
    // year and leaves a date that cannot be converted.
    const auto dhEmi = dataQuebrada.find("<dhEmi>") + 7;
    dataQuebrada.replace(dhEmi, 4, "ano?");
    EXPECT_THROW(carregar(dataQuebrada, TLeituraDoModelo::imediata), ELumoConversaoException);
    TManifestos& adiado = carregar(dataQuebrada, TLeituraDoModelo::sobDemanda);
    ASSERT_EQ(adiado.Count(), 1);
    EXPECT_THROW(adiado.Items(0).MDFe(), ELumoConversaoException);
}

TEST_F(Manifestos, ModalQuebradoFalhaAntesDoDocumento) {
    TManifesto& item = CarregarRodoviario();
    item.MDFe().rodo.veicTracao.placa = "1";  // fora do padrão do schema do modal
    item.MDFe().emit.xNome.clear();           // e o documento também falharia
    // Validar works on the text, so both model changes must be generated into it first.
    item.GerarXML();
    const std::string erro = ErroDe([&] { item.Validar(); });
    EXPECT_EQ(erro.rfind("Falha na validação do Modal do Manifesto: 123\r\n", 0), 0u) << erro;
    // With the schema errors shown, the exception carries the complete message. Turning
    // ExibirErroSchema off below switches it to the short one, while the item still keeps both.
    EXPECT_EQ(erro, item.ErroValidacaoCompleto());
    EXPECT_GT(item.ErroValidacaoCompleto().size(), item.ErroValidacao().size());

    motor.Configuracoes().Geral().ExibirErroSchema = false;
    EXPECT_EQ(ErroDe([&] { item.Validar(); }), item.ErroValidacao());

    // With the plate repaired the modal passes, and the empty issuer name left from above now
    // surfaces as the document's error.
    item.MDFe().rodo.veicTracao.placa = "ABC1D23";
    item.GerarXML();
    EXPECT_EQ(ErroDe([&] { item.Validar(); }).rfind("Falha na validação dos dados do Manifesto: 123\r\n", 0), 0u);
}

TEST_F(Manifestos, XMLAssinadoAssinaOItemSemAssinatura) {
    TManifesto& item = CarregarRodoviario();
    item.GerarXML();
    EXPECT_EQ(item.XMLOriginal().find("<Signature xmlns"), std::string::npos);
    EXPECT_NE(item.XMLAssinado().find("<SignatureValue>"), std::string::npos);
    // XMLAssinado stored the signed text in the item, so XMLOriginal, unsigned two lines earlier,
    // now returns the same thing.
    EXPECT_EQ(item.XMLOriginal(), item.XMLAssinado());
}

TEST_F(Manifestos, AssinarGravaNaPastaDoManifestoSalvoQuandoSoProcessados) {
    auto& arquivos = motor.Configuracoes().Arquivos();
    arquivos.Salvar = true;
    for (const bool soProcessados : {false, true}) {
        arquivos.SalvarApenasMDFeProcessados = soProcessados;
        // Removes the file written by the first pass; otherwise it could still be found when the
        // second pass expects none.
        fs::remove_all(pasta / "mdfe");
        TManifesto& item = CarregarRodoviario();
        item.Assinar();
        const fs::path esperado = pasta / "mdfe" / (item.NumID() + "-mdfe.xml");
        EXPECT_EQ(fs::exists(esperado), !soProcessados) << esperado;
        if (!soProcessados) {
            EXPECT_EQ(teste::LerArquivo(esperado), item.XMLAssinado());
        }
    }
}

TEST_F(Manifestos, NomesDeArquivo) {
    TManifesto& item = motor.Manifestos().Add();
    // A new item has no Id, and the file name is derived from the key, so asking for it throws.
    EXPECT_EQ(ErroDe([&] { item.CalcularNomeArquivoCompleto(); }), "ID Inválido. Impossível Salvar XML");
    TManifesto& rodo = CarregarRodoviario();
    rodo.GerarXML();
    const std::string padrao = (pasta / "mdfe" / (rodo.NumID() + "-mdfe.xml")).string();
    EXPECT_EQ(rodo.CalcularNomeArquivoCompleto(), padrao);
    // A bare name is joined to the given folder, while a name that brings its own folder, as in
    // the next line, ignores it.
    EXPECT_EQ(rodo.CalcularNomeArquivoCompleto("x.xml", "/outra"), "/outra/x.xml");
    EXPECT_EQ(rodo.CalcularNomeArquivoCompleto("/tmp/pasta/x.xml", "/outra"), "/tmp/pasta/x.xml");

    ASSERT_TRUE(rodo.GravarXML());
    EXPECT_EQ(rodo.NomeArq(), padrao);
    EXPECT_EQ(teste::LerArquivo(padrao), rodo.XMLOriginal());

    // Nova chave: o nome acompanha, na mesma pasta.
    rodo.SetNomeArq((pasta / "guardados" / "antigo.xml").string());
    rodo.MDFe().Ide.nMDF = 124;
    rodo.GerarXML();
    EXPECT_EQ(rodo.NomeArq(), (pasta / "guardados" / (rodo.NumID() + "-mdfe.xml")).string());
}

TEST_F(Manifestos, ArquivoComDoisDocumentosEProcessado) {
    const fs::path simples =
        teste::Fixture("samples/nfelib_MDFe_v300_unsigned_41190876676436000167580010000500001000437558.xml");
    const fs::path processado =
        teste::Fixture("samples/brdanfe_mdfeProc_v300_signed_prod_32210717781119000141580010000001211000000003.xml");
    EXIGIR_FIXTURE(simples);
    EXIGIR_FIXTURE(processado);
    const fs::path ambos = pasta / "dois.xml";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before LoadFromFile opens it.
    std::ofstream(ambos, std::ios::binary) << teste::LerArquivo(simples) << "\n" << teste::LerArquivo(processado);

    ASSERT_TRUE(motor.Manifestos().LoadFromFile(ambos.string(), false));
    ASSERT_EQ(motor.Manifestos().Count(), 2);
    const TManifesto& primeiro = motor.Manifestos().Items(0);
    const TManifesto& segundo = motor.Manifestos().Items(1);
    EXPECT_EQ(primeiro.NomeArq(), ambos.string());
    EXPECT_EQ(segundo.NomeArq(), ambos.string());
    EXPECT_EQ(primeiro.NumID(), "41190876676436000167580010000500001000437558");
    EXPECT_FALSE(primeiro.Confirmado());
    EXPECT_EQ(segundo.NumID(), "32210717781119000141580010000001211000000003");
    // Status and protocol come from the protMDFe stored in the file; no query is made.
    EXPECT_EQ(segundo.cStat(), 100);
    EXPECT_TRUE(segundo.Confirmado());
    EXPECT_TRUE(segundo.Processado());
    EXPECT_FALSE(segundo.MDFe().procMDFe.nProt.empty());
}

TEST_F(Manifestos, ProcessadoCortadoNoProtocoloNaoPerdeOProtocoloCalado) {
    const fs::path processado =
        teste::Fixture("samples/brdanfe_mdfeProc_v300_signed_prod_32210717781119000141580010000001211000000003.xml");
    EXIGIR_FIXTURE(processado);
    const std::string texto = teste::LerArquivo(processado);
    // "<nProt>" has 7 characters, so adding 10 keeps the tag and the first 3 digits: the cut falls
    // inside the protocol number. Loading must refuse it rather than accept a partial protocol.
    const std::string cortado = texto.substr(0, texto.find("<nProt>") + 10);
    const std::string erro = ErroDe([&] { motor.Manifestos().LoadFromString(cortado, false); });
    EXPECT_EQ(erro.rfind("O texto termina no meio do protocolo de autorização (protMDFe)", 0), 0u) << erro;
    // Cortado antes do protocolo, é só um manifesto sem protocolo.
    motor.Manifestos().Clear();
    EXPECT_TRUE(motor.Manifestos().LoadFromString(texto.substr(0, texto.find("<protMDFe")), false));
}

TEST_F(Manifestos, ItemAtribuidoCopiaModeloETextos) {
    TManifesto& origem = CarregarRodoviario();
    origem.GerarXML();
    origem.SetNomeArq("/tmp/origem.xml");
    // Insert moves origem to index 1, yet the reference is still used below, so inserting must
    // leave existing items at their address.
    motor.Manifestos().Insert(0);
    motor.Manifestos().SetItems(0, origem);
    const TManifesto& copia = motor.Manifestos().Items(0);
    EXPECT_EQ(copia.XMLOriginal(), origem.XMLOriginal());
    EXPECT_EQ(copia.NomeArq(), "/tmp/origem.xml");
    EXPECT_EQ(copia.MDFe().infMDFe.Id, origem.MDFe().infMDFe.Id);
    // The list now holds two equal manifests, and its GerarIni still yields the INI of a single
    // one.
    EXPECT_EQ(motor.Manifestos().GerarIni(), origem.GerarMDFeIni());
}

}  // namespace
}  // namespace lumo
