/*
 * Sends the events held by the engine, such as cancellation or closing, and records what was
 * registered. DefinirDadosMsg copies them into a separate request, signs it, has Validar check it
 * against the schemas and hands the generated Ids back to the engine. TratarResposta matches the
 * returns to the engine's events by key and joins the sent and received parts through ProcEvento
 * into the document it saves. The engine's event list is therefore both input and output, and it
 * must hold at least one event before the URL is resolved.
 */
#include "engine/EnvEvento.h"

#include "core/Excecoes.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Codigos.h"
#include "document/EventoMDFe.h"
#include "document/UF.h"
#include "engine/LumoMDFe.h"
#include "engine/MensagensDoSchema.h"
#include "engine/RespostaSoap.h"

namespace lumo {

namespace {

// O i-ésimo elemento `nome` do texto (contando de 1), inteiro, com as marcas.
std::string ElementoInteiro(const std::string& texto, const std::string& nome, int indice) {
    const std::string abre = "<" + nome, fecha = "</" + nome + ">";
    int achados = 0;
    for (auto pos = texto.find(abre); pos != std::string::npos; pos = texto.find(abre, pos + 1)) {
        const char depois = pos + abre.size() < texto.size() ? texto[pos + abre.size()] : '\0';
        // The name must end here, otherwise a longer one would match: a search for Signature also
        // hits SignatureValue, whose next character is V, and must pass over it without counting.
        if (depois != '>' && depois != ' ') continue;
        const auto fim = texto.find(fecha, pos);
        // An opening mark without its closing mark gives an empty result, the same as an index
        // beyond the last element.
        if (fim == std::string::npos) return {};
        if (++achados == indice) return texto.substr(pos, fim + fecha.size() - pos);
    }
    return {};
}

// Address and state code are taken from the first event alone, so the list must not be empty.
const TInfEvento& EventoDoMotor(TLumoMDFe& motor) {
    return motor.EventoMDFe().Evento.Items(0).InfEvento;
}

}  // namespace

// Maps an event type to the element that carries its details and to the schema for that element.
TDetalheEvento DetalheDoEvento(TkmrTpEvento tipo) {
    using enum TkmrTpEvento;
    switch (tipo) {
        case teCancelamento:
            return {"evCancMDFe", TSchemaMDFe::schevCancMDFe};
        case teEncerramento:
            return {"evEncMDFe", TSchemaMDFe::schevEncMDFe};
        case teInclusaoCondutor:
            return {"evIncCondutorMDFe", TSchemaMDFe::schevIncCondutorMDFe};
        case teInclusaoDFe:
            return {"evIncDFeMDFe", TSchemaMDFe::schevInclusaoDFeMDFe};
        case tePagamentoOperacao:
            return {"evPagtoOperMDFe", TSchemaMDFe::schevPagtoOperMDFe};
        case teConfirmaServMDFe:
            return {"evConfirmaServMDFe", TSchemaMDFe::schevConfirmaServMDFe};
        case teAlteracaoPagtoServMDFe:
            return {"evAlteracaoPagtoServMDFe", TSchemaMDFe::schevAlteracaoPagtoServMDFe};
        // An empty element name tells the callers that the type has no detail schema here; Validar
        // then checks the message as a whole only.
        default:
            return {};
    }
}

TMDFeEnvEvento::TMDFeEnvEvento(TLumoMDFe& dono) : TMDFeWebService(dono) {
    TMDFeEnvEvento::Clear();
}

void TMDFeEnvEvento::Clear() {
    TMDFeWebService::Clear();
    Identificar(TStatusLumoMDFe::stMDFeEvento, TLayOutMDFe::LayMDFeEvento, "ped-eve", "eve");
    FRetorno = TRetEventoMDFe();
}

void TMDFeEnvEvento::DefinirServicoEAction() {
    FServico = NameSpaceServico() + "MDFeRecepcaoEvento";
    FSoapAction = FServico + "/mdfeRecepcaoEvento";
}

// Ambiente do evento; UF dos dois primeiros dígitos da chave.
void TMDFeEnvEvento::DefinirURL() {
    // The version text stored at the end is needed by DefinirDadosMsg and Validar, so this step
    // comes before them.
    const TInfEvento& evento = EventoDoMotor(Motor());
    double versao = VersaoMDFeParaNumero(Motor().Configuracoes().Geral().VersaoDF);
    Motor().TLumoDFe::LerServicoDeParams(Motor().GetNomeModeloDFe(), CUFParaUF(ExtrairUFChaveAcesso(evento.chMDFe)),
                                         evento.tpAmb, LayOutParaServico(FLayout), versao, FURL);
    FVersaoServico = TLumoDFe::VersaoParaTexto(versao);
}

std::string TMDFeEnvEvento::MontarCUFSoap() const {
    // The key is cleaned before the cut, so the first two characters are the state digits even if
    // it was typed with separators.
    return "<cUF>" + LimparChave(EventoDoMotor(Motor()).chMDFe).substr(0, 2) + "</cUF>";
}

void TMDFeEnvEvento::DefinirDadosMsg() {
    TEventoMDFe& doMotor = Motor().EventoMDFe();
    TEventoMDFe pedido;
    pedido.idLote = idLote;
    pedido.Versao = FVersaoServico;
    pedido.FusoHorario = Motor().Configuracoes().WebServices().TimeZoneConf;
    Motor().Configuracoes().Geral().AplicarEm(pedido.Gerador.Opcoes);
    TkmrTpEvento tipo = TkmrTpEvento::teNaoMapeado;
    for (int i = 0; i < doMotor.Evento.Count(); ++i) {
        TInfEvento& e = pedido.Evento.New().InfEvento;
        // The whole event is copied first and the configured environment set on the copy
        // afterwards; the reverse order would lose it. The engine's own event keeps its tpAmb.
        e = doMotor.Evento.Items(i).InfEvento;
        e.tpAmb = Motor().Configuracoes().WebServices().Ambiente;
        // Remembers the last event type that has a detail schema, which selects the second check
        // in Validar. If none has one, teNaoMapeado remains and that check is skipped.
        if (!DetalheDoEvento(e.tpEvento).elemento.empty()) tipo = e.tpEvento;
    }
    pedido.GerarXML();
    std::string texto = pedido.Gerador.ArquivoFormatoXML;
    constexpr std::string_view fecha = "</eventoMDFe>";
    // Each pass moves the text up to and including the next closing mark out of texto and signs
    // it; the erase is what lets the loop end.
    for (std::size_t fim; (fim = texto.find(fecha)) != std::string::npos;) {
        const std::string pedaco = texto.substr(0, fim + fecha.size());
        texto.erase(0, fim + fecha.size());
        try {
            FDadosMsg = Motor().SSL().Assinar(pedaco, "eventoMDFe", "infEvento");
        } catch (const std::exception& e) {
            LevantarExcecao(std::string("Falha ao assinar o Envio de Evento ") + "\r\n" + e.what());
        }
    }
    // Comes after signing, so the schema check covers the signed text and not just the generated
    // one.
    Validar(tipo);
    // The engine's events get the Ids of the request because TratarResposta later names the saved
    // files after them.
    for (int i = 0; i < doMotor.Evento.Count() && i < pedido.Evento.Count(); ++i)
        doMotor.Evento.Items(i).InfEvento.Id = pedido.Evento.Items(i).InfEvento.Id;
}

// Checks in two stages: the full message against the event schema, then the detail element alone
// against the schema of its type. The second runs only if the first passes, and a failure in
// either throws with the translated schema messages.
void TMDFeEnvEvento::Validar(TkmrTpEvento tipo) {
    FMsg.clear();
    const double versao = TLumoDFe::TextoParaVersao(FVersaoServico);
    bool valido = Motor().SSL().Validar(FDadosMsg, Motor().GerarNomeArqSchema(FLayout, versao), FMsg);
    const TDetalheEvento detalhe = DetalheDoEvento(tipo);
    if (valido && !detalhe.elemento.empty()) {
        // The opening mark of detEvento is searched without its closing bracket, so attributes
        // such as the version do not prevent the match.
        const std::string conteudo = Aparar(TextoEntre(TextoEntre(FDadosMsg, "<detEvento", "</detEvento>"),
                                                       "<" + detalhe.elemento + ">", "</" + detalhe.elemento + ">"));
        // The detail is wrapped as a separate document with its own namespace, since the one
        // declared further out is lost when the content is cut.
        const std::string parte = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + detalhe.elemento + " xmlns=\"" +
                                  kNameSpaceMDFe + "\">" + conteudo + "</" + detalhe.elemento + ">";
        valido = Motor().SSL().Validar(parte, Motor().GerarNomeArqSchemaEvento(detalhe.schema, versao), FMsg);
    }
    if (!valido) throw ELumoMDFeException("Falha na validação dos dados do Evento: " + TraduzirErrosDeSchema(FMsg));
}

// Both indices count from 1. The signed event and its signature are copied as they stand in
// FDadosMsg rather than generated again, because any change to the signed content would invalidate
// the signature.
std::string TMDFeEnvEvento::ProcEvento(int indice, int indiceRetorno) const {
    const std::string v = Motor().LerVersaoDeParams(TLayOutMDFe::LayMDFeEvento);
    return "<procEventoMDFe versao=\"" + v + "\" xmlns=\"" + kNameSpaceMDFe + "\"><eventoMDFe versao=\"" + v + "\">" +
           ElementoInteiro(FDadosMsg, "infEvento", indice) + ElementoInteiro(FDadosMsg, "Signature", indice) +
           "</eventoMDFe><retEventoMDFe versao=\"" + v + "\">" + ElementoInteiro(FRetWS, "infEvento", indiceRetorno) +
           "</retEventoMDFe></procEventoMDFe>";
}

bool TMDFeEnvEvento::TratarResposta() {
    TEventoMDFe& doMotor = Motor().EventoMDFe();
    doMotor.idLote = idLote;
    ExtrairRetWS("mdfeRecepcaoEventoResult");
    FRetorno = TRetEventoMDFe();
    FRetorno.Leitor.SetArquivo(FRetWS);
    FRetorno.LerXml();
    FMsg = FRetorno.xMotivo;
    // Only these two codes lead to recording and saving. With any other the engine's events keep
    // their previous return data, while FRetorno and FMsg hold the reason.
    if (FRetorno.cStat != 135 && FRetorno.cStat != 136) return false;

    auto& arquivos = Motor().Configuracoes().Arquivos();
    for (int i = 0; i < doMotor.Evento.Count(); ++i) {
        auto& evento = doMotor.Evento.Items(i);
        for (int j = 0; j < FRetorno.retEvento.Count(); ++j) {
            TRetInfEvento& retorno = FRetorno.retEvento.Items(j).RetInfEvento;
            // An event whose key appears in no return is left untouched and produces no file.
            if (retorno.chMDFe != evento.InfEvento.chMDFe) continue;
            TRetInfEvento& registro = evento.RetInfEvento;
            registro.tpAmb = retorno.tpAmb;
            registro.verAplic = retorno.verAplic;
            registro.chMDFe = retorno.chMDFe;
            registro.nProt = retorno.nProt;
            registro.dhRegEvento = retorno.dhRegEvento;
            registro.cStat = retorno.cStat;
            registro.xMotivo = retorno.xMotivo;
            // The loops count from 0 and ProcEvento from 1, so the first event and first return
            // are passed as 1 and 1.
            const std::string texto = ProcEvento(i + 1, j + 1);
            // O evento registrado é documento do manifesto (o encerramento, o cancelamento):
            // fica sempre gravado, com o nome da sua chave, tipo e sequência.
            const std::string pasta = ComBarra(arquivos.GetPathEvento(
                doMotor.Evento.Items(0).InfEvento.tpEvento, evento.InfEvento.CNPJCPF, "", Motor().Relogio().Agora()));
            // Cleaning the Id leaves only its digits, so the ID prefix does not reach the file
            // name.
            const std::string nome = LimparChave(evento.InfEvento.Id) + "-procEventoMDFe.xml";
            Motor().Gravar(nome, texto, pasta);
            retorno.NomeArquivo = registro.NomeArquivo = pasta + nome;
            // The copy in memory has its entities decoded, whereas the file just written keeps
            // them, so the two texts can differ.
            retorno.XML = registro.XML = DecodificarEntidades(texto);
            break;
        }
    }
    return true;
}

std::string TMDFeEnvEvento::MontarMsgLog() const {
    const TRetEventoMDFe& r = FRetorno;
    std::string texto = "Versão Layout: " + r.versao + " \r\nAmbiente: " + ParaCodigo(r.tpAmb) +
                        " \r\nVersão Aplicativo: " + r.verAplic + " \r\nStatus Código: " + std::to_string(r.cStat) +
                        " \r\nStatus Descrição: " + r.xMotivo + " \r\n";
    // The date comes from the first return only, and the line is left out when the reply has none,
    // as in an early rejection.
    if (r.retEvento.Count() > 0)
        texto += "Recebimento: " + DataHoraLog(r.retEvento.Items(0).RetInfEvento.dhRegEvento) + " \r\n";
    return texto;
}

}  // namespace lumo
