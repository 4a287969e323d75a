#include "cli/Motor.h"

#include <cstdlib>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Ini.h"
#include "engine/Manifestos.h"

namespace lumo::cli {

TManifestos& CarregarManifestos(TLumoMDFe& motor, const std::string& arquivo) {
    if (!motor.Manifestos().LoadFromFile(arquivo, false))
        throw ELumoMDFeException("Nenhum MDF-e encontrado em " + arquivo);
    return motor.Manifestos();
}

std::string LerArquivo(const std::string& caminho) { return LerArquivoLimitado(caminho); }

void GravarArquivo(const std::string& caminho, const std::string& conteudo) { GravarArquivoAtomico(caminho, conteudo); }

std::unique_ptr<TLumoMDFe> CriarMotor(const TArgumentos& args, bool gravarProcessados) {
    auto motor = std::make_unique<TLumoMDFe>();
    auto& cfg = motor->Configuracoes();
    cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    cfg.Geral().Salvar = false;
    cfg.Arquivos().Salvar = false;
    cfg.WebServices().Salvar = false;
    if (args.Tem("--config")) cfg.LerIni(TIniTexto(LerArquivo(args.Opcao("--config"))));
    // Um protocolo recebido nunca fica só na memória de um processo que vai terminar.
    if (gravarProcessados) cfg.Arquivos().Salvar = true;
    if (args.Tem("--schemas")) cfg.Arquivos().SetPathSchemas(args.Opcao("--schemas"));
    if (const char* senha = std::getenv("MDFE_CERT_SENHA")) cfg.Certificados().SetSenha(senha);
    return motor;
}

}  // namespace lumo::cli
