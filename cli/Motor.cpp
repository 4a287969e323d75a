#include "cli/Motor.h"

#include <cstdlib>
#include <ctime>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Ini.h"

namespace lumo::cli {

TManifestos& CarregarManifestos(TLumoMDFe& motor, const std::string& arquivo, TLeituraDoModelo leitura) {
    if (!motor.Manifestos().LoadFromFile(arquivo, false, leitura))
        throw ELumoMDFeException("Nenhum MDF-e encontrado em " + arquivo);
    return motor.Manifestos();
}

namespace {

bool MaquinaEmUTC() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    return localtime_r(&agora, &local) && local.tm_gmtoff == 0;
}

}  // namespace

std::string LerArquivo(const std::string& caminho) {
    return LerArquivoLimitado(caminho);
}

void GravarArquivo(const std::string& caminho, const std::string& conteudo) {
    GravarArquivoAtomico(caminho, conteudo);
}

std::unique_ptr<TLumoMDFe> CriarMotor(const TArgumentos& args, bool gravarProcessados) {
    auto motor = std::make_unique<TLumoMDFe>();
    auto& cfg = motor->Configuracoes();
    cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    cfg.Geral().Salvar = false;
    cfg.Arquivos().Salvar = false;
    cfg.WebServices().Salvar = false;
    // Num servidor em UTC, "a hora da máquina" daria +00:00 a um manifesto de São Paulo: o
    // padrão passa a ser o fuso da UF do emitente (a configuração ainda pode escolher outro).
    if (MaquinaEmUTC()) cfg.WebServices().TimeZoneConf.Modo = TTimeZoneModoDeteccao::tzKMR;
    if (args.Tem("--config")) cfg.LerIni(TIniTexto(LerArquivo(args.Opcao("--config"))));
    // Um protocolo recebido nunca fica só na memória de um processo que vai terminar.
    if (gravarProcessados) cfg.Arquivos().Salvar = true;
    if (args.Tem("--schemas")) cfg.Arquivos().SetPathSchemas(args.Opcao("--schemas"));
    if (args.Tem("--modulo-pkcs11")) cfg.Certificados().SetModuloPKCS11(args.Opcao("--modulo-pkcs11"));
    if (args.Tem("--numero-serie")) {
        // O repositório do sistema (os tokens), com o assinador que usa a chave que fica lá.
        cfg.Geral().SetSSLLib(TSSLLib::libWinCrypt);
        auto& certificados = cfg.Certificados();
        certificados.SetURLPFX("");
        certificados.SetArquivoPFX("");
        certificados.SetDadosPFX("");
        certificados.SetNumeroSerie(args.Opcao("--numero-serie"));
    }
    if (const char* senha = std::getenv("MDFE_CERT_SENHA")) cfg.Certificados().SetSenha(senha);
    return motor;
}

}  // namespace lumo::cli
