#include "app/logica/Reimpressao.h"

#include <filesystem>

#include "engine/Consulta.h"
#include "engine/Manifestos.h"

namespace lumo::app {

namespace {

namespace fs = std::filesystem;

std::string S(const QString& texto) {
    return texto.toStdString();
}

}  // namespace

void TReimpressao::Carregar() {
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    const std::string local = FDM.TbMDFE.FieldByName("LocalXML").AsString();
    if (!local.empty() && fs::exists(local)) {
        motor.Manifestos().LoadFromFile(local);
        return;
    }
    motor.Manifestos().LoadFromFile(FDM.RestaurarXmlLocal());
    motor.Consultar();
}

void TReimpressao::ImprimirDaMDFE() {
    FFluxos.Ocupar([this] {
        Carregar();
        try {
            FComponentes.LumoMDFe().Manifestos().Imprimir();
        } catch (const std::exception&) {
            FDialogos.Erro("Não foi possível imprimir a DAMDFE");
        }
    });
}

void TReimpressao::EnviarPorEmail(const TSegurancaEmail& seguranca) {
    if (!FDM.TbMDFE.Active() || FDM.TbMDFE.IsEmpty()) return;
    FFluxos.Ocupar([&] {
        auto& motor = FComponentes.LumoMDFe();
        motor.Manifestos().Clear();
        motor.Manifestos().LoadFromFile(FDM.TbMDFE.FieldByName("LocalXML").AsString());
        const fs::path pasta = fs::path(FFluxos.Pasta()) / "XML";
        FComponentes.DAMDFE().SetPathPDF(pasta.string());
        FComponentes.DAMDFE().ImprimirDAMDFePDF();
        const std::string usuario = S(FConfig.Texto("edtSmtpUser"));
        TMail mail({S(FConfig.Texto("edtSmtpPort")), S(FConfig.Texto("edtSmtpHost")), usuario,
                    S(FConfig.Texto("edtSmtpPass")), FComponentes.LumoMail().ArquivoCA},
                   seguranca,
                   [this](const std::string& mensagem) { FDialogos.Mensagem(QString::fromStdString(mensagem)); });
        mail.FromAddress = mail.FromName = mail.ReplyToAddress = usuario;
        mail.RecipientsAddress =
            S(FDialogos.PerguntarTexto("E-mail", "Digite o e-mail do cliente").value_or(QString()));
        mail.Subject = S(FConfig.Texto("edtEmailAssunto"));
        mail.Body = S(FConfig.Texto("mmEmailMsg"));
        mail.Attachment = (pasta / (motor.Manifestos().Items(0).NumID() + "-mdfe.pdf")).string();
        mail.Send();
    });
}

void TReimpressao::ConsultarMDFE() {
    FFluxos.Ocupar([this] {
        Carregar();
        auto& motor = FComponentes.LumoMDFe();
        try {
            motor.Consultar();
            const auto& consulta = *motor.WebServices().Consulta;
            FDialogos.Mensagem(QString::fromStdString(consulta.Protocolo()));
            FFluxos.Respostas.MemoResp = FFluxos.Respostas.memoRespWS = QString::fromStdString(consulta.RetWS());
            motor.Manifestos().GravarXML(FDM.TbMDFE.FieldByName("LocalXML").AsString());
        } catch (const std::exception& e) {
            FDialogos.Erro(QString("Não foi possível consultar a MDF-E: ") + e.what());
        }
    });
}

}  // namespace lumo::app
