// O console de serviços e a janela de status, contra o simulador, com o DAMDFE de verdade e
// o servidor SMTP de teste.

#include "FluxosDeTeste.h"
#include "app/logica/Console.h"
#include "app/logica/Percurso.h"
#include "core/MarcacaoXml.h"
#include "document/EventoMDFe.h"
#include "engine/EnvEvento.h"
#include "engine/RelogioDeTeste.h"
#include "support/Ferramentas.h"
#include "support/Pdf.h"
#include "support/ServidorSmtp.h"

namespace lumo::app {
namespace {

using teste::Fluxos;
namespace fs = std::filesystem;
namespace ts = lumo::teste;

class Console : public Fluxos {
  protected:
    void SetUp() override {
        Fluxos::SetUp();
        if (IsSkipped()) return;
        console = std::make_unique<TConsole>(*fluxos, dm, componentes, *ajustes, dialogos);
        console->AoMudarStatus = [this](const TAvisoDeStatus& aviso) {
            if (aviso.Esconder)
                estados.push_back("(escondida)");
            else if (aviso.Texto)
                estados.push_back(aviso.Texto->toStdString());
        };
    }
    void TearDown() override { console.reset(); }

    // Um manifesto emitido no simulador; devolve o arquivo processado.
    std::string Emitido() {
        Completo();
        fluxos->Emitir(1);
        EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
        return Tb().FieldByName("LocalXML").AsString();
    }
    std::string Chave() {
        const std::string nota = Tb().FieldByName("NotaCompleta").AsString();
        const auto p = nota.find("Id=\"MDFe");
        return p == std::string::npos ? std::string() : nota.substr(p + 8, 44);
    }

    std::unique_ptr<TConsole> console;
    std::vector<std::string> estados;
};

TEST_F(Console, StatusServicoPreencheDadosEAJanelaSegueOMotor) {
    Simular();
    console->StatusServico();
    const QStringList& dados = fluxos->Respostas.MemoDados;
    ASSERT_EQ(dados.size(), 11);
    EXPECT_EQ(dados[1], "Status Serviço");
    EXPECT_EQ(dados[2], "tpAmb: 2");
    EXPECT_EQ(dados[4], "cStat: 107");
    EXPECT_TRUE(dados[7].startsWith("dhRecbto: ") && dados[7].size() == 29) << dados[7].toStdString();
    EXPECT_EQ(fluxos->Respostas.Aba, 5);
    EXPECT_EQ(estados, (std::vector<std::string>{"Verificando Status do servico...", "(escondida)"}));

    estados.clear();
    Completo();
    fluxos->Emitir(1);  // lote recusado (996), depois o síncrono
    EXPECT_EQ(estados, (std::vector<std::string>{"Enviando dados do MDFe...", "(escondida)",
                                                 "Enviando dados do MDFe...", "(escondida)"}));
}

TEST_F(Console, GerarEValidar) {
    Simular();
    Completo();
    IncluirNoPercurso(dm, "SC");  // o percurso que o editor gravou vai no manifesto do console
    dm.TbMDFE.Post();
    dialogos.Responder(QString());  // número vazio
    console->GerarMDFe();
    EXPECT_TRUE(fs::exists(Pasta() / "XML" / "-mdfe.xml"));
    EXPECT_EQ(Motor().Manifestos().Items(0).MDFe().Ide.nMDF, 0);
    const auto& percurso = Motor().Manifestos().Items(0).MDFe().Ide.infPercurso;
    ASSERT_EQ(percurso.Count(), 1);
    EXPECT_EQ(percurso.Items(0).UFPer, "SC");
    ASSERT_FALSE(fluxos->Respostas.MemoDados.isEmpty());
    EXPECT_TRUE(fluxos->Respostas.MemoDados.back().startsWith("Arquivo gerado em: "));
    EXPECT_EQ(dialogos.Caixas.back().Texto, fluxos->Respostas.MemoDados.back());
    EXPECT_EQ(fluxos->Respostas.Aba, 1);

    const std::string bom = Emitido();
    dialogos.Responder(QString::fromStdString(bom));
    console->ValidarXML();
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Manifesto Eletrônico de Documentos Fiscais Valido");
    std::string texto = ts::LerArquivo(bom);
    const auto chave = texto.find("<chCTe>") + 7;
    texto.erase(chave, 1);  // a chave do CT-e com 43 dígitos
    const fs::path ruim = Pasta() / "ruim-MDFe.xml";
    std::ofstream(ruim) << texto;
    dialogos.Responder(QString::fromStdString(ruim.string()));
    EXPECT_THROW(console->ValidarXML(), ELumoDFeException);
    dialogos.Responder(std::nullopt);  // diálogo cancelado: nada
    console->ValidarXML();
}

TEST_F(Console, Consultas) {
    sim::TOpcoesSimulador opcoes;
    opcoes.lotesAtivos = true;
    Simular(opcoes);
    const std::string arquivo = Emitido();
    const QString recibo = fluxos->Respostas.MemoDados[8].mid(8);
    dialogos.Responder(recibo);
    console->ConsultarRecibo();
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>104</cStat>")) << fluxos->Respostas.MemoResp.toStdString();

    dialogos.Responder(QString::fromStdString(arquivo));
    console->ConsultarXML();
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "mensagem");
    EXPECT_FALSE(dialogos.Caixas.back().Texto.isEmpty());  // o protocolo
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>100</cStat>"));

    dialogos.Responder(QString::fromStdString(Chave()));
    console->ConsultarChave();
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>100</cStat>"));
    EXPECT_TRUE(fluxos->Respostas.memoRespWS.contains("Envelope"));  // a resposta inteira
}

// Os não encerrados numa lista, cada um encerrável: pelo manifesto do banco, ou só pela
// chave, com a UF e o município perguntados.
TEST_F(Console, NaoEncerradosListadosEEncerrados) {
    Simular();
    Emitido();
    const std::string doBanco = Chave();
    Emitido();
    const std::string semRegistro = Chave();
    dm.ExcluirManifesto();  // o segundo sai do banco
    dialogos.Responder(QString(ts::kCNPJEmitente));
    console->ConsultarNaoEncerrados();
    ASSERT_EQ(console->NaoEncerrados().size(), 2u);
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>111</cStat>"));

    console->EncerrarNaoEncerrado(doBanco);
    EXPECT_EQ(console->NaoEncerrados().size(), 1u);
    dialogos.Responder(QString("sp"));
    dialogos.Responder(QString::number(ts::kSaoPaulo));
    console->EncerrarNaoEncerrado(semRegistro);
    EXPECT_TRUE(console->NaoEncerrados().empty());
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>135</cStat>")) << fluxos->Respostas.MemoResp.toStdString();
    dialogos.Responder(QString(ts::kCNPJEmitente));
    console->ConsultarNaoEncerrados();
    EXPECT_TRUE(console->NaoEncerrados().empty());
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>112</cStat>"));
}

// O encerramento do editor e o do console (o manifesto fora do banco, só com a chave e o
// protocolo) montam o mesmo evento para o mesmo manifesto e relógio: os mesmos bytes assinados.
TEST_F(Console, EncerramentoDoEditorEDoConsoleSaoOMesmoEvento) {
    Simular();
    ts::TRelogioDeTeste relogio;
    Motor().SetRelogio(relogio);
    Emitido();
    const std::string chave = Chave();
    dialogos.Responder(QString::fromStdString(ts::kCNPJEmitente));
    console->ConsultarNaoEncerrados();
    ASSERT_EQ(console->NaoEncerrados().size(), 1u);
    const auto enviado = [&] {
        return std::string(ElementoBruto(Motor().WebServices().EnvEvento->DadosMsg(), "eventoMDFe"));
    };
    fluxos->Encerrar();
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEncerrada) << dialogos.Caixas.back().Texto.toStdString();
    const std::string doEditor = enviado();
    ASSERT_FALSE(doEditor.empty());

    Tb().Close();
    Tb().SetSQL("select * from tabmdfe where NumMDFE = 'nenhum'");
    Tb().Open();
    dialogos.Responder(QString("SP"));  // o primeiro descarregamento, onde o editor encerra
    dialogos.Responder(QString::number(ts::kSaoPaulo));
    // A autoridade recusa o segundo encerramento; o que importa é o que foi enviado.
    EXPECT_THROW(console->EncerrarNaoEncerrado(chave), ELumoDFeException);
    EXPECT_EQ(enviado(), doEditor);
}

TEST_F(Console, ImprimirPdfEEventos) {
    Simular();
    const std::string arquivo = Emitido();
    fs::remove(Pasta() / "impresso.pdf");
    dialogos.Responder(QString::fromStdString(arquivo));
    console->ImprimirDAMDFe();
    EXPECT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
    dialogos.Responder(QString::fromStdString(arquivo));
    console->GerarPDF();
    const std::string pdf = componentes.DAMDFE().ArquivoPDF();
    ASSERT_TRUE(fs::exists(pdf)) << pdf;

    fluxos->Encerrar();
    const fs::path evento = Motor().EventoMDFe().Evento.Items(0).RetInfEvento.NomeArquivo;
    fs::remove(Pasta() / "impresso.pdf");
    dialogos.Responder(std::nullopt);  // sem o manifesto: o evento sai assim mesmo
    dialogos.Responder(QString::fromStdString(evento.string()));
    console->ImprimirEvento();
    ASSERT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
    if (ts::TemFerramentasPdf()) {
        EXPECT_NE(ts::TextoPdf((Pasta() / "impresso.pdf").string()).find("ENCERRAMENTO"), std::string::npos);
    }
}

// O MDF-e e o evento por e-mail, ao servidor SMTP de teste; os anexos lidos de volta.
TEST_F(Console, EmailsComAnexos) {
    ts::ServidorSmtp smtp(Pasta() / "recebidas", teste::Certificado("servidor.crt"), teste::Certificado("servidor.key"),
                          false, "mdfe@lumo.com.br");
    if (!smtp.Pronto()) GTEST_SKIP() << "servidor SMTP de teste indisponível (python3-aiosmtpd)";
    Simular();
    const std::string arquivo = Emitido();  // antes: o usuário SMTP também é o e-mail do emitente
    ConfigurarEmail(smtp, "MDF-e da Lumo", "Segue o manifesto.");

    dialogos.Responder(QString("cliente@exemplo.com.br"));
    dialogos.Responder(QString::fromStdString(arquivo));
    console->EnviarMDFeEmail();
    const std::string primeira = ts::LerArquivo(Pasta() / "recebidas" / "1.eml");
    EXPECT_NE(primeira.find("Subject: MDF-e da Lumo"), std::string::npos);
    const std::string anexos = teste::Anexos(Pasta() / "recebidas" / "1.eml");
    EXPECT_NE(anexos.find(Chave() + "-mdfe.xml " + std::to_string(fs::file_size(arquivo))), std::string::npos)
        << anexos;
    EXPECT_NE(anexos.find(Chave() + "-mdfe.pdf "), std::string::npos) << anexos;

    fluxos->Encerrar();
    const fs::path evento = Motor().EventoMDFe().Evento.Items(0).RetInfEvento.NomeArquivo;
    dialogos.Responder(QString("cliente@exemplo.com.br"));
    dialogos.Responder(std::nullopt);
    dialogos.Responder(QString::fromStdString(evento.string()));
    console->EnviarEventoEmail();
    const std::string anexosDoEvento = teste::Anexos(Pasta() / "recebidas" / "2.eml");
    EXPECT_NE(anexosDoEvento.find("-procEventoMDFe.xml "), std::string::npos) << anexosDoEvento;
}

}  // namespace
}  // namespace lumo::app
