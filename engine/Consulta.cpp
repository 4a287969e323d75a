/*
 * Asks the web service for the current situation of one manifest by its access key and folds the
 * answer into the manifests the engine holds. The key given to SetMDFeChave decides the state, the
 * SOAP cUF value and the request body. DefinirURL has to run before DefinirDadosMsg, because the
 * request carries the version that DefinirURL stores. TratarResposta then parses the reply, lets
 * MarcarEventos choose which protocol and date to report, and either updates the matching manifest
 * or only extracts the events. FRetWS (raw text) and FRetorno (parsed form) are the state those
 * last steps share.
 */
#include "engine/Consulta.h"

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Codigos.h"
#include "document/PedidosMDFe.h"
#include "document/UF.h"
#include "engine/Manifestos.h"
#include "engine/detalhe/Protocolo.h"

namespace lumo {

// The qualified call makes it plain that this class's own Clear runs: during construction, virtual
// dispatch would not reach a derived override anyway.
TMDFeConsulta::TMDFeConsulta(TLumoMDFe& dono) : TMDFeWebService(dono) {
    TMDFeConsulta::Clear();
}

// Resets the results but leaves the key and ExtrairEventos alone, so a caller's settings survive.
// Predefinir comes after the assignment of a fresh FRetorno, which would discard anything set
// earlier.
void TMDFeConsulta::Clear() {
    TMDFeWebService::Clear();
    Identificar(TStatusLumoMDFe::stMDFeConsulta, TLayOutMDFe::LayMDFeConsulta, "ped-sit", "sit");
    FRetorno = TRetConsSitMDFe();
    Predefinir(FRetorno);
    FProtocolo.clear();
    FRetMDFeDFe.clear();
    FDhRecbto = TDataHora();
    FCancelado = FEncerrado = false;
}

void TMDFeConsulta::SetMDFeChave(const std::string& valor) {
    const std::string chave = LimparChave(valor);
    // Validation is skipped when the cleaned value equals the stored key, so setting an empty key
    // on a new object passes, while replacing a stored key with an empty or malformed one throws
    // and keeps the old key.
    if (chave != FMDFeChave && !ChaveAcessoValida(chave)) throw ELumoMDFeException("Chave \"" + valor + "\" inválida.");
    FMDFeChave = chave;
}

void TMDFeConsulta::DefinirServicoEAction() {
    FServico = NameSpaceServico() + "MDFeConsulta";
    FSoapAction = FServico + "/mdfeConsultaMDF";
}

TkmrTipoAmbiente TMDFeConsulta::Ambiente() const {
    const TManifestos& manifestos = Motor().Manifestos();
    return manifestos.Count() > 0 ? manifestos.Items(0).MDFe().Ide.tpAmb
                                  : Motor().Configuracoes().WebServices().Ambiente;
}

// A UF vem da chave; o ambiente, do primeiro manifesto em mãos.
void TMDFeConsulta::DefinirURL() {
    // Passed to the service lookup as a variable and turned into text only afterwards;
    // DefinirDadosMsg and AtualizarManifesto later reuse that text from FVersaoServico.
    double versao = VersaoMDFeParaNumero(Motor().Configuracoes().Geral().VersaoDF);
    Motor().TLumoDFe::LerServicoDeParams(Motor().GetNomeModeloDFe(), CUFParaUF(ExtrairUFChaveAcesso(FMDFeChave)),
                                         Ambiente(), LayOutParaServico(FLayout), versao, FURL);
    FVersaoServico = TLumoDFe::VersaoParaTexto(versao);
}

std::string TMDFeConsulta::MontarCUFSoap() const {
    // A key starts with the two-digit state code, so one beginning with 35 yields cUF 35.
    return "<cUF>" + FMDFeChave.substr(0, 2) + "</cUF>";
}

void TMDFeConsulta::DefinirDadosMsg() {
    TConsSitMDFe pedido;
    // The generator options must be in place before GerarXML, which writes the text copied to
    // FDadosMsg.
    Motor().Configuracoes().Geral().AplicarEm(pedido.Gerador.Opcoes);
    pedido.tpAmb = Ambiente();
    pedido.chMDFe = FMDFeChave;
    pedido.Versao = FVersaoServico;
    pedido.GerarXML();
    FDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// Cancelamento e encerramento registrados marcam a situação; o último dá protocolo e data.
void TMDFeConsulta::MarcarEventos() {
    for (int i = 0; i < FRetorno.procEventoMDFe.Count(); ++i) {
        const auto& retornos = FRetorno.procEventoMDFe.Items(i).RetEventoMDFe.retEvento;
        for (int j = 0; j < retornos.Count(); ++j) {
            // Later events overwrite earlier ones: with a closing followed by a cancellation, both
            // flags end up true, but protocol, date and message are those of the cancellation.
            // Other event types are skipped and touch nothing.
            const TRetInfEvento& r = retornos.Items(j).RetInfEvento;
            if (r.tpEvento == TkmrTpEvento::teCancelamento)
                FCancelado = true;
            else if (r.tpEvento == TkmrTpEvento::teEncerramento)
                FEncerrado = true;
            else
                continue;
            FProtocolo = r.nProt;
            FDhRecbto = r.dhRegEvento;
            FMsg = r.xMotivo;
        }
    }
}

bool TMDFeConsulta::TratarResposta() {
    ExtrairRetWS("mdfeConsultaMDFResult");
    FRetorno = TRetConsSitMDFe();
    FRetorno.Leitor.SetArquivo(FRetWS);
    FRetorno.LerXml();
    FMsg = FRetorno.xMotivo;
    MarcarEventos();
    // Runs after MarcarEventos on purpose: the authorisation protocol is reported only when no
    // cancellation or closing was found, otherwise it would replace the event's protocol and date.
    if (!FCancelado && !FEncerrado && !FRetorno.protMDFe.nProt.empty()) {
        FProtocolo = FRetorno.protMDFe.nProt;
        FDhRecbto = FRetorno.protMDFe.dhRecbto;
        FMsg = FRetorno.protMDFe.xMotivo;
    }
    const int cStat = FRetorno.cStat;
    const bool resultado = TLumoMDFe::cStatProcessado(cStat) || TLumoMDFe::cStatCancelado(cStat) || cStat == 132;
    // A refused query still leaves FRetorno and FMsg filled for the caller, but no manifest is
    // changed and no event is extracted.
    if (!resultado) return false;
    // Sem o manifesto em mãos, ao menos a chave e a forma do número: o resumo é conferido ao
    // anexar o protocolo ao manifesto.
    if (TLumoMDFe::cStatConfirmado(cStat) && !FRetorno.XMLprotMDFe.empty()) {
        // The digest from the reply is given for both sides of the comparison, as no local one is
        // at hand here; AtualizarManifesto repeats the check with the manifest's own digest.
        const std::string recusa = RecusaDoProtocolo(FMDFeChave, FRetorno.protMDFe.digVal, FRetorno.protMDFe.chMDFe,
                                                     FRetorno.protMDFe.nProt, FRetorno.protMDFe.digVal);
        if (!recusa.empty()) throw EDocumentoRecusado(recusa);
    }

    // Cuts the raw text from the first event up to the closing mark of the reply, so several
    // events stay together in one string. Without any event the string is empty. If the closing
    // mark is absent, the count becomes huge and substr simply takes the rest.
    const auto inicio = FRetWS.find("<procEventoMDFe");
    const std::string eventos =
        inicio == std::string::npos ? std::string() : FRetWS.substr(inicio, FRetWS.find("</retConsSitMDFe") - inicio);
    TManifestos& manifestos = Motor().Manifestos();
    if (manifestos.Count() > 0) {
        for (int i = 0; i < manifestos.Count(); ++i) {
            // Only the first manifest with the queried key is updated. When manifests are loaded
            // but none matches, nothing is saved and the query still succeeds.
            if (manifestos.Items(i).NumID() != FMDFeChave) continue;
            AtualizarManifesto(manifestos.Items(i), eventos);
            break;
        }
    } else if (ExtrairEventos && Motor().Configuracoes().Arquivos().Salvar && !eventos.empty()) {
        GravarEventosExtraidos(eventos);
    }
    return true;
}

// Attaches the reply to one loaded manifest. The checks that can refuse the protocol come first,
// so a refusal throws before the manifest is modified.
void TMDFeConsulta::AtualizarManifesto(TManifesto& item, const std::string& eventos) {
    const int cStat = FRetorno.cStat;
    // A cancelled status never attaches a protocol, even if the reply brings one; the manifest
    // then receives just the new cStat.
    const bool atualizar = !FRetorno.XMLprotMDFe.empty() && !TLumoMDFe::cStatCancelado(cStat);
    const std::string& digest = FRetorno.protMDFe.digVal;
    const std::string& digestDoManifesto = item.MDFe().signature.DigestValue;
    // Uma autorização só vale para o manifesto em mãos se for dele (chave, número, resumo).
    if (atualizar && TLumoMDFe::cStatConfirmado(cStat)) {
        const std::string recusa = RecusaDoProtocolo(item.NumID(), digestDoManifesto, FRetorno.protMDFe.chMDFe,
                                                     FRetorno.protMDFe.nProt, digest);
        if (!recusa.empty()) throw EDocumentoRecusado(recusa);
    } else if (Motor().Configuracoes().Geral().ValidarDigest && !digest.empty() && !digestDoManifesto.empty() &&
               digest != digestDoManifesto) {
        throw ELumoMDFeException("DigestValue do documento " + item.NumID() + " não confere.");
    }
    TProcMDFe& proc = item.MDFe().procMDFe;
    proc.cStat = cStat;
    if (!atualizar) return;

    PreencherProtocolo(proc, {FRetorno.tpAmb, FRetorno.verAplic, FRetorno.chMDFe, FDhRecbto, FProtocolo, digest, cStat,
                              FRetorno.xMotivo, FRetorno.XMLprotMDFe});
    // The handler sees the manifest with its protocol fields filled but its XML not yet rebuilt.
    if (Motor().OnProtocoloRecebido) Motor().OnProtocoloRecebido(item);
    item.SetXMLOriginal(MontarProcessado(item.XMLOriginal(), FRetorno.XMLprotMDFe, FVersaoServico));

    // Depends on the XMLOriginal set just above, since it takes the content of mdfeProc from there
    // and joins it with the raw events under a single MDFeDFe root.
    if (!eventos.empty())
        FRetMDFeDFe = "<MDFeDFe><procMDFe versao=\"" + FRetorno.versao + "\">" +
                      ConteudoDoElemento(ElementoBruto(item.XMLOriginal(), "mdfeProc"), "mdfeProc") +
                      "</procMDFe><procEventoMDFe versao=\"" + FRetorno.versao + "\">" + eventos +
                      "</procEventoMDFe></MDFeDFe>";

    auto& arquivos = Motor().Configuracoes().Arquivos();
    if (!arquivos.Salvar || (arquivos.SalvarApenasMDFeProcessados && !item.Processado())) return;
    if (!FRetMDFeDFe.empty()) {
        const TMDFe& m = item.MDFe();
        // The folder follows the emission date or the current time, according to EmissaoPathMDFe.
        const std::string pasta = arquivos.GetPathMDFe(
            arquivos.EmissaoPathMDFe ? m.Ide.dhEmi : Motor().Relogio().Agora(), m.emit.CNPJCPF, m.emit.IE);
        Motor().Gravar(FMDFeChave + "-MDFeDFe.xml", FRetMDFeDFe, pasta);
    }
    item.GravarProcessado();
    if (ExtrairEventos) GravarEventosExtraidos(eventos);
}

// Splits the joined events into one file each. The string is taken by value because the loop
// consumes it: every pass erases through a closing mark, which guarantees progress, and an event
// without its closing mark ends the loop.
void TMDFeConsulta::GravarEventosExtraidos(std::string eventos) {
    constexpr std::string_view fecha = "</procEventoMDFe>";
    for (std::size_t inicio; (inicio = eventos.find("<procEventoMDFe")) != std::string::npos;) {
        const std::size_t fim = eventos.find(fecha, inicio);
        if (fim == std::string::npos) break;
        const std::string elemento = eventos.substr(inicio, fim + fecha.size() - inicio);
        eventos.erase(0, fim + fecha.size());
        // The outer mark is rebuilt with version and namespace so that each event stands as a
        // document of its own once cut out of the reply.
        const std::string texto = "<procEventoMDFe versao=\"" + FRetorno.versao + "\" xmlns=\"" + kNameSpaceMDFe +
                                  "\">" + ConteudoDoElemento(elemento, "procEventoMDFe") + "</procEventoMDFe>";
        const auto id = texto.find("Id=");
        const std::string nome =
            NomeDeArquivoSimples(id == std::string::npos ? Motor().Relogio().Agora().Formatar("yyyymmddhhnnss")
                                                         : texto.substr(id + 6, 52)) +
            "-procEventoMDFe.xml";
        bool ok;
        const TkmrTpEvento tipo = CodigoParaTpEventoMDFe(ok, Aparar(TextoEntre(texto, "<tpEvento>", "</tpEvento>")));
        const std::string pasta = Motor().Configuracoes().Arquivos().GetPathEvento(
            tipo, TextoEntre(texto, "<CNPJ>", "</CNPJ>"), "", Motor().Relogio().Agora());
        Motor().Gravar(nome, texto, pasta);
    }
}

// Recebimento and Protocolo come from the fields chosen by TratarResposta, so for a cancelled or
// closed manifest they belong to the event. The key shown is the one asked for, not the one
// returned.
std::string TMDFeConsulta::MontarMsgLog() const {
    const TRetConsSitMDFe& r = FRetorno;
    return "Versão Layout: " + r.versao + " \r\nIdentificador: " + FMDFeChave +
           " \r\nAmbiente: " + ParaCodigo(r.tpAmb) + " \r\nVersão Aplicativo: " + r.verAplic +
           " \r\nStatus Código: " + std::to_string(r.cStat) + " \r\nStatus Descrição: " + r.xMotivo +
           " \r\nUF: " + CUFParaUF(r.cUF) + " \r\nChave Acesso: " + FMDFeChave +
           " \r\nRecebimento: " + DataHoraLog(FDhRecbto) + " \r\nProtocolo: " + FProtocolo +
           " \r\nDigest Value: " + r.protMDFe.digVal + " \r\n";
}

}  // namespace lumo
