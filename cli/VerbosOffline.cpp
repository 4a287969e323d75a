// Verbos que trabalham só com arquivos: gerar, assinar, validar, verificar, ler e regras.

#include <ostream>

#include "cli/Motor.h"
#include "cli/Verbos.h"
#include "core/Excecoes.h"
#include "engine/Contingencia.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"

namespace lumo::cli {

namespace {

// Grava em -o, ou escreve na saída padrão.
void Entregar(const TArgumentos& args, const std::string& xml, std::ostream& saida) {
    if (args.Tem("-o")) {
        GravarArquivo(args.Opcao("-o"), xml);
    } else {
        saida << xml << "\n";
    }
}

int Gerar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args);
    motor->Manifestos().LoadFromIni(LerArquivo(args.Posicionais[0]));
    TManifesto& item = motor->Manifestos().Items(0);
    // A autoridade fora do ar: a emissão em contingência (tpEmis 2 na chave e em ide).
    if (args.Tem("--contingencia")) item.MDFe().Ide.tpEmis = TkmrTipoEmissao::teContingencia;
    Entregar(args, item.GerarXML(), saida);
    if (item.Alertas().empty()) return kOk;
    erros << item.Alertas() << "\n";
    return kComAlertas;
}

int Assinar(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    if (args.Tem("--pfx") && args.Tem("--numero-serie"))
        throw ELumoDFeException("Use --pfx ou --numero-serie, não os dois");
    auto motor = CriarMotor(args);
    if (args.Tem("--pfx")) {
        auto& certificados = motor->Configuracoes().Certificados();
        const std::string senha = certificados.Senha();  // trocar o arquivo descarrega o certificado
        certificados.SetArquivoPFX(args.Opcao("--pfx"));
        certificados.SetSenha(senha);
    }
    TManifesto& item = CarregarManifestos(*motor, args.Posicionais[0]).Items(0);
    item.Assinar();
    Entregar(args, item.XMLAssinado(), saida);
    return kOk;
}

int Certificados(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    motor->Configuracoes().Geral().SetSSLLib(TSSLLib::libWinCrypt);
    TDFeSSL& ssl = motor->SSL();
    ssl.LerCertificadosStore();
    const auto& lista = ssl.ListaCertificados();
    for (int i = 0; i < lista.Count(); ++i) {
        const TDadosCertificado& c = lista.Items(i);
        saida << c.NumeroSerie << "  " << c.RazaoSocial << "  " << c.CNPJ << "  válido até "
              << c.DataVenc.Formatar("dd/mm/yyyy") << "  " << c.Certificadora << "\n";
    }
    if (lista.Count() == 0) saida << "Nenhum certificado com chave privada nos tokens presentes.\n";
    return kOk;
}

// Conferência aprovada: a mensagem na saída e 0; reprovada: o relatório nos erros e 1.
int Concluir(bool aprovado, const std::string& relatorio, const std::string& mensagem, std::ostream& saida,
             std::ostream& erros) {
    if (!aprovado) {
        erros << relatorio;
        return kReprovado;
    }
    saida << mensagem << "\n";
    return kOk;
}

int Validar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args);
    // O schema confere o texto: o modelo só é lido para dizer o número de um reprovado.
    TManifestos& manifestos = CarregarManifestos(*motor, args.Posicionais[0], TLeituraDoModelo::sobDemanda);
    std::string falha;
    try {
        manifestos.Validar();
    } catch (const ELumoMDFeException& e) {
        falha = std::string(e.what()) + "\n";
    }
    return Concluir(falha.empty(), falha, "Válido", saida, erros);
}

int Verificar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args);
    if (args.Tem("--raizes")) motor->Configuracoes().Certificados().PastaRaizes = args.Opcao("--raizes");
    std::string falhas;
    TManifestos& manifestos = CarregarManifestos(*motor, args.Posicionais[0]);
    const bool ok = manifestos.VerificarAssinatura(falhas);
    if (!ok) return Concluir(ok, falhas, "", saida, erros);
    // Sem a cadeia conferida, a assinatura vale para o conteúdo, não para quem assinou.
    const bool cadeia = !motor->Configuracoes().Certificados().PastaRaizes.empty();
    saida << (cadeia ? "Assinatura válida" : "Assinatura válida, certificado não verificado") << "\n";
    for (int i = 0; i < manifestos.Count(); ++i) saida << manifestos.Items(i).RelatorioDoAssinante() << "\n";
    return kOk;
}

// Os de contingência da pasta ainda sem protocolo, com as horas que restam para transmitir.
int Pendentes(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    const auto pendentes = PendentesDeTransmissao(*motor, args.Posicionais[0], motor->Agora());
    for (const auto& p : pendentes) {
        saida << p.Chave << "  emitido " << p.Emissao.Formatar("dd/mm/yyyy hh:nn") << "  ";
        if (p.HorasRestantes < 0)
            saida << "PRAZO VENCIDO: transmita já e fale com o fisco";
        else
            saida << "restam " << static_cast<int>(p.HorasRestantes) << " h"
                  << (p.HorasRestantes < kHorasDeAviso ? " — ATENÇÃO: menos de 24 horas" : "");
        saida << "  " << p.Arquivo << "\n";
    }
    if (pendentes.empty()) saida << "Nenhum manifesto em contingência aguardando transmissão.\n";
    return kOk;
}

int Ler(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args);
    CarregarManifestos(*motor, args.Posicionais[0]).GerarIni(saida);
    return kOk;
}

// O dia da recepção: o de --data, ou hoje no fuso do emitente.
TDataHora DiaDaConferencia(const TArgumentos& args, const TLumoMDFe& motor) {
    if (!args.Tem("--data")) return motor.Agora();
    const auto data = TDataHora::LerDataIso(args.Opcao("--data"));
    if (!data) throw EUsoInvalido("--data espera AAAA-MM-DD: " + args.Opcao("--data"));
    return *data;
}

int Regras(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args);
    std::string relatorio;
    const TDataHora dia = DiaDaConferencia(args, *motor);
    const bool ok = CarregarManifestos(*motor, args.Posicionais[0]).ValidarRegrasdeNegocios(relatorio, dia);
    return Concluir(ok, relatorio, "Nenhuma regra de negócio violada", saida, erros);
}

}  // namespace

const std::string kSchemas =
    "\nOs schemas vêm de --schemas, senão do PathSchemas da configuração, senão da pasta\n"
    "instalada com o programa (Schemas ao lado dele ou share/lumo-mdfe/Schemas).";

const std::string kLote =
    "\nCom vários arquivos, trata um de cada vez no mesmo processo: \"== ARQUIVO\" antes do\n"
    "resultado de cada um, um resumo no fim e o pior código de saída; -o é então uma pasta, onde\n"
    "cada saída leva o nome do seu arquivo com .xml.";

const std::string kModulo =
    "\nO módulo PKCS#11 vem de --modulo-pkcs11 (o do fabricante do token), senão do ModuloPKCS11\n"
    "da configuração, senão todos os que o sistema conhece (p11-kit).";

std::vector<TVerbo> VerbosOffline() {
    return {
        {"gerar",
         "gerar MANIFESTO.ini... [-o SAIDA.xml|PASTA] [--contingencia] [--config MOTOR.ini]",
         "Gera o XML do manifesto descrito no INI (a forma de \"mdfe ler\"). Sem -o, o XML vai para a\n"
         "saída padrão. Alertas do gerador vão para a saída de erros e o código de saída é 3; o XML\n"
         "é escrito mesmo assim. --contingencia: emissão em contingência (tpEmis 2), com a autoridade\n"
         "fora do ar; o DAMDFE sai com o aviso, e o manifesto deve ser transmitido em 168 horas." +
             kLote,
         {"-o", "--config"},
         {"--contingencia"},
         {},
         1,
         Gerar,
         true},
        {"assinar",
         "assinar ENTRADA.xml... (--pfx ARQUIVO | --numero-serie SERIE [--modulo-pkcs11 MODULO])\n"
         "              [-o SAIDA.xml|PASTA] [--schemas PASTA] [--config MOTOR.ini]",
         "Gera de novo e assina o manifesto, acrescentando o QR Code: com o certificado A1 do arquivo\n"
         "PFX, ou com o A3 do token ou cartão pelo número de série (\"mdfe certificados\" lista os\n"
         "números). A senha do PFX, ou o PIN do token, vem da variável de ambiente MDFE_CERT_SENHA." +
             kSchemas + kModulo + kLote,
         {"--pfx", "--numero-serie", "--modulo-pkcs11", "-o", "--schemas", "--config"},
         {},
         {"--pfx|--numero-serie"},
         1,
         Assinar,
         true},
        {"certificados",
         "certificados [--modulo-pkcs11 MODULO]",
         "Lista os certificados com chave privada dos tokens e cartões presentes: número de série,\n"
         "titular, CNPJ ou CPF, validade e autoridade. Com o PIN em MDFE_CERT_SENHA, entra nos\n"
         "tokens que só mostram as chaves depois do PIN." +
             kModulo,
         {"--modulo-pkcs11"},
         {},
         {},
         0,
         Certificados},
        {"validar",
         "validar ARQUIVO.xml... [--schemas PASTA] [--config MOTOR.ini]",
         "Valida o grupo do modal e o documento contra os schemas oficiais.\n"
         "Sai com 0 quando válido e 1 com a mensagem de falha." +
             kSchemas + kLote,
         {"--schemas", "--config"},
         {},
         {},
         1,
         Validar,
         true},
        {"verificar",
         "verificar ARQUIVO.xml... [--raizes PASTA] [--config MOTOR.ini]",
         "Confere a assinatura digital de cada manifesto do arquivo e o certificado de quem assinou: do\n"
         "emitente (raiz do CNPJ ou o CPF), válido na emissão, não autoassinado e, com --raizes (ou o\n"
         "PastaRaizes da configuração: as raízes da ICP-Brasil), com a cadeia até elas; sem as raízes,\n"
         "diz \"certificado não verificado\". Sai com 0 ou 1 com a mensagem." +
             kLote,
         {"--config", "--raizes"},
         {},
         {},
         1,
         Verificar,
         true},
        {"pendentes",
         "pendentes PASTA [--config MOTOR.ini]",
         "Lista os manifestos em contingência da pasta que ainda não têm protocolo, com as horas que\n"
         "restam das 168 para transmiti-los (\"mdfe enviar\"); avisa os de menos de 24 horas e os\n"
         "de prazo vencido.",
         {"--config"},
         {},
         {},
         1,
         Pendentes},
        {"ler",
         "ler ARQUIVO.xml [--config MOTOR.ini]",
         "Escreve a forma INI do manifesto do arquivo (\"mdfe gerar\" dessa saída dá o mesmo documento).",
         {"--config"},
         {},
         {},
         1,
         Ler},
        {"regras",
         "regras ARQUIVO.xml [--data AAAA-MM-DD] [--config MOTOR.ini]",
         "Confere as regras da autoridade em vigor no dia (--data, senão hoje) no ambiente do\n"
         "manifesto, as que comparam o manifesto com a configuração (ambiente e UF) e as\n"
         "conferências locais dos totais. As regras, com o texto, o campo a preencher e as datas,\n"
         "estão em docs/regras-de-negocio.md. Sai com 0 ou 1 com o relatório.",
         {"--config", "--data"},
         {},
         {},
         1,
         Regras},
    };
}

}  // namespace lumo::cli
