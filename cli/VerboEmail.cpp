// mdfe email: o manifesto do arquivo por e-mail, com a conta SMTP da seção [Email] do
// arquivo de configuração e a senha de MDFE_SMTP_SENHA.

#include <cstdlib>
#include <ostream>

#include "cli/Motor.h"
#include "cli/Verbos.h"
#include "core/Excecoes.h"
#include "core/Ini.h"
#include "engine/Manifestos.h"
#include "mail/LumoMail.h"

namespace lumo::cli {

namespace {

void ConfigurarConta(TLumoMail& mail, const TIniTexto& ini) {
    constexpr const char* s = "Email";
    mail.Host = ini.LerTexto(s, "Servidor");
    mail.Port = ini.LerTexto(s, "Porta", "25");
    mail.Username = ini.LerTexto(s, "Usuario");
    mail.SetSSL = ini.LerLogico(s, "SSL", false);
    mail.SetTLS = ini.LerLogico(s, "TLS", false);
    mail.From = ini.LerTexto(s, "De");
    mail.FromName = ini.LerTexto(s, "NomeDe");
    mail.ArquivoCA = ini.LerTexto(s, "ArquivoCA");
    mail.SetAttempts(static_cast<int>(ini.LerInteiro(s, "Tentativas", 3)));
    mail.TimeOut = static_cast<int>(ini.LerInteiro(s, "TimeOut", 30000));
    if (const char* senha = std::getenv("MDFE_SMTP_SENHA")) mail.Password = senha;
}

int Email(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    TLumoMail mail;
    if (args.Tem("--config")) ConfigurarConta(mail, TIniTexto(LerArquivo(args.Opcao("--config"))));
    motor->SetMAIL(&mail);
    TManifesto& item = CarregarManifestos(*motor, args.Posicionais[0]).Items(0);
    const std::string numero = std::to_string(item.MDFe().Ide.nMDF);
    item.EnviarEmail(args.Opcao("--para"), args.Opcao("--assunto", "MDF-e " + numero),
                     "Segue em anexo o MDF-e " + numero + ".", false);
    saida << "Enviado para " << args.Opcao("--para") << ": " << item.NumID() << "-mdfe.xml\n";
    return kOk;
}

}  // namespace

TVerbo VerboEmail() {
    return {"email", "email ARQUIVO.xml --para ENDERECO [--assunto TEXTO] [--config MOTOR.ini]",
            "Manda o XML do manifesto por e-mail. A conta SMTP vem da seção [Email] do arquivo de\n"
            "configuração (Servidor, Porta, Usuario, De, NomeDe, SSL e TLS como 0/1, ArquivoCA,\n"
            "Tentativas, TimeOut em ms); a senha vem de MDFE_SMTP_SENHA. O certificado do servidor é\n"
            "sempre verificado (raízes do sistema e ArquivoCA).",
            {"--para", "--assunto", "--config"}, {}, {"--para"}, 1, Email};
}

}  // namespace lumo::cli
