// Os eventos de um manifesto em viagem a partir do editor, contra o simulador: cada um
// registrado na lista do manifesto com a sua sequência, o processado válido no schema oficial,
// as NF-e incluídas nos documentos, e nada aceito fora da viagem.

#include "FluxosDeTeste.h"

#include "app/logica/EventosDoManifesto.h"
#include "app/logica/Reimpressao.h"
#include "engine/EnvEvento.h"
#include "support/Pdf.h"
#include "support/ServidorSmtp.h"
#include "support/ValidacaoXsd.h"

namespace lumo::app {
namespace {

using teste::ChaveAtual;
namespace ts = lumo::teste;

// Adds two readers to the shared fixture: the events recorded for the manifest in a compact form,
// and the latest dialog of a given type.
class EventosDoEditor : public teste::Fluxos {
  protected:
    // Os eventos registrados: "tipo/sequência", na ordem.
    std::vector<std::string> Registrados() {
        std::vector<std::string> eventos;
        for (int i = 0; i < dm.TbEventos.RecordCount(); ++i)
            eventos.push_back(dm.TbEventos.CampoDaLinha(i, "tpEvento").AsString() + "/" +
                              dm.TbEventos.CampoDaLinha(i, "nSeqEvento").AsString());
        return eventos;
    }
    QString UltimaCaixa(const std::string& tipo) const {
        // Searches from the newest box backwards. A null string comes back when no box of that
        // type was shown, which lets a test check for silence with isEmpty().
        for (auto it = dialogos.Caixas.rbegin(); it != dialogos.Caixas.rend(); ++it)
            if (it->Tipo == tipo) return it->Texto;
        return {};
    }
};

// Issues a manifest, sends one event after another while it is in transit and closes it. It then
// checks the recorded list, each stored file against the schemas, and the effect on the manifest's
// own documents.
TEST_F(EventosDoEditor, CicloDaViagemRegistradoNaListaDoManifesto) {
    Simular();
    Completo();
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
    TEventosDoManifesto eventos(dm, componentes, *ajustes, dialogos, *fluxos);
    const int nfesAntes = dm.TbMDFENFE.RecordCount();

    for (const char* nome : {"maria souza", "pedro lima"}) {
        // Answers are taken in the order they are queued, so they must be in place before the
        // action asks: name first, then CPF, here with punctuation.
        dialogos.Responder(QString(nome));
        dialogos.Responder(QString("529.982.247-25"));
        eventos.IncluirCondutor();
        EXPECT_TRUE(UltimaCaixa("informação").startsWith("Inclusao Condutor: 135 - "))
            << UltimaCaixa("erro").toStdString();
    }
    dialogos.Responder(QString("4106902"));
    dialogos.Responder(QString("3550308"));
    // One answer can carry several keys separated by a comma. Both go into a single event, so the
    // list below shows 110115/1 and no 110115/2.
    dialogos.Responder(QString::fromStdString(ChaveAtual(55, 91) + ", " + ChaveAtual(55, 92)));
    eventos.IncluirDFe();
    dialogos.Responder(QString("2"));
    dialogos.Responder(QString("1"));
    eventos.PagamentoDaOperacao();
    eventos.AlterarPagamento();
    dialogos.Responder(QString());  // confirmar o serviço: sim
    eventos.ConfirmarServico();
    fluxos->Encerrar();

    // The sequence number runs per event type: the two drivers give 110114/1 and 110114/2, while
    // the others start at 1. The closing, made through fluxos, lands in the same list.
    EXPECT_EQ(Registrados(), (std::vector<std::string>{"110114/1", "110114/2", "110115/1", "110116/1", "110118/1",
                                                       "110117/1", "110112/1"}));
    for (int i = 0; i < dm.TbEventos.RecordCount(); ++i) {
        const std::string arquivo = dm.TbEventos.CampoDaLinha(i, "Arquivo").AsString();
        EXPECT_EQ(dm.TbEventos.CampoDaLinha(i, "nProt").AsString().size(), 15u);
        const std::string texto = ts::LerArquivo(arquivo);
        EXPECT_EQ(ts::ErrosXsd(texto, ts::Schemas("v3.00") / "procEventoMDFe_v3.00.xsd"), "") << arquivo;
        // O detalhe, que o schema do evento aceita como qualquer conteúdo, no schema do seu tipo.
        bool ok = false;
        const TDetalheEvento detalhe =
            DetalheDoEvento(CodigoParaTpEventoMDFe(ok, dm.TbEventos.CampoDaLinha(i, "tpEvento").AsString()));
        const std::string fechamento = "</" + detalhe.elemento + ">";
        const auto inicio = texto.find("<" + detalhe.elemento), fim = texto.find(fechamento);
        ASSERT_TRUE(ok && inicio != std::string::npos && fim != std::string::npos) << arquivo;
        // The fragment is cut out of the document and loses the namespace it inherited, so its
        // opening tag is rebuilt with xmlns. With element "ab" and text "<ab>X</ab>", the cut
        // starts at 3 and takes 5 + 5 - 0 - 2 - 1 = 7 characters, ">X</ab>", which follow the new
        // "<ab xmlns=...".
        const std::string parte = "<" + detalhe.elemento + " xmlns=\"" + kNameSpaceMDFe + "\"" +
                                  texto.substr(inicio + detalhe.elemento.size() + 1,
                                               fim + fechamento.size() - inicio - detalhe.elemento.size() - 1);
        EXPECT_EQ(ts::ErrosXsd(parte, ts::Schemas("v3.00") / (SchemaMDFeParaTexto(detalhe.schema) + "_v3.00.xsd")), "")
            << parte;
    }
    // As NF-e incluídas são documentos do manifesto, com os totais refeitos.
    dm.TbMDFEAfterScroll();
    EXPECT_EQ(dm.TbMDFENFE.RecordCount(), nfesAntes + 2);
    EXPECT_EQ(Tb().FieldByName("QtdNFE").AsInteger(), nfesAntes + 2);

    // Encerrado, nenhum evento sai: o aviso diz por quê, e nada vai à autoridade.
    eventos.IncluirCondutor();
    EXPECT_EQ(UltimaCaixa("aviso"),
              "Só um MDF-e autorizado e em trânsito recebe este evento. Emita o manifesto antes.");
    // Still the seven events listed above: the refused one left no record.
    EXPECT_EQ(dm.TbEventos.RecordCount(), 7);
}

// O evento escolhido na lista é impresso e vai por e-mail, anexado.
TEST_F(EventosDoEditor, EventoDaListaImpressoEEnviadoPorEmail) {
    ts::ServidorSmtp smtp(Pasta() / "recebidas", teste::Certificado("servidor.crt"), teste::Certificado("servidor.key"),
                          false, "mdfe@lumo.com.br");
    if (!smtp.Pronto()) GTEST_SKIP() << "servidor SMTP de teste indisponível (python3-aiosmtpd)";
    Simular();
    Completo();
    fluxos->Emitir(1);
    TEventosDoManifesto eventos(dm, componentes, *ajustes, dialogos, *fluxos);
    // With an empty list there is no event to print, and the call throws.
    EXPECT_THROW(eventos.Imprimir(), ELumoDFeException);  // nenhum evento ainda
    dialogos.Responder(QString("MARIA SOUZA"));
    dialogos.Responder(QString("52998224725"));
    eventos.IncluirCondutor();
    ASSERT_EQ(dm.TbEventos.RecordCount(), 1);

    eventos.Imprimir();
    // The printing itself runs in either case; reading the text back depends on the PDF tools
    // being installed.
    if (ts::TemFerramentasPdf()) {
        const std::string texto = ts::TextoPdf((Pasta() / "impresso.pdf").string());
        for (const char* esperado : {"INCLUSÃO DE CONDUTOR", "MARIA SOUZA", "110114"})
            EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
    }

    ConfigurarEmail(smtp, "Evento do MDF-e");
    dialogos.Responder(QString("cliente@exemplo.com.br"));
    eventos.EnviarPorEmail();
    EXPECT_EQ(UltimaCaixa("informação"), "Evento enviado para cliente@exemplo.com.br.");
    // The test server stores what it receives in this folder. The subject and the name of the
    // attached event file are looked for in the raw message.
    const std::string mensagem = ts::LerArquivo(Pasta() / "recebidas" / "1.eml");
    EXPECT_NE(mensagem.find("Subject: Evento do MDF-e"), std::string::npos);
    EXPECT_NE(mensagem.find("-procEventoMDFe.xml"), std::string::npos);
}

// O condutor incluído sai na reimpressão do DAMDFE; o evento guardado que foi alterado
// depois de assinado não sai, e o usuário é avisado.
TEST_F(EventosDoEditor, CondutorIncluidoSaiNaReimpressao) {
    if (!ts::TemFerramentasPdf()) GTEST_SKIP() << "sem pdftotext";
    Simular();
    Completo();
    fluxos->Emitir(1);
    TEventosDoManifesto eventos(dm, componentes, *ajustes, dialogos, *fluxos);
    dialogos.Responder(QString("MARIA SOUZA"));
    dialogos.Responder(QString("52998224725"));
    eventos.IncluirCondutor();
    ASSERT_EQ(dm.TbEventos.RecordCount(), 1);
    TReimpressao reimpressao(dm, componentes, *ajustes, *fluxos, dialogos);
    const auto reimpresso = [&] {
        // Removes the previous PDF first, so the text read below can only come from this printing.
        std::filesystem::remove(Pasta() / "impresso.pdf");
        reimpressao.ImprimirDaMDFE();
        return ts::TextoPdf((Pasta() / "impresso.pdf").string());
    };
    std::string texto = reimpresso();
    EXPECT_NE(texto.find("MARIA SOUZA (incluído por evento)"), std::string::npos) << texto;
    EXPECT_NE(texto.find("529.982.247-25"), std::string::npos);
    EXPECT_TRUE(UltimaCaixa("aviso").isEmpty());

    const std::string arquivo = dm.TbEventos.FieldByName("Arquivo").AsString();
    std::string evento = ts::LerArquivo(arquivo);
    // The new name has a trailing blank to fill the same 11 characters, so the file keeps its size
    // and structure. The signed content has changed, though, and the signature no longer matches.
    evento.replace(evento.find("MARIA SOUZA"), 11, "JOAO SILVA ");
    // The temporary stream closes at the end of the statement, so the altered file is on disk
    // before the reprint reads it.
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << evento;
    texto = reimpresso();
    // The altered event is left out whole: neither the new name nor the original one is printed.
    EXPECT_EQ(texto.find("JOAO SILVA"), std::string::npos);
    EXPECT_EQ(texto.find("MARIA SOUZA"), std::string::npos);
    EXPECT_TRUE(UltimaCaixa("aviso").startsWith(
        QString::fromStdString("Condutor incluído que não sai na DAMDFE: " + arquivo + ": assinatura não confere")))
        << UltimaCaixa("aviso").toStdString();
}

// Entradas que não podem estar certas param antes de enviar.
TEST_F(EventosDoEditor, EntradasRecusadasAntesDeEnviar) {
    Simular();
    Completo();
    fluxos->Emitir(1);
    TEventosDoManifesto eventos(dm, componentes, *ajustes, dialogos, *fluxos);
    // Each case has the answers for the dialogs, the action and a piece of the expected message.
    // Answers are used in order, so a list must match the questions of its action or leftovers
    // would reach the next case.
    const struct {
        std::vector<QString> respostas;
        std::function<void()> acao;
        const char* mensagem;
    } casos[] = {
        {{"ANA", "123"}, [&] { eventos.IncluirCondutor(); }, "CPF do condutor inválido: 123"},
        {{"4106902", "999", QString::fromStdString(ChaveAtual(55, 1))},
         [&] { eventos.IncluirDFe(); },
         "\"999\" não é um código de município do IBGE (7 números)."},
        {{"4106902", "3550308", QString::fromStdString(ChaveAtual(57, 1))},
         [&] { eventos.IncluirDFe(); },
         "Chave de NF-e inválida (Modelo diferente de 55)"},
        {{"0", "1"}, [&] { eventos.PagamentoDaOperacao(); }, "Viagens e número da viagem são números de 1 a 99999."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        for (const auto& r : caso.respostas) dialogos.Responder(r);
        // try and catch instead of EXPECT_THROW, because the message matters as much as the type.
        // An action that does not throw reaches ADD_FAILURE.
        try {
            caso.acao();
            ADD_FAILURE() << "aceito";
        } catch (const ELumoDFeException& e) {
            EXPECT_NE(std::string(e.what()).find(caso.mensagem), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(dm.TbEventos.RecordCount(), 0);

    // Uma justificativa curta demais para o cancelamento antes de ir à autoridade.
    dialogos.Responder(QString("  errei  "));
    try {
        fluxos->CancelarMDFe();
        ADD_FAILURE() << "justificativa curta aceita";
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(),
                     "A justificativa do cancelamento deve ter de 15 a 255 caracteres; a digitada tem 5. "
                     "Escreva o motivo por extenso.");
    }
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
}

}  // namespace
}  // namespace lumo::app
