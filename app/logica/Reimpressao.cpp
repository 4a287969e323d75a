/*
 * Loads the current manifest's XML back into the engine to print it, send it by e-mail or consult
 * its situation. Each of these operations runs inside FFluxos.Ocupar and starts with Carregar,
 * which makes Items(0) the manifest of the current TbMDFE row. Printing and the PDF go through
 * Marcar, which sets the situation marks on the shared DAMDFE component just for that run.
 */
#include "app/logica/Reimpressao.h"

#include <filesystem>

#include "engine/CondutoresIncluidos.h"
#include "engine/Manifestos.h"
#include "store/Colunas.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

namespace fs = std::filesystem;

}  // namespace

void TReimpressao::Carregar() {
    auto& motor = FComponentes.LumoMDFe();
    // Emptied first, because the rest of the class takes the manifest from position 0.
    motor.Manifestos().Clear();
    const std::string local = FDM.TbMDFE.FieldByName(coluna::LocalXML).AsString();
    if (!local.empty() && fs::exists(local)) {
        motor.Manifestos().LoadFromFile(local);
        return;
    }
    // Reached when the path is empty or its file is gone: the XML is restored from the database
    // module, then consulted. A failure in either leaves Carregar as an exception.
    motor.Manifestos().LoadFromFile(FDM.RestaurarXmlLocal());
    // O de contingência ainda não está na autoridade: o guardado é tudo o que há.
    if (FDM.TbMDFE.FieldByName(coluna::Status).AsString() != kEmContingencia) motor.Consultar();
}

// O DAMDFE de um manifesto cancelado ou encerrado sai com a marca da situação, e com os
// condutores que eventos registrados incluíram; um evento guardado que não confere fica de
// fora, e o usuário sabe qual.
void TReimpressao::Marcar(const std::function<void()>& imprimir) {
    auto& damdfe = FComponentes.DAMDFE();
    const std::string situacao = FDM.TbMDFE.FieldByName(coluna::Status).AsString();
    auto& motor = FComponentes.LumoMDFe();
    TCondutoresIncluidos incluidos =
        LerCondutoresIncluidos(motor.SSL(), motor.Manifestos().Items(0).NumID(),
                               FDM.ArquivosDosEventos(TpEventoParaCodigo(TkmrTpEvento::teInclusaoCondutor)));
    for (const std::string& recusado : incluidos.Recusados)
        FDialogos.Aviso(QString::fromStdString("Condutor incluído que não sai na DAMDFE: " + recusado +
                                               ". Confira o arquivo desse evento na lista \"Eventos\" do manifesto."));
    // The component outlives this call, so the marks are undone in a destructor, even when
    // printing throws. Otherwise the next manifest could come out as cancelled or with another
    // one's drivers.
    struct Desfazer {
        TLumoMDFeDAMDFeClass& damdfe;
        ~Desfazer() {
            damdfe.Cancelada = damdfe.Encerrado = false;
            damdfe.CondutoresIncluidos.clear();
        }
    } desfazer{damdfe};
    damdfe.Cancelada = situacao == kCancelada;
    damdfe.Encerrado = situacao == kEncerrada;
    // Moved, since only the refused ones were needed before and nothing reads the list afterwards.
    damdfe.CondutoresIncluidos = std::move(incluidos.Condutores);
    imprimir();
}

void TReimpressao::ImprimirDaMDFE() {
    FFluxos.Ocupar([this] {
        // Outside the try, so a loading error keeps its own message instead of the general
        // printing one.
        Carregar();
        try {
            Marcar([this] { FComponentes.LumoMDFe().Manifestos().Imprimir(); });
        } catch (const std::exception&) {
            FDialogos.Erro("Não foi possível imprimir a DAMDFE");
        }
    });
}

// O XML e o DAMDFE do manifesto escolhido, em nome da empresa; enviado ou não, o usuário sabe.
void TReimpressao::EnviarPorEmail(const TSegurancaEmail& seguranca) {
    if (!FDM.TbMDFE.Active() || FDM.TbMDFE.IsEmpty()) return;
    FFluxos.Ocupar([&] {
        Carregar();
        auto& motor = FComponentes.LumoMDFe();
        const fs::path pasta = fs::path(FFluxos.Pasta()) / "XML";
        // The folder must be set before the PDF is made, as the attachment is looked for there.
        FComponentes.DAMDFE().SetPathPDF(pasta.string());
        Marcar([&] { FComponentes.DAMDFE().ImprimirDAMDFePDF(); });
        const TAjustesEmail email = FAjustes.Email();
        TMail mail({email.Porta, email.Host, email.Usuario, email.Senha, FComponentes.LumoMail().ArquivoCA}, seguranca,
                   [this](const std::string& mensagem) { FDialogos.Erro(QString::fromStdString(mensagem)); });
        mail.FromAddress = mail.ReplyToAddress = email.Usuario;
        mail.FromName = email.NomeRemetente;
        const auto destino = FDialogos.PerguntarTexto("E-mail", "Digite o e-mail do cliente");
        // Cancelling sends nothing, but the PDF made above stays in the folder.
        if (!destino) return;
        mail.RecipientsAddress = S(destino->trimmed());
        mail.Subject = email.Assunto;
        mail.Body = email.Mensagem;
        const auto& item = motor.Manifestos().Items(0);
        // The XML is the file the item came from or, without a name, the row's LocalXML. The PDF
        // name is rebuilt here and must match the one the DAMDFE component writes.
        mail.Attachments = {
            item.NomeArq().empty() ? FDM.TbMDFE.FieldByName(coluna::LocalXML).AsString() : item.NomeArq(),
            (pasta / (item.NumID() + "-mdfe.pdf")).string()};
        // Only success is announced here; failures reach the user through the callback given to
        // TMail.
        if (mail.Send()) FDialogos.Informacao("E-mail enviado para " + destino->trimmed() + " com o XML e o DAMDFE.");
    });
}

void TReimpressao::ConsultarMDFE() {
    FFluxos.Ocupar([this] {
        Carregar();
        auto& motor = FComponentes.LumoMDFe();
        try {
            const TResultadoConsulta consulta = motor.Consultar();
            FDialogos.Mensagem(QString("%1 - %2\nProtocolo: %3")
                                   .arg(consulta.Resposta.cStat)
                                   .arg(QString::fromStdString(consulta.Resposta.xMotivo),
                                        QString::fromStdString(consulta.Situacao.nProt)));
            FFluxos.Respostas.MemoResp = FFluxos.Respostas.memoRespWS = QString::fromStdString(consulta.Resposta.Xml);
            // Runs only when the consultation did not throw, so a failed one leaves the file on
            // disk as it was.
            motor.Manifestos().GravarXML(FDM.TbMDFE.FieldByName(coluna::LocalXML).AsString());
        } catch (const std::exception& e) {
            FDialogos.Erro(QString("Não foi possível consultar a MDF-E: ") + e.what());
        }
    });
}

}  // namespace lumo::app
