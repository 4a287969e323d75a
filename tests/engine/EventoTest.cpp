// Eventos pela pilha inteira contra o simulador: encerramento, cancelamento, inclusão de
// documento e as recusas do serviço.

#include <gtest/gtest.h>

#include <filesystem>

#include "document/EventoMDFe.h"
#include "engine/Consulta.h"
#include "engine/ConsultaNaoEnc.h"
#include "engine/EnvEvento.h"
#include "engine/Manifestos.h"
#include "engine/SimuladorDeTeste.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using teste::ErroDe;

// Tests build an event with NovoEvento, adjust the returned object in place and then call
// EnviarEvento, which reads the batch held by the engine.
class Eventos : public teste::SimuladorDeTeste {
  protected:
    // Manifesto emitido (síncrono) e em mãos.
    TManifesto& Emitido() {
        // The simulator has to be running before Enviar, and the protocol left in procMDFe by the
        // synchronous send is what later events quote.
        Simular();
        TManifesto& item = teste::CarregarRodoviario(motor);
        motor.Enviar(1, false, true);
        return item;
    }

    // Clears the batch first, so the new event sits at index 0, where the tests read its result.
    // References from an earlier call must not be used afterwards. The key, protocol and sequence
    // are left unset, so a test either fills them or checks how the engine completes them.
    TInfEvento& NovoEvento(TkmrTpEvento tipo) {
        motor.EventoMDFe().Evento.Clear();
        TInfEvento& e = motor.EventoMDFe().Evento.New().InfEvento;
        e.tpEvento = tipo;
        e.dhEvento = TDataHora::Agora();
        // These detail fields serve different event types and are filled whatever the type, so a
        // test sets only what its own case adds.
        e.detEvento.dtEnc = TDataHora::Agora();
        e.detEvento.cUF = 41;
        e.detEvento.cMun = teste::kCuritiba;
        e.detEvento.xJust = "Carga nao embarcada no veiculo";
        return e;
    }
};

// The engine completes the caller's event in place: evento is read again after the send and now
// holds the key, CNPJ, sequence and Id that the test never set.
TEST_F(Eventos, EncerramentoCompletadoRegistradoEGravado) {
    TManifesto& item = Emitido();
    auto& arquivos = motor.Configuracoes().Arquivos();
    arquivos.Salvar = true;
    arquivos.AdicionarLiteral = true;
    TInfEvento& evento = NovoEvento(TkmrTpEvento::teEncerramento);
    evento.detEvento.nProt = item.MDFe().procMDFe.nProt;

    const TResultadoEvento resultado = motor.EnviarEvento(5);
    EXPECT_EQ(evento.chMDFe, item.NumID());  // completado pelo manifesto em mãos
    EXPECT_EQ(evento.CNPJCPF, teste::kCNPJEmitente);
    EXPECT_EQ(evento.nSeqEvento, 1);
    // The Id joins "ID", the type code 110112, the 44-digit key and the sequence padded to two
    // digits, so sequence 1 ends in "01". The file name below repeats the same parts without the
    // "ID" prefix.
    EXPECT_EQ(evento.Id, "ID110112" + item.NumID() + "01");
    const TRetInfEvento& registro = motor.EventoMDFe().Evento.Items(0).RetInfEvento;
    EXPECT_EQ(registro.cStat, 135);
    EXPECT_FALSE(registro.nProt.empty());
    ASSERT_TRUE(fs::exists(registro.NomeArquivo)) << registro.NomeArquivo;
    EXPECT_EQ(fs::path(registro.NomeArquivo).filename().string(), "110112" + item.NumID() + "01-procEventoMDFe.xml");
    EXPECT_EQ(fs::path(registro.NomeArquivo).parent_path().filename().string(), "Encerramento");
    EXPECT_EQ(teste::ErrosXsd(teste::LerArquivo(registro.NomeArquivo), schemas / "procEventoMDFe_v3.00.xsd"), "");
    // O resultado: o registro no tipo de protocolo de sempre e o arquivo gravado.
    EXPECT_EQ(resultado.Resposta.cStat, 135);
    EXPECT_EQ(resultado.Registro.cStat, 135);
    EXPECT_EQ(resultado.Registro.nProt, registro.nProt);
    EXPECT_EQ(resultado.Registro.Chave, item.NumID());
    EXPECT_EQ(resultado.Arquivo, registro.NomeArquivo);

    // A autoridade agora diz encerrado, e não há mais o que encerrar.
    const TResultadoConsulta situacao = motor.Consultar(item.NumID());
    // Once closed, the status query answers 132 and its protocol is the one of the closing event,
    // no longer the one of the authorisation.
    EXPECT_EQ(situacao.Resposta.cStat, 132);
    EXPECT_TRUE(situacao.Encerrado);
    EXPECT_EQ(motor.WebServices().Consulta->Protocolo(), registro.nProt);
    EXPECT_EQ(motor.ConsultarMDFeNaoEnc(teste::kCNPJEmitente).Resposta.cStat, 112);
}

TEST_F(Eventos, CancelamentoUsaOProtocoloDoArquivoERecusaOQueVemDepois) {
    TManifesto& item = Emitido();
    motor.Configuracoes().Arquivos().Salvar = true;
    const fs::path arquivo = pasta / "autorizado.xml";
    // Saved after the send, so the file carries the authorisation protocol. Reloading it into an
    // emptied list shows that the protocol can come from disk alone.
    ASSERT_TRUE(item.GravarXML(arquivo.string()));
    motor.Manifestos().Clear();
    motor.Manifestos().LoadFromFile(arquivo.string(), false);
    const int antes = servidor->Pedidos();

    NovoEvento(TkmrTpEvento::teCancelamento);
    motor.EnviarEvento(6);
    // The event was built without nProt. A single extra request means the protocol was taken from
    // the loaded file; a status query would have made it two.
    EXPECT_EQ(servidor->Pedidos(), antes + 1);  // sem consulta de situação

    TInfEvento& encerramento = NovoEvento(TkmrTpEvento::teEncerramento);
    encerramento.detEvento.nProt = motor.Manifestos().Items(0).MDFe().procMDFe.nProt;
    // A refusal by the service reaches the caller as an exception with the service's text. The
    // event's own record stays without protocol or file, even with Salvar on.
    EXPECT_EQ(ErroDe([&] { motor.EnviarEvento(7); }), "Rejeicao: MDF-e ja esta cancelado na base de dados da SEFAZ");
    const TRetInfEvento& registro = motor.EventoMDFe().Evento.Items(0).RetInfEvento;
    EXPECT_TRUE(registro.nProt.empty());
    EXPECT_TRUE(registro.NomeArquivo.empty());
}

TEST_F(Eventos, CancelamentoSemProtocoloConsultaASituacao) {
    Simular();
    TManifesto& item = teste::CarregarRodoviario(motor);
    // Authorises straight in the simulator's state, bypassing the server, so the request counter
    // stays at zero and the local manifest knows no protocol. The cancellation must then query
    // first, which gives the two requests checked below.
    const auto registro = simulador->Estado().Autorizar(item.XMLAssinado());  // autorizado, sem protocolo aqui
    NovoEvento(TkmrTpEvento::teCancelamento);
    motor.EnviarEvento(3);
    EXPECT_EQ(motor.EventoMDFe().Evento.Items(0).InfEvento.detEvento.nProt, registro.nProt);
    EXPECT_EQ(servidor->Pedidos(), 2);  // a consulta e o evento
}

TEST_F(Eventos, CancelamentoDosManifestosEmMaos) {
    Emitido();
    // No event is prepared here: Cancelamento builds the batch from the loaded manifests and the
    // given justification. The later query answers 101, cancelled.
    motor.Cancelamento("Desistencia do embarque da carga", 8);
    EXPECT_EQ(motor.EventoMDFe().Evento.Items(0).RetInfEvento.cStat, 135);
    motor.Consultar(motor.Manifestos().Items(0).NumID());
    EXPECT_EQ(motor.WebServices().Consulta->cStat(), 101);
}

TEST_F(Eventos, InclusaoDeDocumentoValidadaPeloSchemaDoDetalhe) {
    TManifesto& item = Emitido();
    TInfEvento& evento = NovoEvento(TkmrTpEvento::teInclusaoDFe);
    evento.detEvento.nProt = item.MDFe().procMDFe.nProt;
    evento.detEvento.cMunCarrega = teste::kCuritiba;
    evento.detEvento.xMunCarrega = "Curitiba";
    auto& doc = evento.detEvento.infDoc.New();
    doc.cMunDescarga = teste::kSaoPaulo;
    doc.xMunDescarga = "Sao Paulo";
    doc.chNFe = teste::ChaveDeTeste(55, 77);
    motor.EnviarEvento(9);
    EXPECT_EQ(motor.EventoMDFe().Evento.Items(0).RetInfEvento.cStat, 135);
    EXPECT_EQ(DetalheDoEvento(TkmrTpEvento::teInclusaoDFe).elemento, "evIncDFeMDFe");
}

// A autoridade recusa a sequência já registrada do mesmo tipo e o protocolo que não é o da
// autorização; a recusa não registra nada.
TEST_F(Eventos, SequenciaRepetidaEProtocoloAlheioRecusados) {
    TManifesto& item = Emitido();
    // Replacing detEvento as a whole discards the details NovoEvento filled in. The sequence is
    // set by hand because the engine would otherwise complete it as 1.
    const auto condutor = [&](int sequencia) -> TInfEvento& {
        TInfEvento& e = NovoEvento(TkmrTpEvento::teInclusaoCondutor);
        e.nSeqEvento = sequencia;
        e.detEvento = InclusaoDeCondutor("MARIA SOUZA", "52998224725");
        return e;
    };
    condutor(1);
    motor.EnviarEvento(1);
    // Sequence 1 is accepted, repeated and refused as a duplicate, then 2 is accepted, so the
    // refusal does not block the next number.
    condutor(1);
    EXPECT_EQ(ErroDe([&] { motor.EnviarEvento(2); }), "Rejeicao: Duplicidade de evento");
    condutor(2);
    motor.EnviarEvento(3);

    TInfEvento& encerramento = NovoEvento(TkmrTpEvento::teEncerramento);
    encerramento.detEvento.nProt = "941000000000001";
    EXPECT_EQ(ErroDe([&] { motor.EnviarEvento(4); }), "Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado");
    EXPECT_TRUE(motor.EventoMDFe().Evento.Items(0).RetInfEvento.NomeArquivo.empty());
    motor.Consultar(item.NumID());
    EXPECT_EQ(motor.WebServices().Consulta->cStat(), 100);  // segue autorizado, não encerrado
}

TEST_F(Eventos, RecusasAntesDeEnviar) {
    Emitido();
    // Taken after the emission, so the comparison below shows that neither the unknown key nor the
    // short justification caused a request.
    const int antes = servidor->Pedidos();
    TInfEvento& outro = NovoEvento(TkmrTpEvento::teEncerramento);
    outro.chMDFe = teste::ChaveDeTeste(58, 999);
    EXPECT_EQ(ErroDe([&] { motor.EnviarEvento(1); }),
              "Não existe MDFe com a chave [" + teste::ChaveDeTeste(58, 999) + "] carregado");

    TInfEvento& curto = NovoEvento(TkmrTpEvento::teCancelamento);
    curto.detEvento.xJust = "curta";  // o schema pede 15 caracteres
    const std::string erro = ErroDe([&] { motor.EnviarEvento(1); });
    // rfind with position 0 compared to 0 tests for a prefix; the rest of the message is left out
    // of the comparison.
    EXPECT_EQ(erro.rfind("Falha na validação dos dados do Evento: ", 0), 0u) << erro;
    EXPECT_EQ(servidor->Pedidos(), antes);

    motor.EventoMDFe().Evento.Clear();
    EXPECT_EQ(ErroDe([&] { motor.EnviarEvento(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
}

}  // namespace
}  // namespace lumo
