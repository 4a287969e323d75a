// A descrição dos verbos de impressão e e-mail, para a ajuda e o roteamento do mdfe.

#include "cli/Verbos.h"

namespace lumo::cli {

std::vector<TVerbo> VerbosImpressao() {
    return {
        {"pdf",
         "pdf ARQUIVO.xml... [-o PASTA] [--paisagem] [--config MOTOR.ini]",
         "Grava o DAMDFE de cada manifesto do arquivo em PDF (CHAVE-mdfe.pdf) na pasta de -o ou na\n"
         "pasta corrente, e escreve o nome de cada arquivo gravado. --paisagem: na folha A4 deitada.\n"
         "Com vários arquivos, um de cada vez no mesmo processo, com \"== ARQUIVO\" antes de cada\n"
         "resultado, um resumo no fim e o pior código de saída.",
         {"-o", "--config"},
         {"--paisagem"},
         {},
         1,
         {},
         true,
         true},
        {"pdf-evento",
         "pdf-evento EVENTO.xml [--manifesto ARQUIVO.xml] [-o PASTA] [--config MOTOR.ini]",
         "Grava a impressão do evento em PDF (ID-procEventoMDFe.pdf); com --manifesto, os blocos do\n"
         "manifesto de mesma chave saem junto.",
         {"-o", "--manifesto", "--config"},
         {},
         {},
         1,
         {}},
        {"email",
         "email ARQUIVO.xml --para ENDERECO [--assunto TEXTO] [--pdf] [--config MOTOR.ini]",
         "Manda o XML do manifesto por e-mail (com --pdf, também o DAMDFE em PDF). A conta SMTP vem da seção [Email] "
         "do arquivo de\n"
         "configuração (Servidor, Porta, Usuario, De, NomeDe, SSL e TLS como 0/1, ArquivoCA,\n"
         "Tentativas, TimeOut em ms); a senha vem de MDFE_SMTP_SENHA. O certificado do servidor é\n"
         "sempre verificado (raízes do sistema e ArquivoCA).",
         {"--para", "--assunto", "--config"},
         {"--pdf"},
         {"--para"},
         1,
         {}},
    };
}

}  // namespace lumo::cli
