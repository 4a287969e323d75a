// Emissão pela pilha inteira contra o simulador: recepção em lote com a espera do recibo,
// recepção síncrona comprimida, rejeições e o envio genérico.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Gzip.h"
#include "core/Hash.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/MDFeIni.h"
#include "engine/EnvioWebService.h"
#include "engine/Manifestos.h"
#include "engine/Recepcao.h"
#include "engine/RespostaSoap.h"
#include "engine/RetRecepcao.h"
#include "engine/SimuladorDeTeste.h"
#include "engine/StatusServico.h"
#include "support/Manifestos.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using teste::ErroDe;

// Fixture for the sending tests. After Simular() the engine talks to the simulated authority,
// pedidos holds the requests received and relogio the waits that were asked for.
class Envio : public teste::SimuladorDeTeste {
  protected:
    TManifesto& Carregar(int numero = 123) { return teste::CarregarRodoviario(motor, numero); }

    // Takes the payload out of the SOAP body of request i. With at(), a request that was not sent
    // becomes an exception and not an invalid read.
    std::string Dados(std::size_t i) const { return ExtrairConteudoTag(pedidos.at(i).corpo, "mdfeDadosMsg"); }
};

TEST_F(Envio, LoteAutorizadoDepoisDoProcessamento) {
    // Batch reception has to be switched on in the simulator; with its default options a batch is
    // refused with 996, as a later test shows.
    sim::TOpcoesSimulador opcoes = teste::ComLotes();
    // One 105 answer (still processing) comes before the final 104, which forces a second query of
    // the receipt.
    opcoes.emProcessamento = 1;
    Simular(opcoes);
    motor.Configuracoes().Arquivos().Salvar = true;
    TManifesto& item = Carregar();
    std::vector<TStatusLumoMDFe> estados;
    motor.OnStatusChange = [&](TLumoMDFe& m) { estados.push_back(m.Status()); };

    const TResultadoEnvio resultado = motor.Enviar(1);
    // The server is stopped before pedidos is read, so the list no longer changes under the
    // checks.
    servidor->Parar();
    ASSERT_EQ(pedidos.size(), 3u);          // lote, 105, 104
    EXPECT_EQ(relogio.Esperas.size(), 2u);  // pelo tempo médio e antes da segunda consulta
    EXPECT_NE(Dados(0).find("<enviMDFe xmlns=\"" + std::string(kNameSpaceMDFe) +
                            "\" versao=\"3.00\"><idLote>1</idLote><MDFe"),
              std::string::npos);
    using enum TStatusLumoMDFe;
    EXPECT_EQ(estados, (std::vector<TStatusLumoMDFe>{stMDFeRecepcao, stMDFeIdle, stMDFeRetRecepcao, stMDFeIdle}));

    // The simulator's own record is the reference: the protocol number must be the same in the
    // manifesto, in the receipt query and in the returned result.
    const auto registro = simulador->Estado().Buscar(item.NumID());
    ASSERT_TRUE(registro);
    EXPECT_TRUE(item.Confirmado());
    EXPECT_EQ(item.MDFe().procMDFe.nProt, registro->nProt);
    EXPECT_EQ(motor.WebServices().Retorno->Protocolo, registro->nProt);
    // O resultado: a resposta da consulta do recibo e o protocolo que o manifesto recebeu.
    EXPECT_NE(resultado.Resposta.Xml.find("<cStat>104</cStat>"), std::string::npos);
    // The result carries the answer of the receipt query, not that of the batch send, but its
    // receipt number comes from the send.
    EXPECT_EQ(resultado.Resposta.Xml, motor.WebServices().Retorno->RetWS());
    EXPECT_EQ(resultado.Resposta.Recibo, motor.WebServices().Enviar->Recibo());
    EXPECT_EQ(resultado.Protocolo.nProt, registro->nProt);
    EXPECT_EQ(resultado.Protocolo.Chave, item.NumID());
    EXPECT_EQ(resultado.Protocolo.cStat, 100);
    EXPECT_EQ(teste::ErrosXsd(motor.WebServices().Enviar->RetWS(), schemas / "retEnviMDFe_v3.00.xsd"), "");
    EXPECT_EQ(teste::ErrosXsd(motor.WebServices().Retorno->RetWS(), schemas / "retConsReciMDFe_v3.00.xsd"), "");

    const fs::path arquivo = pasta / "mdfe" / (item.NumID() + "-mdfe.xml");
    ASSERT_TRUE(fs::exists(arquivo));
    const std::string processado = teste::LerArquivo(arquivo);
    // The saved file and the XML in memory must be the same text, so a later reload gives the same
    // document.
    EXPECT_EQ(processado, item.XMLOriginal());
    EXPECT_EQ(teste::ErrosXsd(processado, schemas / "procMDFe_v3.00.xsd"), "");
}

TEST_F(Envio, SincronoComprimidoEAnexado) {
    Simular();
    TManifesto& item = Carregar();
    // The third argument selects the synchronous service, which answers in a single request with
    // no receipt to query.
    motor.Enviar(7, false, true);
    servidor->Parar();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_NE(pedidos[0].corpo.find("MDFeRecepcaoSinc"), std::string::npos);
    const std::string gz = DecodificarBase64(Dados(0));
    // A gzip header has 10 fixed bytes, so this guards the reads at positions 4 to 9 below.
    ASSERT_GT(gz.size(), 10u);
    // Byte 9 of the header is the operating system, 255 meaning unknown, and bytes 4 to 7 are the
    // modification time, left at zero. Neither the machine nor the clock then changes the
    // compressed bytes.
    EXPECT_EQ(static_cast<unsigned char>(gz[9]), 255);
    EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(DescompactarGzip(gz), motor.WebServices().Enviar->MsgUnZip());
    // The synchronous service takes the bare MDFe, without the enviMDFe and idLote wrapping that
    // the batch uses.
    EXPECT_TRUE(motor.WebServices().Enviar->MsgUnZip().starts_with("<MDFe xmlns="));

    EXPECT_TRUE(item.Confirmado());
    EXPECT_FALSE(motor.WebServices().Enviar->Protocolo().empty());
    EXPECT_NE(item.XMLOriginal().find("<mdfeProc"), std::string::npos);
    EXPECT_EQ(teste::ErrosXsd(motor.WebServices().Enviar->RetWS(), schemas / "retMDFe_v3.00.xsd"), "");
}

TEST_F(Envio, LoteAindaEmProcessamentoDepoisDeTodasAsTentativas) {
    sim::TOpcoesSimulador opcoes = teste::ComLotes();
    // More 105 answers than the engine will ask for, so the attempts run out first.
    opcoes.emProcessamento = 10;
    Simular(opcoes);
    // Five attempts are repeats after the first query, which makes six queries. With the batch
    // itself that is 7 requests, and the waits are one of 3000 ms followed by five of 1000 ms.
    motor.Configuracoes().WebServices().SetTentativas(5);
    motor.Configuracoes().WebServices().SetIntervaloTentativas(200);  // vale 1000
    motor.Configuracoes().WebServices().AguardarConsultaRet = 3000;
    Carregar();
    EXPECT_EQ(ErroDe([&] { motor.Enviar(1); }), "Lote em processamento");
    using std::chrono::milliseconds;
    // A espera pelo tempo médio, depois uma pausa (de pelo menos 1 s) antes de cada nova consulta.
    EXPECT_EQ(relogio.Esperas, (std::vector<milliseconds>{milliseconds(3000), milliseconds(1000), milliseconds(1000),
                                                          milliseconds(1000), milliseconds(1000), milliseconds(1000)}));
    servidor->Parar();
    EXPECT_EQ(pedidos.size(), 7u);  // o lote e seis consultas
    // The status has to return to idle after a failure too, or the engine would look busy to its
    // caller.
    EXPECT_EQ(motor.Status(), TStatusLumoMDFe::stMDFeIdle);
}

TEST_F(Envio, SincronoComSituacaoGeral104NaoAutoriza) {
    sim::TOpcoesSimulador opcoes;
    // In a synchronous answer 104 just says that the batch was processed and is not an
    // authorisation, so the manifesto must stay unconfirmed and without mdfeProc.
    opcoes.cStatSincrono = 104;
    Simular(opcoes);
    TManifesto& item = Carregar();
    EXPECT_EQ(ErroDe([&] { motor.Enviar(1, false, true); }), "Lote processado");
    EXPECT_FALSE(item.Confirmado());
    EXPECT_EQ(item.XMLOriginal().find("<mdfeProc"), std::string::npos);
}

TEST_F(Envio, ResumoDoProtocoloQueNaoConfere) {
    sim::TOpcoesSimulador opcoes = teste::ComLotes();
    opcoes.digestErrado = true;
    Simular(opcoes);
    TManifesto& item = Carregar(123);
    // The digest in the protocol is compared with the one signed in both paths: here directly in
    // the synchronous answer, and below in the answer to the receipt query.
    const std::string naResposta = ErroDe([&] { motor.Enviar(1, false, true); });
    EXPECT_EQ(naResposta, "DigestValue do documento " + item.NumID() + " não confere.");
    // Clearing keeps the next batch at one manifesto, which is its limit. The expected text with
    // item.NumID() is checked before this, because item does not survive the call.
    motor.Manifestos().Clear();
    TManifesto& outro = Carregar(124);
    const std::string depoisDaEspera = ErroDe([&] { motor.Enviar(2); });
    EXPECT_EQ(depoisDaEspera, "DigestValue do documento " + outro.NumID() + " não confere.");
    EXPECT_FALSE(outro.Confirmado());
}

TEST_F(Envio, DocumentoGrandeDemaisNaoSai) {
    Simular();
    TManifesto& item = motor.Manifestos().Add();
    teste::PreencherCompleto(item.MDFe(), TModalMDFe::moRodoviario);
    auto& municipios = item.MDFe().infDoc.infMunDescarga;
    municipios.New() = municipios.Items(0);
    // Alternates between the two municipalities, 9000 keys in each. A key has 44 digits and its
    // infCTe and chCTe tags add 32 characters, so 18000 x 76 gives 1,368,000 bytes, above the
    // limit of 1024 x 1024 = 1,048,576.
    for (int i = 0; i < 18000; ++i) municipios.Items(i % 2).infCTe.New().chCTe = teste::ChaveDeTeste(57, i + 1);
    item.Assinar();
    const std::string erro = ErroDe([&] { motor.WebServices().Envia("1"); });
    // The message ends with the actual size, which may change with the sample data, so just its
    // beginning and its unit are compared.
    EXPECT_EQ(erro.rfind("Tamanho do XML de Dados superior a 1024 Kbytes. Tamanho atual: ", 0), 0u) << erro;
    EXPECT_EQ(erro.substr(erro.size() - 7), " Kbytes");
    // The size is checked before the connection is used: no request reached the server.
    EXPECT_EQ(servidor->Pedidos(), 0);
}

TEST_F(Envio, ConexaoPerdidaDepoisDaAutorizacaoSeRecuperaPelaConsulta) {
    sim::TOpcoesSimulador opcoes;
    // The simulator processes one request and then drops the connection without answering, so the
    // authority and the engine disagree about the outcome.
    opcoes.derrubarRespostas = 1;
    Simular(opcoes);
    motor.Configuracoes().Arquivos().Salvar = true;
    TManifesto& item = Carregar();
    // ErroDe returns "sem erro" when nothing is thrown. The text of a connection failure depends
    // on the system, so the test asks just that there was one.
    EXPECT_NE(ErroDe([&] { motor.Enviar(1, false, true); }), "sem erro");
    EXPECT_FALSE(item.Confirmado());
    ASSERT_TRUE(simulador->Estado().Buscar(item.NumID()));  // a autoridade autorizou

    // A new send would be rejected as a duplicate. The query brings the existing protocol and
    // completes the manifesto that is still in the list.
    motor.Consultar();
    EXPECT_TRUE(item.Confirmado());
    const fs::path arquivo = pasta / "mdfe" / (item.NumID() + "-mdfe.xml");
    EXPECT_EQ(teste::ErrosXsd(teste::LerArquivo(arquivo), schemas / "procMDFe_v3.00.xsd"), "");
}

TEST_F(Envio, AutorizacaoSemNumeroDeProtocoloNaoValeEAConsultaDecide) {
    sim::TOpcoesSimulador opcoes = teste::ComLotes();
    // Two answers without nProt, one for each pass of the loop below: first synchronous, then
    // batch.
    opcoes.protocoloSemNumero = 2;
    Simular(opcoes);
    motor.Configuracoes().Arquivos().Salvar = true;
    for (const bool sincrono : {true, false}) {
        SCOPED_TRACE(sincrono);
        motor.Manifestos().Clear();
        // Different numbers give different keys, so the second pass is not rejected as a duplicate
        // of the first.
        TManifesto& item = Carregar(sincrono ? 130 : 131);
        // The send returns without error because the engine follows the incomplete answer with a
        // query and takes the number from there.
        motor.Enviar(1, false, sincrono);
        const auto registro = simulador->Estado().Buscar(item.NumID());
        ASSERT_TRUE(registro);
        EXPECT_TRUE(item.Confirmado());
        // Compared with the simulator's record, since the answer to the send had no number to
        // offer.
        EXPECT_EQ(item.MDFe().procMDFe.nProt, registro->nProt);
        const std::string processado = teste::LerArquivo(pasta / "mdfe" / (item.NumID() + "-mdfe.xml"));
        EXPECT_NE(processado.find("<nProt>" + registro->nProt + "</nProt>"), std::string::npos);
        EXPECT_EQ(teste::ErrosXsd(processado, schemas / "procMDFe_v3.00.xsd"), "");
    }
}

TEST_F(Envio, AutorizacaoSemNumeroDeProtocoloSemConsultaEhFalha) {
    sim::TOpcoesSimulador opcoes;
    opcoes.protocoloSemNumero = 1;
    Simular(opcoes);
    motor.Configuracoes().Arquivos().Salvar = true;
    // Opened for appending to keep the other service addresses, and pointed at a local port where
    // no service is expected, so the follow-up query fails. The temporary stream is closed at the
    // end of the statement, which puts the line on disk before the send.
    std::ofstream(motor.Configuracoes().Arquivos().IniServicos(), std::ios::app)
        << "MDFeConsultaProtocolo_3.00=https://127.0.0.1:9/fechado\n";
    TManifesto& item = Carregar();
    EXPECT_NE(ErroDe([&] { motor.Enviar(1, false, true); }), "sem erro");
    EXPECT_FALSE(item.Confirmado());
    // Without a protocol number the authorisation does not count: neither the XML in memory nor
    // the saved file may be presented as a processed document.
    EXPECT_EQ(item.XMLOriginal().find("<mdfeProc"), std::string::npos);
    EXPECT_EQ(teste::LerArquivo(pasta / "mdfe" / (item.NumID() + "-mdfe.xml")).find("<mdfeProc"), std::string::npos);
}

TEST_F(Envio, DuplicidadeEAssinaturaAlteradaSaoRejeitadas) {
    Simular(teste::ComLotes());
    TManifesto& item = Carregar();
    motor.Enviar(1, false, true);
    // Copied, not referenced: the Clear() below destroys the item that owns the text.
    const std::string assinado = item.XMLAssinado();

    // O mesmo manifesto outra vez, em lote: o protocolo volta com a duplicidade.
    motor.Manifestos().Clear();
    // Loads the signed text again, with no protocol attached, so that it can be sent a second
    // time.
    motor.Manifestos().LoadFromString(assinado, false);
    const std::string erro = ErroDe([&] { motor.WebServices().Envia("2"); });
    EXPECT_EQ(erro.rfind("Rejeicao: Duplicidade de MDF-e [nProt:", 0), 0u) << erro;
    // The error ends with a summary per manifesto in the form number->status-reason, here 123, 204
    // and the duplicate text.
    EXPECT_NE(erro.find("Manifesto(s) não confirmado(s):\r\n123->204-Rejeicao: Duplicidade"), std::string::npos)
        << erro;

    // Conteúdo alterado depois da assinatura.
    std::string alterado = assinado;
    // 16 is the length of "<nMDF>123</nMDF>". The number inside the signed part changes while the
    // signature stays as it was.
    alterado.replace(alterado.find("<nMDF>123</nMDF>"), 16, "<nMDF>124</nMDF>");
    motor.Manifestos().Clear();
    motor.Manifestos().LoadFromString(alterado, false);
    // Envia sends what is loaded as it stands. The old signature has to go out with the new
    // content for the authority to find the difference.
    EXPECT_EQ(ErroDe([&] { motor.WebServices().Envia("3", true); }), "Rejeicao: Assinatura difere do calculado");
}

TEST_F(Envio, QuantidadeDeManifestosEAmbiente) {
    Simular(teste::ComLotes());
    EXPECT_EQ(ErroDe([&] { motor.Enviar(1); }), "ERRO: Nenhum MDF-e adicionado ao Lote");
    Carregar(123);
    Carregar(124);
    EXPECT_EQ(ErroDe([&] { motor.Enviar(1); }),
              "ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: 2");

    // Com o log tratando o erro, os dois seguem assinados no mesmo lote, que o schema do
    // serviço recusa (um manifesto por lote); nada lança e nada é autorizado.
    std::vector<std::string> erros;
    // Setting tratado to true tells the engine that the error was dealt with, and it carries on
    // without throwing. Lines without the "ERRO: " prefix are ordinary log output and are left
    // alone.
    motor.OnGerarLog = [&](const std::string& linha, bool& tratado) {
        if (!linha.starts_with("ERRO: ")) return;
        erros.push_back(linha);
        tratado = true;
    };
    EXPECT_NO_THROW(motor.Enviar(1));
    ASSERT_GE(erros.size(), 2u);
    // The prefix appears twice because the log adds its own to a message that already starts with
    // it; the rejection in the next line has just the one from the log.
    EXPECT_EQ(erros[0], "ERRO: ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: 2");
    EXPECT_EQ(erros[1], "ERRO: Rejeicao: Falha no schema XML");
    EXPECT_FALSE(motor.Manifestos().Items(0).Confirmado());
    EXPECT_NE(motor.Manifestos().Items(1).XMLAssinado().find("<SignatureValue>"), std::string::npos);
    // Removing the handler makes errors throw again, which the last check needs.
    motor.OnGerarLog = nullptr;

    // The manifestos in the list were made for homologation, so moving the engine to production
    // makes their tpAmb disagree with the settings.
    motor.Configuracoes().WebServices().Ambiente = TkmrTipoAmbiente::taProducao;
    EXPECT_EQ(ErroDe([&] { motor.WebServices().Envia("9"); }),
              "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)");
}

// Regras que a autoridade aplica na recepção, pelo serviço síncrono: cada uma volta com o
// código e o texto oficiais e nada é autorizado.
TEST_F(Envio, RegrasDaAutoridadeComOCodigoOficial) {
    Simular();
    // Emissão do manifesto completo em 15/01/2025.
    const auto chave = [](int modelo, int ano, int mes) {
        // Builds a valid key with its check digit, varying just model, year and month, so a
        // refusal is due to one of these. The day does not matter, since the key stores year and
        // month alone.
        return MontarChaveAcesso(41, TDataHora::Criar(ano, mes, 10), teste::kCNPJEmitente, modelo, 1, 9, 1, 10203040);
    };
    // O aquaviário completo leva NF-e e um MDF-e transportado; o rodoviário, CT-e.
    const struct {
        const char* nome;
        TModalMDFe modal;
        std::function<void(TinfMunDescargaCollectionItem&)> alterar;
        std::string cStat, xMotivo;
    } casos[] = {
        {"CT-e antigo", TModalMDFe::moRodoviario,
         [&](TinfMunDescargaCollectionItem& m) { m.infCTe.Items(0).chCTe = chave(57, 2024, 6); }, "518",
         "Rejeição: Chave de acesso do CTe muito antiga [chCTe: " + chave(57, 2024, 6) + "]"},
        {"NF-e antiga", TModalMDFe::moAquaviario,
         [&](TinfMunDescargaCollectionItem& m) { m.infNFe.Items(0).chNFe = chave(55, 2024, 2); }, "519",
         "Rejeição: Chave de acesso da NFe informada muito antiga [chNFe: " + chave(55, 2024, 2) + "]"},
        {"MDF-e antigo", TModalMDFe::moAquaviario,
         [&](TinfMunDescargaCollectionItem& m) { m.infMDFeTransp.Items(0).chMDFe = chave(58, 2023, 1); }, "520",
         "Rejeição: Chave de acesso de MDFe informada muito antiga [chMDFe: " + chave(58, 2023, 1) + "]"},
        {"CT-e com chave de NF-e", TModalMDFe::moRodoviario,
         [&](TinfMunDescargaCollectionItem& m) { m.infCTe.Items(0).chCTe = chave(55, 2025, 1); }, "601",
         "Rejeição: Chave de acesso de CT-e informada inválida [chCTe: " + chave(55, 2025, 1) +
             " Motivo: Modelo diferente de 57]"},
    };
    // Raised before use, so the cases are sent as 501 onwards and do not collide as duplicates.
    int numero = 500;
    // Against an emission in January 2025, the CT-e key is 7 months old, the NF-e key 11 and the
    // MDF-e key 24. The last case has a recent date but model 55 where a CT-e needs 57.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TMDFe modelo;
        teste::PreencherCompleto(modelo, c.modal);
        modelo.Ide.nMDF = ++numero;
        c.alterar(modelo.infDoc.infMunDescarga.Items(0));
        motor.Manifestos().Clear();
        // The model is passed through its INI text, so the change made above also has to survive
        // writing and loading before it is sent.
        motor.Manifestos().LoadFromIni(GerarIniMDFe(modelo));
        const std::string erro = ErroDe([&] { motor.Enviar(numero, false, true); });
        EXPECT_NE(erro.find(c.xMotivo), std::string::npos) << erro;
        // A recusa fica à vista de quem mostra o erro, lida.
        EXPECT_EQ(std::to_string(motor.UltimaResposta().cStat), c.cStat);
        EXPECT_EQ(motor.UltimaResposta().Xml, motor.WebServices().Enviar->RetWS());
        EXPECT_FALSE(motor.Manifestos().Items(0).Confirmado());
        // Asks the simulator as well as the engine: a refused manifesto must leave no record at
        // the authority.
        EXPECT_FALSE(simulador->Estado().Buscar(motor.Manifestos().Items(0).NumID()));
    }

    // O lote, desativado pela autoridade, volta com 996.
    motor.Manifestos().Clear();
    teste::CarregarRodoviario(motor, 600);
    // With false as the third argument the send goes by batch, which this simulator was not set up
    // to accept.
    const std::string erro = ErroDe([&] { motor.Enviar(600, false, false); });
    EXPECT_NE(erro.find("Serviço de recepção de lotes desativado (NT2024.001)"), std::string::npos) << erro;
    EXPECT_EQ(motor.UltimaResposta().cStat, 996);
    EXPECT_NE(motor.UltimaResposta().Xml.find("<cStat>996</cStat>"), std::string::npos);
}

// As regras das notas técnicas, no simulador, valem do seu dia em diante: na véspera o mesmo
// manifesto é autorizado. O manifesto é emitido no dia, com CT-e do mesmo mês.
TEST_F(Envio, RegrasComDataRecusamDesdeODiaEmQueValem) {
    // Takes the vehicles out of the TAC rules by changing the owner type. The trailers must be
    // changed along with the tractor, since their owners count too.
    const auto semTAC = [](TMDFe& m) {
        m.rodo.veicTracao.prop.tpProp = TzrtProp::tpOutros;
        for (auto& reboque : m.rodo.veicReboque) reboque.prop.tpProp = TzrtProp::tpOutros;
    };
    const struct {
        const char* nome;
        std::function<void(TMDFe&)> alterar;
        // First day on which the rule applies. The loop sends on this day and on the one before.
        TDataHora inicio;
        std::string cStat, xMotivo;
    } casos[] = {
        {"lotacao sem NCM", [](TMDFe& m) { m.prodPred.NCM.clear(); }, TDataHora::Criar(2025, 7, 1), "301",
         "Rejeição: O NCM do produto predominante da carga lotação deve ser informado."},
        {"lotacao sem pagamento",
         [&](TMDFe& m) {
             // Without a TAC owner, the missing payment is a matter for the 302 rule alone.
             semTAC(m);
             m.rodo.infANTT.infPag.Clear();
         },
         TDataHora::Criar(2025, 7, 1), "302",
         "Rejeição: As informações de pagamento devem ser informadas para carga lotação."},
        // O schema exige banco, IPEF ou PIX em cada pagamento: a 303 que passa por ele é a do
        // TAC sem pagamento, fora da carga lotação (que daria antes a 302).
        {"TAC sem pagamento com dois CT-e",
         [](TMDFe& m) {
             m.rodo.infANTT.infPag.Clear();
             m.infDoc.infMunDescarga.Items(0).infCTe.New().chCTe =
                 MontarChaveAcesso(41, m.Ide.dhEmi, teste::kCNPJEmitente, 57, 1, 9999, 1, 10203040);
             // The total has to follow the second CT-e added above, so the document stays
             // consistent and the payment rule is the one that answers.
             m.tot.qCTe = 2;
         },
         TDataHora::Criar(2025, 7, 1), "303",
         "Rejeição: Dados Bancários e de pagamento devem ser informados para TAC e equiparado a TAC."},
        {"TAC sem CIOT", [](TMDFe& m) { m.rodo.infANTT.infCIOT.Clear(); }, TDataHora::Criar(2025, 7, 1), "304",
         "Rejeição: CIOT deve ser informado para TAC e equiparado a TAC."},
        {"sem CIOT",
         [&](TMDFe& m) {
             // Rule 304 has been in force since July 2025 and asks a TAC for the CIOT. With a TAC
             // owner it would refuse the manifesto on the eve of 23 November 2026 too, where an
             // authorisation is expected.
             semTAC(m);
             m.rodo.infANTT.infCIOT.Clear();
         },
         TDataHora::Criar(2026, 11, 23), "684", "Rejeição: CIOT deverá ser informado"},
    };
    Simular();
    int numero = 700;
    for (const auto& c : casos) {
        // For a rule starting on 1 July 2025 this sends on 30 June, which must be authorised, and
        // then on 1 July, which must be refused.
        for (const TDataHora dia : {c.inicio.SomarDias(-1), c.inicio}) {
            const bool vale = dia == c.inicio;
            SCOPED_TRACE(std::string(c.nome) + (vale ? " no dia" : " na vespera"));
            // The date is changed in the running simulator, so the result does not depend on the
            // day the test is run.
            simulador->Opcoes().hoje = dia;
            TMDFe modelo;
            teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
            // A new number for each send: the eve's manifesto is authorised, and repeating its
            // number would bring a duplicate rejection. Five cases with two days use 701 to 710.
            modelo.Ide.nMDF = ++numero;
            modelo.Ide.dhEmi = dia;
            // The key is built for the same month as the emission; the sample's own key could be
            // refused as too old before the rule under test.
            modelo.infDoc.infMunDescarga.Items(0).infCTe.Items(0).chCTe =
                MontarChaveAcesso(41, dia, teste::kCNPJEmitente, 57, 1, numero, 1, 10203040);
            // Applied last because a case may read what was set above: the one with two CT-e
            // builds its second key from Ide.dhEmi.
            c.alterar(modelo);
            motor.Manifestos().Clear();
            motor.Manifestos().LoadFromIni(GerarIniMDFe(modelo));
            const std::string erro = ErroDe([&] { motor.Enviar(numero, false, true); });
            const std::string& ret = motor.WebServices().Enviar->RetWS();
            if (vale) {
                EXPECT_NE(erro.find(c.xMotivo), std::string::npos) << erro;
                EXPECT_NE(ret.find("<cStat>" + c.cStat + "</cStat>"), std::string::npos) << ret;
            } else {
                EXPECT_EQ(erro, "sem erro");
                EXPECT_TRUE(motor.Manifestos().Items(0).Confirmado()) << ret;
            }
        }
    }
}

// Manifesto de outro CNPJ, assinado pelo certificado dele, mas enviado pela conexão do
// certificado da empresa: a autoridade confere o emitente com o certificado do cliente.
TEST_F(Envio, EmitenteDeOutroCNPJQueOCertificadoDaConexao) {
    Simular();
    TMDFe modelo;
    teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    modelo.emit.CNPJCPF = "11222333000181";
    // A second engine signs with the certificate that matches the changed CNPJ, so the signature
    // is valid and the connection is the part that disagrees.
    TLumoMDFe outro;
    outro.Configuracoes().Certificados().SetArquivoPFX(teste::Certificado("outra.pfx").string());
    outro.Configuracoes().Certificados().SetSenha("senha123");
    outro.Configuracoes().Geral().SetSSLLib(TSSLLib::libOpenSSL);
    outro.Configuracoes().Arquivos().SetPathSchemas(schemas.string());
    outro.Manifestos().LoadFromIni(GerarIniMDFe(modelo));
    TManifesto& item = outro.Manifestos().Items(0);
    item.Assinar();
    const std::string& assinado = item.XMLAssinado();

    auto& generico = *motor.WebServices().EnvioWebService;
    // Does by hand what the synchronous send does: drops anything before "<MDFe", compresses with
    // gzip and encodes in Base64.
    generico.XMLEnvio = CodificarBase64(CompactarGzip(assinado.substr(assinado.find("<MDFe"))));
    generico.URLEnvio = servidor->Url("/ws/MDFeRecepcaoSinc");
    generico.SoapActionEnvio = std::string(kNameSpaceMDFe) + "/wsdl/MDFeRecepcaoSinc";
    // Executar() reports that the exchange worked, not that the document was accepted; the
    // rejection has to be read in RetWS().
    ASSERT_TRUE(generico.Executar());
    EXPECT_NE(generico.RetWS().find("<cStat>213</cStat><xMotivo>Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base "
                                    "do Certificado Digital</xMotivo>"),
              std::string::npos)
        << generico.RetWS();
    EXPECT_FALSE(simulador->Estado().Buscar(item.NumID()));
}

TEST_F(Envio, EnvioGenericoDevolveOCorpo) {
    Simular();
    // Saving is switched on so that the missing folder at the end means something: with it off, no
    // file would be expected anyway.
    motor.Configuracoes().WebServices().Salvar = true;
    auto& generico = *motor.WebServices().EnvioWebService;
    // The generic service sends this XML as given, and the version expected below is the one in
    // its versao attribute.
    generico.XMLEnvio = std::string("<consStatServMDFe xmlns=\"") + kNameSpaceMDFe +
                        "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServMDFe>";
    // The path names no real service, which shows that the caller's address is used as it is and
    // that the simulator does not need a known path to answer.
    generico.URLEnvio = servidor->Url("/ws/qualquer");
    generico.SoapActionEnvio = std::string(kNameSpaceMDFe) + "/wsdl/MDFeStatusServico";
    ASSERT_TRUE(generico.Executar());
    EXPECT_EQ(generico.Versao(), "3.00");
    EXPECT_NE(generico.RetWS().find("<cStat>107</cStat>"), std::string::npos) << generico.RetWS();
    EXPECT_FALSE(fs::exists(pasta / "salvar"));  // o envio genérico não grava arquivos
}

}  // namespace
}  // namespace lumo
