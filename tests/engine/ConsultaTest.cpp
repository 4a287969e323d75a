// Consultas de situação e de não encerrados pela pilha inteira, contra o simulador com
// estado: manifestos autorizados, encerrados e cancelados.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "document/EventoMDFe.h"
#include "engine/Consulta.h"
#include "engine/ConsultaNaoEnc.h"
#include "engine/Manifestos.h"
#include "engine/SimuladorDeTeste.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using teste::ErroDe;

// Fixture for the queries. Call Simular() first, then Autorizado(), which fills registro;
// Registrar and the checks take the key and the protocol number from there.
class Consultas : public teste::SimuladorDeTeste {
  protected:
    // Manifesto assinado em mãos e autorizado no simulador.
    TManifesto& Autorizado() {
        TManifesto& item = teste::CarregarRodoviario(motor);
        item.Assinar();
        // The simulator is told directly, without a send, so the manifesto in hand is signed but
        // has no protocol yet. Attaching it is left to the query under test.
        registro = simulador->Estado().Autorizar(item.XMLAssinado());
        return item;
    }

    // Evento registrado direto no simulador, como se tivesse chegado pelo serviço.
    sim::TEventoRegistrado Registrar(TkmrTpEvento tipo) {
        TEventoMDFe evento;
        auto& e = evento.Evento.New().InfEvento;
        e.chMDFe = registro.chave;
        e.CNPJCPF = teste::kCNPJEmitente;
        e.tpAmb = TkmrTipoAmbiente::taHomologacao;
        e.tpEvento = tipo;
        e.nSeqEvento = 1;
        e.dhEvento = TDataHora::Agora();
        // The details cover cancelling and closing together, so one helper serves the event types
        // used in these tests. The protocol is the authorisation's, so Autorizado() must have run.
        e.detEvento.nProt = registro.nProt;
        e.detEvento.xJust = "Carga nao embarcada no veiculo";
        e.detEvento.dtEnc = TDataHora::Agora();
        e.detEvento.cUF = 41;
        e.detEvento.cMun = teste::kCuritiba;
        evento.GerarXML();
        return simulador->Estado().RegistrarEvento(evento.Gerador.ArquivoFormatoXML, "41");
    }

    // Searches the test folder at any depth by file name ending. The order of the result is
    // whatever the directory iterator gives, so sort it before using positions.
    std::vector<fs::path> Gravados(const std::string& sufixo) const {
        std::vector<fs::path> achados;
        for (const auto& entrada : fs::recursive_directory_iterator(pasta))
            if (entrada.path().filename().string().ends_with(sufixo)) achados.push_back(entrada.path());
        return achados;
    }

    sim::TManifestoRegistrado registro;
};

TEST_F(Consultas, SituacaoAnexaOProtocoloEGravaOProcessado) {
    Simular();
    TManifesto& item = Autorizado();
    motor.Configuracoes().Arquivos().Salvar = true;
    std::vector<TStatusLumoMDFe> estados;
    // Records the status at each change, so the test can check that the engine enters the query
    // state and then returns to idle.
    motor.OnStatusChange = [&](TLumoMDFe& m) { estados.push_back(m.Status()); };

    motor.Consultar();
    const TMDFeConsulta& consulta = *motor.WebServices().Consulta;
    EXPECT_EQ(consulta.cStat(), 100);
    EXPECT_EQ(consulta.Protocolo(), registro.nProt);
    // The query's answer is written into the manifesto it concerns, which is what turns
    // Confirmado() true without a new send.
    EXPECT_EQ(item.MDFe().procMDFe.nProt, registro.nProt);
    EXPECT_TRUE(item.Confirmado());
    EXPECT_EQ(estados, (std::vector<TStatusLumoMDFe>{TStatusLumoMDFe::stMDFeConsulta, TStatusLumoMDFe::stMDFeIdle}));

    const fs::path arquivo = pasta / "mdfe" / (item.NumID() + "-mdfe.xml");
    ASSERT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(item.NomeArq(), arquivo.string());
    const std::string processado = teste::LerArquivo(arquivo);
    EXPECT_NE(processado.find("<mdfeProc"), std::string::npos);
    EXPECT_NE(processado.find("<nProt>" + registro.nProt + "</nProt>"), std::string::npos);
    // ErrosXsd returns the validation errors as text, so an empty string means the stored document
    // follows the schema.
    EXPECT_EQ(teste::ErrosXsd(processado, schemas / "procMDFe_v3.00.xsd"), "");
}

TEST_F(Consultas, ComChaveEsvaziaOsManifestosENaoAtualizaNenhum) {
    Simular();
    Autorizado();
    // With an explicit key the list is emptied before the query. References to its manifestos are
    // no longer valid afterwards, which is why the one from Autorizado() is not kept here.
    motor.Consultar(registro.chave);
    EXPECT_EQ(motor.Manifestos().Count(), 0);
    EXPECT_EQ(motor.WebServices().Consulta->cStat(), 100);
    EXPECT_EQ(motor.WebServices().Consulta->Protocolo(), registro.nProt);
    EXPECT_TRUE(Gravados("-mdfe.xml").empty());
}

TEST_F(Consultas, EncerradoTrazOProtocoloDoEncerramentoEGravaOsEventos) {
    Simular();
    motor.Configuracoes().Arquivos().Salvar = true;
    motor.Configuracoes().Arquivos().AdicionarLiteral = true;
    TManifesto& item = Autorizado();
    Registrar(TkmrTpEvento::teInclusaoCondutor);
    const auto encerramento = Registrar(TkmrTpEvento::teEncerramento);

    // The second argument asks for the events in the answer to be extracted and saved.
    motor.Consultar("", true);
    const TMDFeConsulta& consulta = *motor.WebServices().Consulta;
    EXPECT_EQ(consulta.cStat(), 132);
    EXPECT_TRUE(consulta.Encerrado());
    // For a closed manifesto Protocolo() gives the number of the closing event, while the
    // processed document keeps the one of the authorisation.
    EXPECT_EQ(consulta.Protocolo(), encerramento.nProt);
    ASSERT_EQ(consulta.procEventoMDFe().Count(), 2);
    // O processado leva o protocolo de autorização.
    EXPECT_NE(item.XMLOriginal().find("<nProt>" + registro.nProt + "</nProt><digVal>"), std::string::npos);
    EXPECT_EQ(item.MDFe().procMDFe.cStat, 132);

    // Cada evento extraído no seu arquivo, na pasta do seu tipo.
    auto eventos = Gravados("-procEventoMDFe.xml");
    ASSERT_EQ(eventos.size(), 2u);
    // The directory order is not defined, so the names are sorted in descending order: 110114, the
    // driver inclusion, comes first and 110112, the closing, second. A name is the event code, the
    // access key and the two-digit sequence, here 01.
    std::sort(eventos.begin(), eventos.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
    EXPECT_EQ(eventos[0].filename().string(), "110114" + registro.chave + "01-procEventoMDFe.xml");
    EXPECT_EQ(eventos[1].filename().string(), "110112" + registro.chave + "01-procEventoMDFe.xml");
    EXPECT_EQ(eventos[1].parent_path().filename().string(), "Encerramento");
    EXPECT_NE(eventos[0].parent_path(), eventos[1].parent_path());
    EXPECT_NE(teste::LerArquivo(eventos[0])
                  .find("<procEventoMDFe versao=\"3.00\" xmlns=\"" + std::string(kNameSpaceMDFe) + "\"><eventoMDFe"),
              std::string::npos);
    EXPECT_EQ(Gravados("-MDFeDFe.xml").size(), 1u);
}

TEST_F(Consultas, CanceladoMarcaOStatusSemGerarProcessado) {
    Simular();
    TManifesto& item = Autorizado();
    motor.Configuracoes().Arquivos().Salvar = true;
    Registrar(TkmrTpEvento::teCancelamento);
    motor.Consultar();
    EXPECT_TRUE(motor.WebServices().Consulta->Cancelado());
    // The status is stored even though a cancelled manifesto gets no mdfeProc, neither in memory
    // nor on disk.
    EXPECT_EQ(item.MDFe().procMDFe.cStat, 101);
    EXPECT_TRUE(item.Cancelado());
    EXPECT_EQ(item.XMLOriginal().find("<mdfeProc"), std::string::npos);
    EXPECT_TRUE(Gravados("-mdfe.xml").empty());
}

TEST_F(Consultas, ResumoDiferenteOuChaveInvalida) {
    Simular();
    TManifesto& item = Autorizado();
    std::string outro = item.XMLAssinado();
    // 13 is the length of "<DigestValue>", so the first four characters of the digest are
    // replaced. The key stays the same, and the simulator now holds a digest that differs from the
    // one in hand.
    outro.replace(outro.find("<DigestValue>") + 13, 4, "AAAA");
    simulador->Estado().Autorizar(outro);
    const std::string erro = ErroDe([&] { motor.Consultar(); });
    EXPECT_NE(erro.find("DigestValue do documento " + item.NumID() + " não confere."), std::string::npos) << erro;

    std::string chave = registro.chave;
    // The last digit of the key is its check digit. Swapping it for another digit breaks the check
    // and nothing else.
    chave.back() = chave.back() == '0' ? '1' : '0';
    // Taken before the call: an equal count afterwards shows that the key is refused before any
    // request.
    const auto enviados = servidor->Pedidos();
    EXPECT_EQ(ErroDe([&] { motor.Consultar(chave); }), "Chave \"" + chave + "\" inválida.");
    EXPECT_EQ(servidor->Pedidos(), enviados);  // nada enviado
}

TEST_F(Consultas, NaoEncerradosDoEmitente) {
    Simular();
    // The answer follows the simulator's state: 112 with nothing open, 111 with the key and
    // protocol once a manifesto is authorised, and 112 again after it is closed.
    auto resultado = motor.ConsultarMDFeNaoEnc(teste::kCNPJEmitente);
    EXPECT_EQ(resultado.Resposta.cStat, 112);
    EXPECT_TRUE(resultado.Manifestos.empty());

    Autorizado();
    resultado = motor.ConsultarMDFeNaoEnc(teste::kCNPJEmitente);
    EXPECT_EQ(resultado.Resposta.cStat, 111);
    ASSERT_EQ(resultado.Manifestos.size(), 1u);
    EXPECT_EQ(resultado.Manifestos[0].Chave, registro.chave);
    EXPECT_EQ(resultado.Manifestos[0].nProt, registro.nProt);

    Registrar(TkmrTpEvento::teEncerramento);
    resultado = motor.ConsultarMDFeNaoEnc(teste::kCNPJEmitente);
    EXPECT_EQ(resultado.Resposta.cStat, 112);
}

}  // namespace
}  // namespace lumo
