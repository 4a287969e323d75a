// mdfe email: o manifesto do arquivo (e, com --pdf, seu DAMDFE) por e-mail, com a conta SMTP
// da seção [Email] do arquivo de configuração e a senha de MDFE_SMTP_SENHA.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/Impressao.h"
#include "cli/Motor.h"
#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Ini.h"
#include "engine/Manifestos.h"
#include "mail/LumoMail.h"
#include "report/AplicacaoQt.h"
#include "report/DAMDFeRL.h"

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
    // Como no INI do motor: um prazo de 0 (ou negativo) esperaria para sempre um servidor calado.
    mail.SetAttempts(static_cast<int>(ini.LerFaixa(s, "Tentativas", 1, 100).value_or(3)));
    mail.TimeOut = static_cast<int>(ini.LerFaixa(s, "TimeOut", 1, 3'600'000, "milissegundos").value_or(30000));
    if (const char* senha = std::getenv("MDFE_SMTP_SENHA")) mail.Password = senha;
}

}  // namespace

int Email(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    TLumoMail mail;
    if (args.Tem("--config")) ConfigurarConta(mail, TIniTexto(LerArquivo(args.Opcao("--config"))));
    motor->SetMAIL(&mail);
    const bool comPdf = args.Tem("--pdf");
    TLumoMDFeDAMDFeRL relatorio;
    std::optional<TPastaTemporaria> pastaPdf;
    if (comPdf) {
        GarantirAplicacaoQtSemTela();
        pastaPdf.emplace("mdfe-email-");
        relatorio.SetLumoMDFe(motor.get());
        relatorio.SetPathPDF(pastaPdf->Caminho().string());
        relatorio.MostraPreview = false;
    }
    TManifesto& item = CarregarManifestos(*motor, args.Posicionais[0]).Items(0);
    const std::string numero = std::to_string(item.MDFe().Ide.nMDF);
    item.EnviarEmail(args.Opcao("--para"), args.Opcao("--assunto", "MDF-e " + numero),
                     "Segue em anexo o MDF-e " + numero + ".", comPdf);
    saida << "Enviado para " << args.Opcao("--para") << ": " << item.NumID() << "-mdfe.xml"
          << (comPdf ? " e " + item.NumID() + "-mdfe.pdf" : "") << "\n";
    return kOk;
}

}  // namespace lumo::cli
