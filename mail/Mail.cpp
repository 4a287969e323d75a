#include "mail/Mail.h"

#include <filesystem>

#include "core/Texto.h"

namespace lumo {

namespace {

int PortaDoTexto(const std::string& texto) {
    const std::string aparado = Aparar(texto);
    if (aparado.empty() || !SaoDigitos(aparado))
        throw std::invalid_argument("'" + texto + "' is not a valid integer value");
    return std::stoi(aparado);
}

}  // namespace

TMail::TMail(const TContaEmail& conta, const TSegurancaEmail& seguranca,
             std::function<void(const std::string&)> mostrarMensagem)
    : FPorta(PortaDoTexto(conta.Porta)), FMostrar(std::move(mostrarMensagem)) {
    try {
        FSmtp.Host = conta.Servidor;
        FSmtp.Port = std::to_string(FPorta);
        FSmtp.SetSSL = seguranca.UsarTLS;
        FSmtp.ArquivoCA = conta.ArquivoCA;
        if (!seguranca.SemAutenticacao) {
            FSmtp.Username = conta.Usuario;
            FSmtp.Password = conta.Senha;
            FSmtp.MecanismoAuth = seguranca.UsarSASL ? "PLAIN" : "LOGIN";
        }
        FSmtp.SetAttempts(1);
        FSmtp.TimeOut = 30000;
    } catch (const std::exception&) {
        if (FMostrar) FMostrar("Erro ao instanciar Email.");
    }
}

bool TMail::Send() {
    try {
        FSmtp.Clear();
        FSmtp.From = FromAddress;
        FSmtp.FromName = FromName;
        if (!Aparar(ReplyToAddress).empty()) FSmtp.AddReplyTo(ReplyToAddress);
        FSmtp.AddAddress(RecipientsAddress);
        FSmtp.Subject = Subject;
        // Um texto simples vai como texto: em HTML as quebras de linha sumiriam.
        FSmtp.IsHTML = Body.find("</") != std::string::npos;
        if (FSmtp.IsHTML)
            FSmtp.SetBody(Body);
        else
            FSmtp.SetAltBody(Body);
        for (const auto& anexo : Attachments)
            if (!anexo.empty() && std::filesystem::is_regular_file(anexo))
                FSmtp.AddAttachment(anexo, "", TMailAttachmentDisposition::adAttachment);
    } catch (const std::exception& e) {
        if (FMostrar) FMostrar(e.what());
        return false;
    }
    try {
        FSmtp.Send(false);
        return true;
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        if (FMostrar)
            FMostrar(texto.rfind("SMTP Error: Unable to Login.", 0) == 0
                         ? "O servidor de e-mail recusou o usuário ou a senha. Confira-os nas configurações (aba "
                           "Email) e envie de novo."
                         : texto);
        return false;
    }
}

}  // namespace lumo
