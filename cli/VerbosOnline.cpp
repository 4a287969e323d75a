// Verbos que falam com a autoridade: status, enviar, consultar, recibo e nao-encerrados
// (os eventos estão em VerbosEventos.cpp). Cada um escreve a situação e o motivo do serviço e os
// arquivos gravados.

#include <filesystem>
#include <ostream>

#include "cli/Motor.h"
#include "cli/Respostas.h"
#include "cli/Verbos.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/EventoMDFe.h"
#include "document/UF.h"
#include "engine/Manifestos.h"

namespace lumo::cli {

namespace {

// Autorizado, cancelado ou encerrado é uma situação do MDF-e; o resto (217...) é recusa.
bool SituacaoDoMDFe(int cStat) {
    return TLumoMDFe::cStatProcessado(cStat) || TLumoMDFe::cStatCancelado(cStat) || cStat == 132;
}

int Status(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args, true);
    const TResultadoStatus status = motor->StatusServico();
    Situacao(saida, status.Resposta.cStat, status.Resposta.xMotivo);
    saida << "Tempo médio: " << status.tMed << " s\n";
    return status.Resposta.cStat == 107 ? kOk : kReprovado;
}

// A autorização aparece na saída assim que chega, antes de qualquer gravação que possa falhar.
void MostrarAutorizacoes(TLumoMDFe& motor, std::ostream& saida) {
    motor.OnProtocoloRecebido = [&saida](const TManifesto& item) {
        if (item.Confirmado())
            saida << "Autorizado: " << item.NumID() << " protocolo " << item.MDFe().procMDFe.nProt << std::endl;
    };
}

int Enviar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    MostrarAutorizacoes(*motor, saida);
    TManifesto& item = CarregarManifestos(*motor, args.Posicionais[0]).Items(0);
    return Recusavel(
        [&] {
            // O serviço de lotes foi aposentado pela autoridade: só com --lote se vai a ele.
            const bool lote = args.Tem("--lote");
            const TResultadoEnvio enviado = motor->Enviar(args.Opcao("--lote", "1"), false, !lote);
            Situacao(saida, item.cStat(), item.Msg());
            saida << "Protocolo: " << enviado.Protocolo.nProt << "\n";
            Arquivo(saida, item.NomeArq());
            return item.Confirmado() ? kOk : kReprovado;
        },
        [&] {
            // Lote ainda em processamento: o recibo permite seguir com "mdfe recibo".
            const std::string& recibo = motor->UltimaResposta().Recibo;
            if (!recibo.empty() && !item.Confirmado())
                saida << "Recibo: " << recibo << " (acompanhe com \"mdfe recibo " << recibo << "\")\n";
            return item.Confirmado() ? 0 : motor->UltimaResposta().cStat;
        },
        erros);
}

int Consultar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    MostrarAutorizacoes(*motor, saida);
    const std::string& alvo = args.Posicionais[0];
    const bool chave = !std::filesystem::exists(alvo) && LimparChave(alvo).size() == 44;
    if (!chave) CarregarManifestos(*motor, alvo).Items(0);
    return Recusavel(
        [&] {
            const TResultadoConsulta consulta = motor->Consultar(chave ? alvo : "");
            const int cStat = consulta.Resposta.cStat;
            Situacao(saida, cStat, consulta.Resposta.xMotivo);
            saida << "Protocolo: " << consulta.Situacao.nProt << "\n";
            if (!chave) Arquivo(saida, motor->Manifestos().Items(0).NomeArq());
            return SituacaoDoMDFe(cStat) ? kOk : kReprovado;
        },
        [&] {
            const int cStat = motor->UltimaResposta().cStat;
            return SituacaoDoMDFe(cStat) ? 0 : cStat;
        },
        erros);
}

int Recibo(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args, true);
    const TResultadoEnvio recibo = motor->ConsultarRecibo(args.Posicionais[0]);
    Situacao(saida, recibo.Resposta.cStat, recibo.Resposta.xMotivo);
    if (const TProtocolo& p = recibo.Protocolo; !p.Chave.empty())
        saida << p.Chave << " " << p.cStat << " - " << p.xMotivo << (p.nProt.empty() ? "" : " " + p.nProt) << "\n";
    return recibo.Resposta.cStat == 104 ? kOk : kReprovado;
}

int NaoEncerrados(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    const std::string emitente = LimparMascara(args.Posicionais[0]);
    if (!ValidarCNPJ(emitente) && !ValidarCPF(emitente))
        throw ELumoMDFeException("CNPJ ou CPF do emitente inválido: " + args.Posicionais[0]);
    auto motor = CriarMotor(args, true);
    return Recusavel(
        [&] {
            const TResultadoNaoEncerrados consulta = motor->ConsultarMDFeNaoEnc(emitente);
            Situacao(saida, consulta.Resposta.cStat, consulta.Resposta.xMotivo);
            for (const auto& m : consulta.Manifestos) saida << m.Chave << " " << m.nProt << "\n";
            return kOk;
        },
        [&] { return motor->UltimaResposta().cStat; }, erros);
}

}  // namespace

std::vector<TVerbo> VerbosOnline() {
    const std::string config =
        "\nA configuração (--config) diz o certificado, a UF, o ambiente e onde gravar; a\n"
        "senha do certificado (ou o PIN do token) vem de MDFE_CERT_SENHA. --numero-serie\n"
        "usa o certificado A3 do token com esse número (\"mdfe certificados\"), pelo\n"
        "módulo PKCS#11 de --modulo-pkcs11 ou da configuração, senão o do sistema.";
    return {
        {"status",
         "status [--config MOTOR.ini]",
         "Consulta se o serviço da UF configurada está em operação (107) e o tempo médio." + config,
         {"--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {},
         0,
         Status},
        {"enviar",
         "enviar ARQUIVO.xml... [--lote N] [--config MOTOR.ini]",
         "Assina, valida e envia o manifesto do arquivo pelo serviço síncrono; --lote N usa o\n"
         "antigo serviço de lotes e espera o recibo (--sincrono é o padrão). O processado\n"
         "(mdfeProc) substitui o arquivo e é gravado na pasta dos manifestos. Sai com 1 quando\n"
         "não autorizado. O manifesto já assinado pelo certificado configurado vai como está.\n"
         "Com vários arquivos, envia um de cada vez no mesmo processo: \"== ARQUIVO\" antes do\n"
         "resultado de cada um, um resumo no fim e o pior código de saída." +
             config,
         {"--lote", "--config", "--numero-serie", "--modulo-pkcs11"},
         {"--sincrono"},
         {},
         1,
         Enviar,
         true},
        {"consultar",
         "consultar CHAVE|ARQUIVO.xml [--config MOTOR.ini]",
         "Consulta a situação pela chave ou pelo manifesto do arquivo; com o arquivo, anexa o\n"
         "protocolo e grava o processado no arquivo e na pasta dos manifestos." +
             config,
         {"--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {},
         1,
         Consultar},
        {"recibo",
         "recibo NUMERO [--config MOTOR.ini]",
         "Consulta um recibo de lote e lista os protocolos. Sai com 1 quando o lote não foi processado." + config,
         {"--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {},
         1,
         Recibo},
        {"nao-encerrados",
         "nao-encerrados CNPJ|CPF [--config MOTOR.ini]",
         "Lista os manifestos do emitente (CNPJ ou, de quem emite com CPF, o CPF) que ainda\n"
         "não foram encerrados." +
             config,
         {"--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {},
         1,
         NaoEncerrados},
    };
}

}  // namespace lumo::cli
