/*
 * Runs the manifest through issuing, closing and cancelling, keeping the engine, the TbMDFE row
 * and the XML file on disk in step. Each flow loads or fills manifest 0 in the engine, talks to
 * the authority, and changes Status once the call has succeeded. FOcupado, held through TOcupacao,
 * keeps a second flow from starting over the shared engine. Replies are collected in Respostas,
 * and Avisar tells the listener that something changed. Errors mostly travel as exceptions, so the
 * order of the steps decides what has been stored when one stops the flow.
 */
#include "app/logica/Fluxos.h"

#include "engine/RegrasDaAutoridade.h"

#include <filesystem>

#include "app/logica/EditorMDFe.h"
#include "app/logica/EventosDoManifesto.h"
#include "app/logica/Numeros.h"
#include "app/logica/Percurso.h"
#include "core/Arquivo.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "core/Texto.h"
#include "document/EventoMDFe.h"
#include "engine/Manifestos.h"
#include "engine/RegrasDaAutoridade.h"
#include "store/Colunas.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

namespace fs = std::filesystem;

// The Id is the four letters MDFe followed by the 44-digit key, so a 48-character Id yields its
// last 44. An Id of four characters or fewer has no key and gives an empty string.
std::string ChaveDoManifesto(const TMDFe& mdfe) {
    return mdfe.infMDFe.Id.size() > 4 ? mdfe.infMDFe.Id.substr(4, 44) : std::string();
}

const char* const kFiltroMDFe =
    "Arquivos MDFe (*-MDFe.xml)|*-MDFe.xml|Arquivos XML (*.xml)|*.xml|Todos os Arquivos (*.*)|*.*";

}  // namespace

// Enquanto existe, o fluxo está ocupado; no fim (também por erro) libera e avisa.
class TFluxos::TOcupacao {
  public:
    // The flag is set before Avisar, so a listener that reads it already sees the flow as busy.
    explicit TOcupacao(TFluxos& f) : F(f) {
        F.FOcupado = true;
        F.Avisar();
    }
    // Destructors are noexcept by default, so an exception leaving AoMudar here would end the
    // program.
    ~TOcupacao() {
        F.FOcupado = false;
        F.Avisar();
    }
    // A copy would clear the flag when destroyed, while the original flow was still running.
    TOcupacao(const TOcupacao&) = delete;
    TOcupacao& operator=(const TOcupacao&) = delete;

  private:
    TFluxos& F;
};

TFluxos::TFluxos(banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes, IDialogos& dialogos,
                 std::string pasta)
    : FDM(dm), FComponentes(componentes), FAjustes(ajustes), FDialogos(dialogos), FPasta(std::move(pasta)) {}

void TFluxos::Avisar() {
    if (AoMudar) AoMudar();
}

// A call made while busy is dropped without a message, not queued. For the same reason acao must
// not call methods that test FOcupado, such as Encerramento, because they would return at once.
void TFluxos::Ocupar(const std::function<void()>& acao) {
    if (FOcupado) return;
    TOcupacao ocupado(*this);
    acao();
}

void TFluxos::Log(const QString& linha) {
    Respostas.memoLog << linha;
    Avisar();
}

// Writes whatever MemoResp holds to temp.xml, so callers must fill MemoResp first. The file is
// overwritten each time and holds just the latest reply.
void TFluxos::MostrarXmlResposta() {
    Respostas.XmlResposta = (fs::path(FPasta) / "temp.xml").string();
    GravarArquivoAtomico(Respostas.XmlResposta, S(Respostas.MemoResp));
    Avisar();
}

// ---- Emitir --------------------------------------------------------------------------

void TFluxos::Emitir(int indiceRodado, const TPercurso& percurso) {
    // Kept in a member because PreencherMDFe receives it later, through CriarEEnviar, which has no
    // parameter for it.
    FTipoRodado = QString::number(indiceRodado);
    const std::string status = FDM.TbMDFE.FieldByName(coluna::Status).AsString();
    // O emitido em contingência já tem número e chave: emitir de novo é transmiti-lo.
    if (status == kEmContingencia) {
        TransmitirPendentes();
        return;
    }
    // Past the contingency case, any status means the manifest was already issued, closed or
    // cancelled.
    if (!status.empty()) {
        FDialogos.Erro(kMensagemGuarda);
        return;
    }
    CriarEEnviar(percurso);
}

// For callers without a route at hand: uses the one stored with the manifest, and the FTipoRodado
// left by the last Emitir.
void TFluxos::CriarEEnviar() {
    CriarEEnviar(PercursoGravado(FDM));
}

// Settles number and lot with the user, then fills, checks, sends, records and prints. With 120 as
// the last number, 121 is suggested and passes without a warning, while a typed 118 asks for
// confirmation. Text that is not a number becomes -1 and skips that question.
void TFluxos::CriarEEnviar(const TPercurso& percurso) {
    if (FOcupado) return;
    const long long ultimo = FDM.UltimoNumero();
    QString numero = QString::number(ultimo + 1);
    if (FDialogos.Confirmar("Deseja alterar o número DA MDF-E? (" + numero + ")", true)) {
        const auto digitado = FDialogos.PerguntarTexto("WebServices Enviar", "Numero do Manifesto", numero);
        if (!digitado) return;
        numero = *digitado;
    }
    // Um número que o contador já passou provavelmente já foi emitido: a autoridade recusaria
    // a chave repetida, ou o escritório teria dois manifestos com o mesmo número.
    if (const long long n = InteiroOu(numero, -1);
        n >= 1 && n <= ultimo &&
        !FDialogos.Confirmar("O número " + numero + " já foi usado (o último emitido é " + QString::number(ultimo) +
                                 "). Emitir mesmo assim?",
                             true))
        return;
    QString lote = "1";
    if (FDialogos.Confirmar("Deseja alterar o número do lote?", true)) {
        const auto digitado = FDialogos.PerguntarTexto("WebServices Enviar", "Numero do Lote", lote);
        if (!digitado) return;
        lote = *digitado;
    }
    // Taken after the last question about number and lot, so giving up on one of them never marks
    // the flow busy. It lasts to the end of the method, pending transmissions included.
    TOcupacao ocupado(*this);
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    const std::string arquivo =
        PreencherMDFe(S(numero), {FDM, motor, FAjustes, FDialogos, FPasta, percurso, FTipoRodado});
    // Throws when a rule is violated, so the send below is not reached.
    ConferirAntesDeEmitir(motor);
    const long long numeroDoLote = InteiroOuErro(lote);
    TResultadoEnvio r;
    try {
        r = EnviarComRecuperacao(std::to_string(numeroDoLote), FAjustes.ModoEnvio());
    } catch (const ELumoDFeException& erro) {
        // When contingency is not taken up, the original error goes on to the caller. When it is,
        // the method ends here, since there is no authorization to record.
        if (!OferecerContingencia(erro, S(numero), arquivo)) throw;
        return;
    }
    // Must come before MostrarXmlResposta, which saves MemoResp to disk.
    Respostas.MemoResp = Respostas.memoRespWS = Q(r.Resposta.Xml);
    MostrarXmlResposta();
    // Throws unless the manifest was authorized, so the success message and the printing below are
    // reached with the emission already stored.
    Registrar(S(numero), arquivo, r);
    const auto& item = motor.Manifestos().Items(0);
    FDialogos.Informacao("MDF-e " + numero + " autorizado: " + QString::number(r.Resposta.cStat) + " - " +
                         Q(r.Resposta.xMotivo) + "\nChave: " + Q(item.NumID()) +
                         "\nProtocolo: " + Q(item.MDFe().procMDFe.nProt));
    Imprimir("O MDF-e foi autorizado e registrado, mas o DAMDFE não foi impresso: ");
    // Done after the last use of item, which refers to a manifest inside this list.
    motor.Manifestos().Clear();
    // A autoridade respondeu: é a hora de levar a ela o que ficou em contingência.
    TransmitirOsPendentes(false);
}

// O que a autoridade recusaria hoje para a emissão aqui, com o código, o texto dela e o que
// preencher, antes de assinar e gastar o número.
void TFluxos::ConferirAntesDeEmitir(TLumoMDFe& motor) {
    // All violations are gathered into one message, so the user can correct them in a single pass.
    const auto violacoes =
        ConferirRegrasDaAutoridade(motor.Manifestos().Items(0).MDFe(), {&motor.Configuracoes(), motor.Agora()});
    if (violacoes.empty()) return;
    std::string texto = "A autoridade recusaria este manifesto. Corrija e emita de novo:";
    for (const auto& v : violacoes)
        texto += "\n\n" + std::to_string(v.cStat) + " - " + v.xMotivo + "\nPreencha: " + v.campo;
    // Emptied before throwing, so the refused manifest does not stay loaded in the engine.
    motor.Manifestos().Clear();
    throw ELumoDFeException(texto);
}

// O envio pedido; o lote recusado com 996 (serviço desativado) vai pelo síncrono; e uma
// resposta perdida não perde a autorização: a situação pela chave diz se a autoridade
// autorizou, e então o protocolo é anexado como se tivesse vindo na resposta.
TResultadoEnvio TFluxos::EnviarComRecuperacao(const std::string& lote, bool sincrono) {
    auto& motor = FComponentes.LumoMDFe();
    try {
        TResultadoEnvio enviado = EnviarOuPeloSincrono(lote, sincrono);
        // Kept on success and on failure alike, so FRespostaDoEnvio describes the send even after
        // later calls to the engine.
        FRespostaDoEnvio = enviado.Resposta;
        return enviado;
    } catch (const ELumoDFeException& erro) {
        // Copied before Consultar, which makes a call of its own and would replace the engine's
        // last reply.
        FRespostaDoEnvio = motor.UltimaResposta();
        TResultadoConsulta situacao;
        try {
            situacao = motor.Consultar();
        } catch (const std::exception&) {
            // Names the outer error on purpose: a bare throw here would pass on the failed query
            // instead of the failed send.
            throw erro;
        }
        // The query may succeed and still show no authorization; then the send really failed and
        // its error stands.
        if (!motor.Manifestos().Items(0).Confirmado()) throw erro;
        Log("Sem a resposta do envio (" + Q(erro.what()) +
            "); a consulta da situação achou o MDF-e autorizado, protocolo " + Q(situacao.Protocolo.nProt) + ".");
        // Built from the query but shaped like a normal send, so CriarEEnviar records it the same
        // way. The message field stays empty.
        return {situacao.Resposta, "", situacao.Protocolo};
    }
}

TResultadoEnvio TFluxos::EnviarOuPeloSincrono(const std::string& lote, bool sincrono) {
    auto& motor = FComponentes.LumoMDFe();
    try {
        return motor.Enviar(lote, false, sincrono);
    } catch (const ELumoDFeException&) {
        const TRespostaDaAutoridade& recusa = motor.UltimaResposta();
        // Just an asynchronous lot refused with 996 gets a second try. Any other refusal, or an
        // attempt that was already synchronous, goes to EnviarComRecuperacao, as does a failure of
        // the retry itself.
        if (sincrono || recusa.cStat != 996) throw;
        Log("Lote recusado com 996 (" + Q(recusa.xMotivo) + "): enviando pelo serviço síncrono.");
        return motor.Enviar(lote, false, true);
    }
}

void TFluxos::Registrar(const std::string& numero, const std::string& arquivo, const TResultadoEnvio& r) {
    // Só uma autorização emite: qualquer outra resposta é recusa, e o manifesto segue editável.
    auto& manifestos = FComponentes.LumoMDFe().Manifestos();
    // A reply can arrive without an exception and still be a refusal. Throwing here leaves the row
    // without a status, so it can be corrected and issued again.
    if (!manifestos.Items(0).Confirmado())
        throw ELumoDFeException("MDF-e não autorizado: " + std::to_string(r.Resposta.cStat) + " - " +
                                r.Resposta.xMotivo);
    // O arquivo guarda o processado (com o protocolo), seja qual for o caminho da resposta.
    manifestos.GravarXML(arquivo);
    // The file must be written first, because the database receives the content read back from it
    // along with its path.
    FDM.RegistrarEmissao(numero, kEmTransito, arquivo, LerArquivoLimitado(arquivo));
    AnotarResultado(r);
}

void TFluxos::AnotarResultado(const TResultadoEnvio& r) {
    const TRespostaDaAutoridade& a = r.Resposta;
    Respostas.Aba = 5;
    // Lines are appended, so results of earlier sends stay in the list; the empty first line
    // separates them. The environment is shown with the authority's codes, 1 for production and 2
    // for testing.
    Respostas.MemoDados << ""
                        << "Envio MDFe"
                        << "tpAmb: " + QString(a.tpAmb == TkmrTipoAmbiente::taProducao ? "1" : "2")
                        << "verAplic: " + Q(a.verAplic) << "cStat: " + QString::number(a.cStat)
                        << "cUF: " + QString::number(a.cUF) << "xMotivo: " + Q(a.xMotivo) << "xMsg: " + Q(r.xMsg)
                        << "Recibo: " + Q(a.Recibo) << "Protocolo: " + Q(r.Protocolo.nProt);
    Avisar();
}

// Depois do registro: uma impressora que falta não desfaz a emissão já guardada.
void TFluxos::Imprimir(const QString& seFalhar) {
    auto& motor = FComponentes.LumoMDFe();
    // With no DAMDFE component or no manifest loaded there is nothing to print, and that is not
    // reported as an error.
    if (!motor.DAMDFE() || motor.Manifestos().Count() == 0) return;
    try {
        motor.Manifestos().Items(0).Imprimir();
    } catch (const std::exception& e) {
        FDialogos.Erro(seFalhar + Q(e.what()));
    }
}

// ---- Encerrar, cancelar, protocolo ----------------------------------------------------

void TFluxos::Encerrar() {
    // Prepares the file and then hands over to Encerramento. The attempts to refresh the protocol
    // may fail without stopping the closing, which works from the file on disk.
    if (FOcupado) return;
    ExigirAutorizado("encerrado");
    auto& tb = FDM.TbMDFE;
    const std::string local = tb.FieldByName(coluna::LocalXML).AsString();
    if (local.empty() || !fs::exists(local)) FDM.RestaurarXmlLocal();
    auto& motor = FComponentes.LumoMDFe();
    try {
        // Released at the end of this block on purpose: AdicionarProtocolo and Encerramento return
        // at once while FOcupado is set, and nothing would be closed.
        TOcupacao ocupado(*this);
        motor.Manifestos().Clear();
        motor.Manifestos().LoadFromFile(tb.FieldByName(coluna::LocalXML).AsString());
        motor.Consultar();
    } catch (const std::exception&) {
        // a consulta é uma tentativa: o protocolo pode já estar no arquivo
    }
    try {
        AdicionarProtocolo();
    } catch (const std::exception&) {
        // idem
    }
    Respostas.MemoResp = Respostas.memoRespWS = Q(motor.UltimaResposta().Xml);
    Encerramento();
}

// Queries the manifest's situation and writes it back over the same file, so that a protocol
// obtained by the query is kept on disk.
void TFluxos::AdicionarProtocolo() {
    if (FOcupado) return;
    TOcupacao ocupado(*this);
    auto& motor = FComponentes.LumoMDFe();
    const std::string local = FDM.TbMDFE.FieldByName(coluna::LocalXML).AsString();
    try {
        motor.Manifestos().Clear();
        motor.Manifestos().LoadFromFile(local);
        motor.Consultar();
    } catch (const std::exception&) {
        // sem a consulta, grava o que foi carregado
    }
    Respostas.MemoResp = Q(motor.UltimaResposta().Xml);
    Respostas.memoRespWS = Q(motor.UltimaResposta().Envelope);
    // The catch above also hides a failed load. Without this test the write below would run with
    // no manifest.
    if (motor.Manifestos().Count() == 0) throw ELumoDFeException("Nenhum MDF-e carregado de " + local);
    motor.Manifestos().GravarXML(local);
    Log("Arquivo gravado em: " + Q(local));
}

// Tries the stored path, then the XML kept in NotaCompleta if the caller allows it, and last the
// file dialog. The stored path is returned without checking that the file exists, and a dismissed
// dialog gives an empty string, so callers must cope with both.
std::string TFluxos::EscolherArquivo(bool comNotaCompleta) {
    auto& tb = FDM.TbMDFE;
    if (const std::string local = tb.FieldByName(coluna::LocalXML).AsString(); !local.empty()) return local;
    if (comNotaCompleta && !tb.FieldByName(coluna::NotaCompleta).AsString().empty()) return FDM.RestaurarXmlLocal();
    const auto escolhido = FDialogos.AbrirArquivo({"Selecione o MDFe", "*-MDFe.xml", kFiltroMDFe,
                                                   Q(FComponentes.LumoMDFe().Configuracoes().Arquivos().PathSalvar())});
    return S(escolhido.value_or(QString()));
}

std::string TFluxos::CNPJDoEmitente() const {
    return LimparMascara(FAjustes.Emitente().CNPJ);
}

// Needs the manifest loaded at index 0, since key and protocol come from it. Returns a reference
// into the engine, so that the caller can complete the detail before EnviarEvento.
TInfEvento& TFluxos::NovoEvento(TkmrTpEvento tipo) {
    auto& motor = FComponentes.LumoMDFe();
    const TMDFe& mdfe = motor.Manifestos().Items(0).MDFe();
    TInfEvento& e = motor.NovoEvento(tipo, ChaveDoManifesto(mdfe), mdfe.procMDFe.nProt);
    e.CNPJCPF = CNPJDoEmitente();
    return e;
}

// Takes the event's description from index 0 of the engine, so it must run while the event just
// sent is still there. TEventosDoManifesto calls it as well.
void TFluxos::RespostaDoEvento(const TResultadoEvento& resultado) {
    Respostas.MemoResp = Respostas.memoRespWS = Q(resultado.Resposta.Xml);
    MostrarXmlResposta();
    const TProtocolo& registro = resultado.Registro;
    FDialogos.Informacao(Q(FComponentes.LumoMDFe().EventoMDFe().Evento.Items(0).InfEvento.DescEvento()) + ": " +
                         QString::number(registro.cStat) + " - " + Q(registro.xMotivo) +
                         "\nProtocolo: " + Q(registro.nProt) + "\nArquivo: " + Q(resultado.Arquivo));
}

void TFluxos::Encerramento() {
    if (FOcupado) return;
    ExigirAutorizado("encerrado");
    auto& tb = FDM.TbMDFE;
    std::string arquivo = EscolherArquivo(true);
    // Also true for the empty path of a dismissed dialog. The file is then rebuilt from
    // NotaCompleta, if the user agrees.
    if (!fs::exists(arquivo)) {
        if (!FDialogos.Confirmar("Deseja gerar um novo caminho de arquivo?", true)) return;
        const std::string numero = tb.FieldByName(coluna::NumMDFE).AsString();
        // O número vira nome de arquivo: só dígitos, para não apontar para outra pasta.
        if (numero.empty() || !SaoDigitos(numero))
            throw ELumoDFeException("Número do MDF-e inválido para gerar o arquivo: " + numero);
        // Number 12 becomes 12-mdfe.xml in the working folder.
        arquivo = (fs::path(FPasta) / (numero + "-mdfe.xml")).string();
        GravarArquivoAtomico(arquivo, tb.FieldByName(coluna::NotaCompleta).AsString());
        // The new path is stored so that later flows find the file without asking again.
        tb.Edit();
        tb.FieldByName(coluna::LocalXML).SetAsString(arquivo);
        tb.Post();
    }
    TOcupacao ocupado(*this);
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    motor.Manifestos().LoadFromFile(arquivo);
    const auto& descargas = motor.Manifestos().Items(0).MDFe().infDoc.infMunDescarga;
    // The closing event needs a city, and it is taken from the first unloading entry.
    if (descargas.Count() == 0)
        throw ELumoDFeException("O MDF-e não tem município de descarregamento para o encerramento");
    const int municipio = descargas.Items(0).cMunDescarga;
    const TMDFe& mdfe = motor.Manifestos().Items(0).MDFe();
    // The first two digits of a seven-digit IBGE city code are the state: 3550308 / 100000 gives
    // 35.
    motor.NovoEncerramento(ChaveDoManifesto(mdfe), mdfe.procMDFe.nProt, municipio / 100000, municipio).CNPJCPF =
        CNPJDoEmitente();
    // If sending throws, neither the event nor the new status is written, and the manifest stays
    // in transit.
    RespostaDoEvento(motor.EnviarEvento(1));
    RegistrarEventoEnviado(FDM, motor);
    tb.Edit();
    // From here on Preparado refuses new events for this manifest, and GuardaDaSituacao refuses
    // changes to it.
    tb.FieldByName(coluna::Status).SetAsString(kEncerrada);
    tb.Post();
    Avisar();
}

void TFluxos::CancelarMDFe() {
    Cancelamento();
}

void TFluxos::Cancelamento() {
    if (FOcupado) return;
    ExigirAutorizado("cancelado");
    // With false, the XML kept in NotaCompleta is not used: without a stored path the user picks
    // the file.
    const std::string arquivo = EscolherArquivo(false);
    auto& motor = FComponentes.LumoMDFe();
    motor.Manifestos().Clear();
    motor.Manifestos().LoadFromFile(arquivo);
    const auto justificativa = FDialogos.PerguntarTexto("WebServices Cancelamento", "Justificativa");
    if (!justificativa) return;
    ConferirJustificativa(S(justificativa->trimmed()));  // antes de ocupar o motor e a autoridade
    TOcupacao ocupado(*this);
    // Trimmed exactly as in the check above, so the text sent is the text that was checked.
    NovoEvento(TkmrTpEvento::teCancelamento).detEvento.xJust = S(justificativa->trimmed());
    RespostaDoEvento(motor.EnviarEvento(1));
    RegistrarEventoEnviado(FDM, motor);
    // Registrado o cancelamento, o manifesto não está mais em trânsito.
    auto& tb = FDM.TbMDFE;
    // Left for last, so a cancellation that fails to be sent or recorded does not mark the
    // manifest as cancelled.
    tb.Edit();
    tb.FieldByName(coluna::Status).SetAsString(kCancelada);
    tb.Post();
    Avisar();
}

}  // namespace lumo::app
