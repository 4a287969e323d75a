// Verbos que falam com a autoridade: status, enviar, consultar, recibo, encerrar,
// cancelar e nao-encerrados. Cada um escreve a situação e o motivo do serviço e os
// arquivos gravados.

#include <filesystem>
#include <ostream>

#include "cli/Motor.h"
#include "cli/Verbos.h"
#include "core/Excecoes.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/EventoMDFe.h"
#include "document/UF.h"
#include "engine/Consulta.h"
#include "engine/ConsultaNaoEnc.h"
#include "engine/EnvEvento.h"
#include "engine/Manifestos.h"
#include "engine/Recepcao.h"
#include "engine/RetRecepcao.h"
#include "engine/StatusServico.h"

namespace lumo::cli {

namespace {

void Situacao(std::ostream& saida, int cStat, const std::string& xMotivo) {
    saida << cStat << " - " << xMotivo << "\n";
}

void Arquivo(std::ostream& saida, const std::string& caminho) {
    if (!caminho.empty() && std::filesystem::exists(caminho)) saida << "Arquivo: " << caminho << "\n";
}

// Autorizado, cancelado ou encerrado é uma situação do MDF-e; o resto (217...) é recusa.
bool SituacaoDoMDFe(int cStat) {
    return TLumoMDFe::cStatProcessado(cStat) || TLumoMDFe::cStatCancelado(cStat) || cStat == 132;
}

// Chama o motor; se ele falhar porque a autoridade recusou (`Recusa` dá o código da
// recusa, 0 quando não houve), a mensagem vai para os erros e a saída é 1. Sem resposta,
// ou falha depois de aceito (gravar o arquivo, por exemplo), é erro (2).
template <class Chamada, class Recusa>
int Recusavel(Chamada chamada, Recusa codigoDaRecusa, std::ostream& erros) {
    try {
        return chamada();
    } catch (const ELumoDFeException& e) {
        if (codigoDaRecusa() == 0) throw;
        erros << e.what() << "\n";
        return kReprovado;
    }
}

int Status(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args, true);
    TMDFeStatusServico& status = *motor->WebServices().StatusServico;
    const bool emOperacao = status.Executar();
    Situacao(saida, status.cStat(), status.xMotivo());
    saida << "Tempo médio: " << status.TMed() << " s\n";
    return emOperacao ? kOk : kReprovado;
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
    const TWebServices& ws = motor->WebServices();
    return Recusavel(
        [&] {
            motor->Enviar(args.Opcao("--lote", "1"), false, args.Tem("--sincrono"));
            Situacao(saida, item.cStat(), item.Msg());
            saida << "Protocolo: " << item.MDFe().procMDFe.nProt << "\n";
            Arquivo(saida, item.NomeArq());
            return item.Confirmado() ? kOk : kReprovado;
        },
        [&] {
            // Lote ainda em processamento: o recibo permite seguir com "mdfe recibo".
            if (!ws.Enviar->Recibo().empty() && !item.Confirmado())
                saida << "Recibo: " << ws.Enviar->Recibo() << " (acompanhe com \"mdfe recibo " << ws.Enviar->Recibo()
                      << "\")\n";
            if (item.Confirmado()) return 0;
            return ws.Retorno->cStat() ? ws.Retorno->cStat() : ws.Enviar->cStat();
        },
        erros);
}

int Consultar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    MostrarAutorizacoes(*motor, saida);
    const std::string& alvo = args.Posicionais[0];
    const bool chave = !std::filesystem::exists(alvo) && LimparChave(alvo).size() == 44;
    if (!chave) CarregarManifestos(*motor, alvo).Items(0);
    const TMDFeConsulta& consulta = *motor->WebServices().Consulta;
    return Recusavel(
        [&] {
            motor->Consultar(chave ? alvo : "");
            const int cStat = consulta.cStat();
            Situacao(saida, cStat, consulta.XMotivo());
            saida << "Protocolo: " << consulta.Protocolo() << "\n";
            if (!chave) Arquivo(saida, motor->Manifestos().Items(0).NomeArq());
            return SituacaoDoMDFe(cStat) ? kOk : kReprovado;
        },
        [&] { return SituacaoDoMDFe(consulta.cStat()) ? 0 : consulta.cStat(); }, erros);
}

int Recibo(const TArgumentos& args, std::ostream& saida, std::ostream&) {
    auto motor = CriarMotor(args, true);
    TMDFeRecibo& recibo = *motor->WebServices().Recibo;
    recibo.Recibo = args.Posicionais[0];
    const bool processado = recibo.Executar();
    Situacao(saida, recibo.cStat(), recibo.xMotivo());
    const auto& protocolos = recibo.MDFeRetorno().ProtDFe;
    for (int i = 0; i < protocolos.Count(); ++i) {
        const auto& p = protocolos.Items(i);
        saida << p.chDFe << " " << p.cStat << " - " << p.xMotivo << (p.nProt.empty() ? "" : " " + p.nProt) << "\n";
    }
    return processado ? kOk : kReprovado;
}

// Encerramento ou cancelamento do manifesto do arquivo, que precisa ter o protocolo.
int EnviarEvento(TLumoMDFe& motor, std::ostream& saida, std::ostream& erros) {
    return Recusavel(
        [&] {
            motor.EnviarEvento(1);
            const auto& registro = motor.EventoMDFe().Evento.Items(0).RetInfEvento;
            Situacao(saida, registro.cStat, registro.xMotivo);
            saida << "Protocolo: " << registro.nProt << "\n";
            Arquivo(saida, registro.NomeArquivo);
            return kOk;
        },
        [&] {
            const int cStat = motor.WebServices().EnvEvento->cStat();
            return cStat == 135 || cStat == 136 ? 0 : cStat;
        },
        erros);
}

TInfEvento& NovoEvento(TLumoMDFe& motor, const TManifesto& item, TkmrTpEvento tipo) {
    if (item.MDFe().procMDFe.nProt.empty())
        throw ELumoMDFeException("O arquivo não traz o protocolo de autorização; use \"mdfe consultar\" antes.");
    return motor.NovoEvento(tipo, item.NumID(), item.MDFe().procMDFe.nProt);
}

int Encerrar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    const TManifesto& item = CarregarManifestos(*motor, args.Posicionais[0]).Items(0);
    const int cUF = UFParaCUF(args.Opcao("--uf"));
    if (cUF <= 0) throw ELumoMDFeException("UF inválida: " + args.Opcao("--uf"));
    TInfEvento& e = NovoEvento(*motor, item, TkmrTpEvento::teEncerramento);
    e.detEvento.dtEnc = e.dhEvento.SomenteData();
    e.detEvento.cUF = cUF;
    const std::string municipio = args.Opcao("--municipio");
    if (municipio.size() != 7 || !SaoDigitos(municipio)) throw ELumoMDFeException("Município inválido: " + municipio);
    e.detEvento.cMun = std::stoi(municipio);
    return EnviarEvento(*motor, saida, erros);
}

int Cancelar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    const TManifesto& item = CarregarManifestos(*motor, args.Posicionais[0]).Items(0);
    NovoEvento(*motor, item, TkmrTpEvento::teCancelamento).detEvento.xJust = args.Opcao("--justificativa");
    return EnviarEvento(*motor, saida, erros);
}

int NaoEncerrados(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    const TMDFeConsultaMDFeNaoEnc& consulta = *motor->WebServices().ConsMDFeNaoEnc;
    return Recusavel(
        [&] {
            motor->ConsultarMDFeNaoEnc(args.Posicionais[0]);
            Situacao(saida, consulta.cStat(), consulta.xMotivo());
            for (int i = 0; i < consulta.InfMDFe().Count(); ++i)
                saida << consulta.InfMDFe().Items(i).chMDFe << " " << consulta.InfMDFe().Items(i).nProt << "\n";
            return kOk;
        },
        [&] { return consulta.cStat(); }, erros);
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
         "enviar ARQUIVO.xml [--sincrono] [--lote N] [--config MOTOR.ini]",
         "Assina, valida e envia o manifesto do arquivo; em lote, espera o recibo. O processado\n"
         "(mdfeProc) substitui o arquivo e é gravado na pasta dos manifestos. Sai com 1 quando\n"
         "não autorizado." +
             config,
         {"--lote", "--config", "--numero-serie", "--modulo-pkcs11"},
         {"--sincrono"},
         {},
         1,
         Enviar},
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
        {"encerrar",
         "encerrar ARQUIVO.xml --uf UF --municipio CODIGO [--config MOTOR.ini]",
         "Encerra o manifesto autorizado do arquivo (processado) na UF e no município (código\n"
         "IBGE) do fim da viagem e grava o procEventoMDFe." +
             config,
         {"--uf", "--municipio", "--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {"--uf", "--municipio"},
         1,
         Encerrar},
        {"cancelar",
         "cancelar ARQUIVO.xml --justificativa TEXTO [--config MOTOR.ini]",
         "Cancela o manifesto autorizado do arquivo (processado); a justificativa tem de 15 a 255\n"
         "caracteres." +
             config,
         {"--justificativa", "--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {"--justificativa"},
         1,
         Cancelar},
        {"nao-encerrados",
         "nao-encerrados CNPJ [--config MOTOR.ini]",
         "Lista os manifestos do emitente que ainda não foram encerrados." + config,
         {"--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {},
         1,
         NaoEncerrados},
    };
}

}  // namespace lumo::cli
