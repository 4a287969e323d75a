/*
 * Runs the operator's service actions: an action asks through FDialogos for a number, key, address
 * or file, loads the chosen XML into the engine, calls it and copies the outcome to the response
 * areas of FFluxos. Engine work goes through Rodar, which hands it to FFluxos.Ocupar. The manifest
 * and event lists belong to the shared engine, so the loading helpers clear them before reading a
 * file. Engine log lines, messages and state changes come back through hooks that live as long as
 * the TConsole. FNaoEncerrados keeps the last list of open manifests, from which
 * EncerrarNaoEncerrado takes protocols and removes entries.
 */
#include "app/logica/Console.h"

#include <filesystem>

#include "app/logica/Numeros.h"
#include "app/logica/Percurso.h"
#include "core/Arquivo.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "document/EventoMDFe.h"
#include "document/UF.h"
#include "engine/Manifestos.h"
#include "store/Colunas.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

namespace fs = std::filesystem;

// An empty date gives an empty string, so a status line such as "dhRetorno: " ends after its
// label. Otherwise fields are zero-padded with the day first: 5 March 2024, 7:08:09 becomes
// 05/03/2024 07:08:09.
QString DataHora(const TDataHora& d) {
    if (d.Vazia()) return {};
    const auto p = d.Decodificar();
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", p.dia, p.mes, p.ano, p.hora, p.minuto, p.segundo);
}

}  // namespace

TAvisoDeStatus AvisoDeStatus(TStatusLumoMDFe status) {
    using enum TStatusLumoMDFe;
    switch (status) {
        case stMDFeIdle:
            return {true, std::nullopt};
        case stMDFeStatusServico:
            return {false, QString("Verificando Status do servico...")};
        case stMDFeRecepcao:
            return {false, QString("Enviando dados do MDFe...")};
        case stMDFeRetRecepcao:
            return {false, QString("Recebendo dados do MDFe...")};
        case stMDFeConsulta:
            return {false, QString("Consultando MDFe...")};
        case stMDFeRecibo:
            return {false, QString("Consultando Recibo de Lote...")};
        case stMDFeEvento:
            return {false, QString("Enviando Evento de MDFe...")};
        // These states reach the default result, with neither Esconder nor Texto set, so the
        // window stays as it was.
        case stMDFeEmail:
        case stMDFeDistDFeInt:
        case stMDFeEnvioWebService:
            break;
    }
    return {};
}

// The hooks capture this and replace whatever the engine had before, so one engine can serve one
// console at a time. A second console would take over the first one's hooks, and destroying either
// would clear them.
TConsole::TConsole(TFluxos& fluxos, banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes,
                   IDialogos& dialogos)
    : FFluxos(fluxos), FDM(dm), FComponentes(componentes), FAjustes(ajustes), FDialogos(dialogos) {
    auto& motor = componentes.LumoMDFe();
    motor.OnGerarLog = [this](const std::string& linha, bool&) { FFluxos.Log(Q(linha)); };
    motor.OnExibirMensagem = [this](const std::string& mensagem) { FDialogos.Mensagem(Q(mensagem)); };
    motor.OnStatusChange = [this](TLumoMDFe& m) {
        // Tested at each state change rather than at construction, so AoMudarStatus may be
        // assigned later or left empty.
        if (AoMudarStatus) AoMudarStatus(AvisoDeStatus(m.Status()));
    };
}

// Os ganchos apontam para este objeto: saem com ele.
TConsole::~TConsole() {
    // The engine is reached through FComponentes here, so the components must outlive the console.
    auto& motor = FComponentes.LumoMDFe();
    motor.OnGerarLog = nullptr;
    motor.OnExibirMensagem = nullptr;
    motor.OnStatusChange = nullptr;
}

// Callers pass lambdas that capture locals by reference, and some read engine state right
// afterwards. They rely on Ocupar finishing the action before it returns.
template <class Acao>
void TConsole::Rodar(Acao acao) {
    FFluxos.Ocupar(acao);
}

void TConsole::Resposta(const TRespostaDaAutoridade& resposta, bool completa) {
    // Both texts are stored before MostrarXmlResposta is called, so it finds the new response in
    // place.
    FFluxos.Respostas.MemoResp = Q(resposta.Xml);
    FFluxos.Respostas.memoRespWS = Q(completa ? resposta.Envelope : resposta.Xml);
    FFluxos.MostrarXmlResposta();
}

void TConsole::Dados(const QStringList& linhas) {
    FFluxos.Respostas.Aba = 5;
    // Lines are appended, so results of earlier operations stay above the new ones.
    FFluxos.Respostas.MemoDados << linhas;
    if (FFluxos.AoMudar) FFluxos.AoMudar();
}

// The suffix changes only the letter case of the default extension and the first filter, which
// matters where file names are case-sensitive. The other filters still let the user pick another
// file, so the name guarantees nothing about the content.
std::optional<std::string> TConsole::EscolherMDFe(TSufixo sufixo) {
    const QString s = sufixo == TSufixo::Maiusculo ? "MDFe" : "mdfe";
    const auto arquivo = FDialogos.AbrirArquivo(
        {"Selecione o MDFe", "*-" + s + ".xml",
         "Arquivos MDFe (*-" + s + ".xml)|*-" + s + ".xml|Arquivos XML (*.xml)|*.xml|Todos os Arquivos (*.*)|*.*",
         Q(FComponentes.LumoMDFe().Configuracoes().Arquivos().PathSalvar())});
    if (!arquivo) return std::nullopt;
    return S(*arquivo);
}

std::optional<std::string> TConsole::EscolherEvento() {
    const auto arquivo = FDialogos.AbrirArquivo(
        {"Selecione o Evento", "*-procEventoMDFe.xml",
         "Arquivos Evento (*-procEventoMDFe.xml)|*-procEventoMDFe.xml|Arquivos XML (*.xml)|*.xml|Todos os Arquivos "
         "(*.*)|*.*",
         Q(FComponentes.LumoMDFe().Configuracoes().Arquivos().PathSalvar())});
    if (!arquivo) return std::nullopt;
    return S(*arquivo);
}

bool TConsole::CarregarMDFe(TSufixo sufixo) {
    const auto arquivo = EscolherMDFe(sufixo);
    if (!arquivo) return false;
    auto& manifestos = FComponentes.LumoMDFe().Manifestos();
    // Clearing happens after the choice, so cancelling leaves the loaded manifests untouched. It
    // must come before the load, because callers use Items(0) as the chosen file.
    manifestos.Clear();
    manifestos.LoadFromFile(*arquivo);
    return true;
}

// Cancelling the manifest is accepted and the event is still requested, with no manifest loaded.
// Cancelling the event ends the operation: the manifest list has already been replaced by then,
// but the engine's previous events remain.
std::optional<std::string> TConsole::CarregarEvento() {
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    if (const auto mdfe = EscolherMDFe(TSufixo::Minusculo)) motor.Manifestos().LoadFromFile(*mdfe);
    const auto evento = EscolherEvento();
    if (!evento) return std::nullopt;
    motor.EventoMDFe().Evento.Clear();
    motor.EventoMDFe().LerXML(*evento);
    return evento;
}

void TConsole::StatusServico() {
    Rodar([this] {
        const TResultadoStatus s = FComponentes.LumoMDFe().StatusServico();
        const TRespostaDaAutoridade& r = s.Resposta;
        Resposta(r);
        // Called after Resposta so that tab 5 is the last one selected.
        Dados({"", "Status Serviço", "tpAmb: " + QString(r.tpAmb == TkmrTipoAmbiente::taProducao ? "1" : "2"),
               "verAplic: " + Q(r.verAplic), "cStat: " + QString::number(r.cStat), "xMotivo: " + Q(r.xMotivo),
               "cUF: " + QString::number(r.cUF), "dhRecbto: " + DataHora(s.dhRecbto),
               "tMed: " + QString::number(s.tMed), "dhRetorno: " + DataHora(s.dhRetorno), "xObs: " + Q(s.xObs)});
    });
    // O serviço voltou: o que ficou em contingência vai agora.
    if (FComponentes.LumoMDFe().UltimaResposta().cStat == 107) FFluxos.TransmitirPendentes(false);
}

void TConsole::GerarMDFe() {
    const auto numero = FDialogos.PerguntarTexto("WebServices Enviar", "Numero do Manifesto");
    if (!numero) return;
    Rodar([&] {
        auto& motor = FComponentes.LumoMDFe();
        motor.Manifestos().Clear();
        PreencherMDFe(S(*numero),
                      {FDM, motor, FAjustes, FDialogos, FFluxos.Pasta(), PercursoGravado(FDM), FFluxos.TipoRodado()});
        motor.Manifestos().GravarXML();
        // Items(0) is the manifest just filled in, since the list was cleared first. Its file name
        // is read after GravarXML, and the text displayed below comes from that file on disk.
        const std::string arquivo = motor.Manifestos().Items(0).NomeArq();
        const QString linha = "Arquivo gerado em: " + Q(arquivo);
        FDialogos.Mensagem(linha);
        FFluxos.Respostas.MemoDados << linha;
        FFluxos.Respostas.MemoResp = Q(LerArquivoLimitado(arquivo));
        FFluxos.MostrarXmlResposta();
        // Set after MostrarXmlResposta so that 1 is the value that remains.
        FFluxos.Respostas.Aba = 1;
    });
}

void TConsole::ValidarXML() {
    Rodar([this] {
        if (!CarregarMDFe(TSufixo::Maiusculo)) return;
        // Failure has to arrive as an exception, because the success message follows whenever
        // Validar returns.
        FComponentes.LumoMDFe().Manifestos().Validar();
        FDialogos.Mensagem("Manifesto Eletrônico de Documentos Fiscais Valido");
    });
}

void TConsole::ConsultarRecibo() {
    const auto recibo = FDialogos.PerguntarTexto("Consultar Recibo Lote", "Número do Recibo");
    // Only cancelling stops here; a blank answer that was confirmed goes on to the engine as an
    // empty string.
    if (!recibo) return;
    Rodar([&] { Resposta(FComponentes.LumoMDFe().ConsultarRecibo(S(recibo->trimmed())).Resposta); });
}

void TConsole::ConsultarXML() {
    Rodar([this] {
        if (!CarregarMDFe(TSufixo::Maiusculo)) return;
        // Without an argument the query works on the manifest just loaded, whereas ConsultarChave
        // passes a typed key and needs no file.
        const TResultadoConsulta consulta = FComponentes.LumoMDFe().Consultar();
        FDialogos.Mensagem(Q(consulta.Situacao.nProt));
        Resposta(consulta.Resposta);
    });
}

void TConsole::ConsultarChave() {
    const auto chave = FDialogos.PerguntarTexto("WebServices Consultar", "Chave do MDF-e:");
    if (!chave) return;
    Rodar([&] { Resposta(FComponentes.LumoMDFe().Consultar(S(chave->trimmed())).Resposta, true); });
}

void TConsole::ImprimirDAMDFe() {
    Rodar([this] {
        if (CarregarMDFe(TSufixo::Maiusculo)) FComponentes.LumoMDFe().Manifestos().Imprimir();
    });
}

void TConsole::GerarPDF() {
    Rodar([this] {
        if (CarregarMDFe(TSufixo::Maiusculo)) FComponentes.LumoMDFe().Manifestos().ImprimirPDF();
    });
}

void TConsole::EnviarMDFeEmail() {
    const auto destino = FDialogos.PerguntarTexto("Enviar Email", "Email de destino");
    if (!destino) return;
    Rodar([&] {
        if (!CarregarMDFe(TSufixo::Minusculo)) return;
        const TAjustesEmail email = FAjustes.Email();
        // The sender is set on the shared mail component before sending, and stays set afterwards.
        FComponentes.LumoMail().From = email.Usuario;
        FComponentes.LumoMDFe().Manifestos().Items(0).EnviarEmail(S(destino->trimmed()), email.Assunto, email.Mensagem,
                                                                  true);
    });
}

void TConsole::ImprimirEvento() {
    Rodar([this] {
        // The returned path serves only as a sign that an event was chosen; printing uses the
        // event already loaded in the engine.
        if (CarregarEvento()) FComponentes.LumoMDFe().ImprimirEvento();
    });
}

void TConsole::GerarPDFEvento() {
    Rodar([this] {
        if (CarregarEvento()) FComponentes.LumoMDFe().ImprimirEventoPDF();
    });
}

// O evento vai mesmo, anexado, ao destino digitado.
void TConsole::EnviarEventoEmail() {
    const auto destino = FDialogos.PerguntarTexto("Enviar Email", "Email de destino");
    if (!destino) return;
    Rodar([&] {
        const auto evento = CarregarEvento();
        if (!evento) return;
        const TAjustesEmail email = FAjustes.Email();
        FComponentes.LumoMail().From = email.Usuario;
        FComponentes.LumoMDFe().EnviarEmailEvento(S(destino->trimmed()), email.Assunto, email.Mensagem, {}, {*evento},
                                                  {});
    });
}

void TConsole::ConsultarNaoEncerrados() {
    const auto cnpj = FDialogos.PerguntarTexto("WebServices Consultar não encerrados", "Informe o CNPJ:");
    if (!cnpj) return;
    Rodar([&] {
        auto& motor = FComponentes.LumoMDFe();
        // Emptied before the query, so a failure leaves no manifests from a previously queried
        // CNPJ.
        FNaoEncerrados.clear();
        try {
            FNaoEncerrados = motor.ConsultarMDFeNaoEnc(S(cnpj->trimmed())).Manifestos;
        } catch (const ELumoDFeException&) {
            // A rejected query still has a response worth showing, so it is displayed before the
            // exception continues to Ocupar.
            Resposta(motor.UltimaResposta(), true);
            throw;
        }
        Resposta(motor.UltimaResposta(), true);
    });
}

void TConsole::EncerrarNaoEncerrado(const std::string& chave) {
    auto& tb = FDM.TbMDFE;
    for (int linha = 0; tb.Active() && linha < tb.RecordCount(); ++linha) {
        // The key is searched for inside the stored text, so it must not be empty: an empty string
        // is found in every row and would select the first.
        if (tb.CampoDaLinha(linha, coluna::NotaCompleta).AsString().find(chave) == std::string::npos) continue;
        // CampoDaLinha counts rows from 0 and SetRecNo from 1, so row 0 becomes record 1.
        // Encerramento takes no argument, so the cursor has to be positioned first.
        tb.SetRecNo(linha + 1);
        FFluxos.Encerramento();
        std::erase_if(FNaoEncerrados, [&](const TManifestoNaoEncerrado& n) { return n.Chave == chave; });
        return;
    }
    // Sem o manifesto guardado: o encerramento só com a chave, o protocolo e o lugar.
    const auto uf = FDialogos.PerguntarTexto("Encerramento", "UF do encerramento (sigla):");
    if (!uf) return;
    const auto municipio = FDialogos.PerguntarTexto("Encerramento", "Código IBGE do município do encerramento:");
    if (!municipio) return;
    // The iterator is used inside the action below, so FNaoEncerrados must not change until that
    // has run. A key absent from the list is accepted and sends an empty protocol.
    const auto achado = std::find_if(FNaoEncerrados.begin(), FNaoEncerrados.end(),
                                     [&](const TManifestoNaoEncerrado& n) { return n.Chave == chave; });
    // Trimmed and uppercased first, so " sp " is looked up as "SP". A result of 0 means an unknown
    // state, and both this check and the municipality conversion come before the engine's
    // manifests are cleared.
    const int cUF = UFParaCUF(S(uf->trimmed().toUpper()));
    if (cUF == 0) throw ELumoDFeException("UF inválida: " + S(*uf));
    const int cMun = static_cast<int>(InteiroOuErro(*municipio));
    Rodar([&] {
        auto& motor = FComponentes.LumoMDFe();
        motor.Manifestos().Clear();
        // The issuer's CNPJ is filled in on the returned event before EnviarEvento sends it.
        motor.NovoEncerramento(chave, achado == FNaoEncerrados.end() ? std::string() : achado->nProt, cUF, cMun)
            .CNPJCPF = FFluxos.CNPJDoEmitente();
        Resposta(motor.EnviarEvento(1).Resposta);
    });
    std::erase_if(FNaoEncerrados, [&](const TManifestoNaoEncerrado& n) { return n.Chave == chave; });
}

}  // namespace lumo::app
