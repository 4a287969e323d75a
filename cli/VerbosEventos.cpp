// Os eventos do manifesto pela linha de comando: encerrar, cancelar, incluir condutor,
// incluir NF-e, confirmar o serviço e qualquer evento do formulário INI. O manifesto é o
// arquivo processado ou, para um ERP que só guarda isso, a chave com --protocolo. A
// sequência de um evento que se repete vem do que a autoridade já registrou.

#include <filesystem>

#include "cli/Motor.h"
#include "cli/Respostas.h"
#include "cli/Verbos.h"
#include "core/Arquivo.h"
#include "core/Ini.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/EventoMDFe.h"
#include "document/Eventos.h"
#include "document/MDFeIni.h"
#include "document/UF.h"
#include "engine/Manifestos.h"

namespace lumo::cli {

namespace {

struct TAlvo {
    std::string chave, protocolo, emitente;
};

TAlvo AlvoDoArquivo(TLumoMDFe& motor, const std::string& arquivo) {
    const TManifesto& item = CarregarManifestos(motor, arquivo).Items(0);
    if (item.MDFe().procMDFe.nProt.empty())
        throw ELumoMDFeException("O arquivo não traz o protocolo de autorização; use \"mdfe consultar\" antes.");
    return {item.NumID(), item.MDFe().procMDFe.nProt, item.MDFe().emit.CNPJCPF};
}

TAlvo AlvoDaChave(const std::string& texto, const std::string& protocolo) {
    const std::string chave = LimparChave(texto);
    if (const std::string motivo = MotivoChaveInvalida(chave, 58); !motivo.empty())
        throw ELumoMDFeException("\"" + texto + "\" não é um arquivo nem uma chave de MDF-e válida (" + motivo + ").");
    if (protocolo.size() != 15 || !SaoDigitos(protocolo))
        throw ELumoMDFeException("Com a chave, informe --protocolo com os 15 dígitos do protocolo de autorização.");
    return {chave, protocolo, ExtrairCNPJCPFChaveAcesso(chave)};
}

TAlvo Alvo(TLumoMDFe& motor, const TArgumentos& args) {
    const std::string& texto = args.Posicionais[0];
    if (std::filesystem::exists(texto)) return AlvoDoArquivo(motor, texto);
    return AlvoDaChave(texto, args.Opcao("--protocolo"));
}

// O evento do manifesto com o detalhe dado (o protocolo é o do manifesto).
TInfEvento& Preparar(TLumoMDFe& motor, const TAlvo& alvo, TkmrTpEvento tipo, bool repetivel, TDetEvento detalhe = {}) {
    // A sequência de um evento que se repete: a seguinte à maior que a autoridade registrou.
    const int sequencia = repetivel ? motor.UltimaSequenciaRegistrada(alvo.chave, tipo) + 1 : 1;
    TInfEvento& e = motor.NovoEvento(tipo, alvo.chave, alvo.protocolo);
    detalhe.nProt = alvo.protocolo;
    e.detEvento = std::move(detalhe);
    e.CNPJCPF = alvo.emitente;
    e.nSeqEvento = sequencia;
    return e;
}

int Encerrar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    const TAlvo alvo = Alvo(*motor, args);
    const int cUF = UFParaCUF(args.Opcao("--uf"));
    if (cUF <= 0) throw ELumoMDFeException("UF inválida: " + args.Opcao("--uf"));
    const std::string municipio = args.Opcao("--municipio");
    if (municipio.size() != 7 || !SaoDigitos(municipio)) throw ELumoMDFeException("Município inválido: " + municipio);
    motor->NovoEncerramento(alvo.chave, alvo.protocolo, cUF, std::stoi(municipio)).CNPJCPF = alvo.emitente;
    return EnviarEvento(*motor, saida, erros);
}

int Cancelar(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    ConferirJustificativa(Aparar(args.Opcao("--justificativa")));
    auto motor = CriarMotor(args, true);
    Preparar(*motor, Alvo(*motor, args), TkmrTpEvento::teCancelamento, false).detEvento.xJust =
        Aparar(args.Opcao("--justificativa"));
    return EnviarEvento(*motor, saida, erros);
}

int IncluirCondutor(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    TDetEvento condutor = InclusaoDeCondutor(args.Opcao("--nome"), args.Opcao("--cpf"));
    Preparar(*motor, Alvo(*motor, args), TkmrTpEvento::teInclusaoCondutor, true, std::move(condutor));
    return EnviarEvento(*motor, saida, erros);
}

int IncluirDFe(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    TDetEvento documentos =
        InclusaoDeDFe(args.Opcao("--carregamento"), args.Opcao("--descarregamento"), args.Opcao("--nfe"));
    Preparar(*motor, Alvo(*motor, args), TkmrTpEvento::teInclusaoDFe, true, std::move(documentos));
    return EnviarEvento(*motor, saida, erros);
}

// Os pagamentos do arquivo, nas seções do manifesto ([infPag001], [Comp001001],
// [infPrazo001001]); um valor que não se converte para o envio.
TinfPagCollection PagamentosDoArquivo(const std::string& arquivo) {
    TMDFe lido;
    if (const auto alertas = LerIniMDFe(LerArquivoLimitado(arquivo), lido); !alertas.empty()) {
        std::string lista;
        for (const auto& alerta : alertas) lista += "\n" + alerta;
        throw ELumoMDFeException("Valores que não valem em " + arquivo + ":" + lista);
    }
    if (lido.rodo.infANTT.infPag.Count() == 0)
        throw ELumoMDFeException(arquivo + " não traz pagamento (seção [infPag001]).");
    return lido.rodo.infANTT.infPag;
}

int InteiroPositivo(const TArgumentos& args, const char* opcao) {
    const std::string texto = args.Opcao(opcao, "1");
    if (texto.empty() || texto.size() > 5 || !SaoDigitos(texto) || std::stoi(texto) == 0)
        throw ELumoMDFeException(std::string(opcao) + " espera um número de 1 a 99999: " + texto);
    return std::stoi(texto);
}

int Pagamento(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    auto pagamentos = PagamentosDoArquivo(args.Opcao("--pagamentos"));
    const int viagens = InteiroPositivo(args, "--viagens"), viagem = InteiroPositivo(args, "--viagem");
    TDetEvento pagamento;
    pagamento.infViagens = {viagens, viagem};
    pagamento.infPag = std::move(pagamentos);
    Preparar(*motor, Alvo(*motor, args), TkmrTpEvento::tePagamentoOperacao, true, std::move(pagamento));
    return EnviarEvento(*motor, saida, erros);
}

int AlterarPagamento(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    auto pagamentos = PagamentosDoArquivo(args.Opcao("--pagamentos"));
    if (pagamentos.Count() != 1)
        throw ELumoMDFeException("A alteração de pagamento leva um pagamento só (a seção [infPag001]).");
    TDetEvento alteracao;
    alteracao.infPag = std::move(pagamentos);
    Preparar(*motor, Alvo(*motor, args), TkmrTpEvento::teAlteracaoPagtoServMDFe, true, std::move(alteracao));
    return EnviarEvento(*motor, saida, erros);
}

int ConfirmarServico(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    Preparar(*motor, Alvo(*motor, args), TkmrTpEvento::teConfirmaServMDFe, true);
    return EnviarEvento(*motor, saida, erros);
}

// Um evento do formulário INI ([EVENTO001] com chMDFe, nProt, tpEvento e o detalhe). O
// emitente sai da chave; a data, o ambiente e a sequência, do motor e da autoridade.
int Evento(const TArgumentos& args, std::ostream& saida, std::ostream& erros) {
    auto motor = CriarMotor(args, true);
    const std::string texto = LerArquivoLimitado(args.Posicionais[0]);
    TEventoMDFe lido;
    if (!lido.LerFromIni(texto) || lido.Evento.Count() != 1)
        throw ELumoMDFeException("O arquivo deve trazer um evento, na seção [EVENTO001].");
    const std::string tipo = TIniTexto(texto).LerTexto("EVENTO001", "tpEvento");
    bool conhecido = false;
    CodigoParaTpEventoMDFe(conhecido, tipo);
    if (!conhecido)
        throw ELumoMDFeException("tpEvento \"" + tipo +
                                 "\" não é um evento do MDF-e (110111, 110112, 110114 a 110118).");
    const TInfEvento& pedido = lido.Evento.Items(0).InfEvento;
    const TAlvo alvo = AlvoDaChave(pedido.chMDFe, pedido.detEvento.nProt);
    const bool repetivel =
        pedido.tpEvento != TkmrTpEvento::teCancelamento && pedido.tpEvento != TkmrTpEvento::teEncerramento;
    TInfEvento& e = Preparar(*motor, alvo, pedido.tpEvento, repetivel, pedido.detEvento);
    if (pedido.tpEvento == TkmrTpEvento::teEncerramento && e.detEvento.dtEnc == TDataHora())
        e.detEvento.dtEnc = e.dhEvento.SomenteData();
    return EnviarEvento(*motor, saida, erros);
}

const std::string kConfig =
    "\nA configuração (--config) diz o certificado, a UF, o ambiente e onde gravar; a\n"
    "senha do certificado (ou o PIN do token) vem de MDFE_CERT_SENHA.";
const std::string kAlvo =
    "\nO manifesto é o arquivo processado (mdfeProc) ou a chave com --protocolo (os 15\n"
    "dígitos do protocolo de autorização).";

TVerbo VerboDeEvento(std::string nome, std::string uso, std::string descricao, std::set<std::string> opcoes,
                     std::set<std::string> obrigatorias,
                     std::function<int(const TArgumentos&, std::ostream&, std::ostream&)> executar) {
    for (const char* comum : {"--protocolo", "--config", "--numero-serie", "--modulo-pkcs11"}) opcoes.insert(comum);
    return {std::move(nome),
            std::move(uso),
            std::move(descricao) + kAlvo + kConfig,
            std::move(opcoes),
            {},
            std::move(obrigatorias),
            1,
            std::move(executar)};
}

}  // namespace

std::vector<TVerbo> VerbosEventos() {
    return {
        VerboDeEvento("encerrar", "encerrar ARQUIVO.xml|CHAVE --uf UF --municipio CODIGO [--protocolo N]",
                      "Encerra o manifesto autorizado na UF e no município (código IBGE) do fim da viagem\n"
                      "e grava o procEventoMDFe.",
                      {"--uf", "--municipio"}, {"--uf", "--municipio"}, Encerrar),
        VerboDeEvento("cancelar", "cancelar ARQUIVO.xml|CHAVE --justificativa TEXTO [--protocolo N]",
                      "Cancela o manifesto autorizado; a justificativa tem de 15 a 255 caracteres.",
                      {"--justificativa"}, {"--justificativa"}, Cancelar),
        VerboDeEvento("incluir-condutor", "incluir-condutor ARQUIVO.xml|CHAVE --nome NOME --cpf CPF [--protocolo N]",
                      "Inclui um condutor no manifesto em viagem (evento 110114).", {"--nome", "--cpf"},
                      {"--nome", "--cpf"}, IncluirCondutor),
        VerboDeEvento("incluir-dfe",
                      "incluir-dfe ARQUIVO.xml|CHAVE --carregamento CODIGO --descarregamento CODIGO\n"
                      "              --nfe CHAVE[,CHAVE...] [--protocolo N]",
                      "Inclui NF-e no manifesto em viagem (evento 110115), todas no mesmo município de\n"
                      "descarregamento; os municípios são códigos do IBGE.",
                      {"--carregamento", "--descarregamento", "--nfe"},
                      {"--carregamento", "--descarregamento", "--nfe"}, IncluirDFe),
        VerboDeEvento("pagamento",
                      "pagamento ARQUIVO.xml|CHAVE --pagamentos PAGAMENTOS.ini [--viagens N] [--viagem N]\n"
                      "              [--protocolo N]",
                      "Declara o pagamento da operação de transporte (evento 110116). Os pagamentos vêm\n"
                      "das seções do manifesto em INI ([infPag001], [Comp001001], [infPrazo001001]);\n"
                      "--viagens e --viagem dizem quantas viagens o pagamento cobre e qual é esta (1).",
                      {"--pagamentos", "--viagens", "--viagem"}, {"--pagamentos"}, Pagamento),
        VerboDeEvento("alterar-pagamento",
                      "alterar-pagamento ARQUIVO.xml|CHAVE --pagamentos PAGAMENTO.ini [--protocolo N]",
                      "Altera o pagamento do serviço de transporte (evento 110118): um pagamento, na\n"
                      "seção [infPag001] e as suas [Comp001001] e [infPrazo001001].",
                      {"--pagamentos"}, {"--pagamentos"}, AlterarPagamento),
        VerboDeEvento("confirmar-servico", "confirmar-servico ARQUIVO.xml|CHAVE [--protocolo N]",
                      "Confirma o serviço de transporte (evento 110117).", {}, {}, ConfirmarServico),
        {"evento",
         "evento EVENTO.ini [--config MOTOR.ini]",
         "Envia o evento da seção [EVENTO001] do formulário INI (chMDFe, nProt, tpEvento e o\n"
         "detalhe: pagamento da operação, alteração de pagamento e os demais). O emitente sai da\n"
         "chave; a data, o ambiente e a sequência vêm do motor e da autoridade (nSeqEvento do\n"
         "arquivo não vale)." +
             kConfig,
         {"--config", "--numero-serie", "--modulo-pkcs11"},
         {},
         {},
         1,
         Evento},
    };
}

}  // namespace lumo::cli
