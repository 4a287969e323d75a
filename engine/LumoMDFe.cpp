/*
 * Turns operations on manifests and events into runs of the services in TWebServices and results
 * the caller can keep. Enviar, for example, clears the last reply, signs and validates, runs the
 * service inside Anotado and copies the outcome out. The copy matters because the service objects
 * are reused from one call to the next, while FUltimaResposta keeps the last reply even when an
 * exception leaves. The remaining methods choose schemas, build the public addresses, link the
 * DAMDFE report and send e-mail.
 */
#include "engine/LumoMDFe.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/EventoMDFe.h"
#include "document/Eventos.h"
#include "document/Fuso.h"
#include "document/UF.h"
#include "engine/Consulta.h"
#include "engine/ConsultaNaoEnc.h"
#include "engine/DAMDFEClass.h"
#include "engine/EnvEvento.h"
#include "engine/EnvioWebService.h"
#include "engine/Manifestos.h"
#include "engine/Recepcao.h"
#include "engine/RetRecepcao.h"
#include "engine/StatusServico.h"
#include "engine/detalhe/ModalMDFe.h"
#include "engine/detalhe/Resultados.h"

namespace lumo {

TWebServices::TWebServices(TLumoMDFe& motor)
    : LumoMDFe(motor),
      StatusServico(std::make_unique<TMDFeStatusServico>(motor)),
      Enviar(std::make_unique<TMDFeRecepcao>(motor)),
      Retorno(std::make_unique<TMDFeRetRecepcao>(motor)),
      Recibo(std::make_unique<TMDFeRecibo>(motor)),
      Consulta(std::make_unique<TMDFeConsulta>(motor)),
      ConsMDFeNaoEnc(std::make_unique<TMDFeConsultaMDFeNaoEnc>(motor)),
      EnvEvento(std::make_unique<TMDFeEnvEvento>(motor)),
      EnvioWebService(std::make_unique<TMDFeEnvioWebService>(motor)) {}

bool TWebServices::Envia(const std::string& lote, bool sincrono) {
    Enviar->Clear();
    Retorno->Clear();
    Enviar->SetLote(lote);
    Enviar->Sincrono = sincrono;
    if (!Enviar->Executar()) LumoMDFe.GerarException(Enviar->Msg());
    // A synchronous send is settled here unless the reply carries both a receipt and status 103;
    // in that case, as in an asynchronous send, the result has to be fetched with the receipt.
    if (sincrono && (Enviar->Recibo().empty() || Enviar->cStat() != 103)) return true;
    Retorno->Recibo = Enviar->Recibo();
    if (!Retorno->Executar()) LumoMDFe.GerarException(Retorno->Msg());
    return true;
}

bool TWebServices::ConsultaMDFeNaoEnc(const std::string& CNPJCPF) {
    ConsMDFeNaoEnc->CNPJCPF = CNPJCPF;
    return ConsMDFeNaoEnc->Executar();
}

TWebServices::~TWebServices() = default;

TLumoMDFe::TLumoMDFe()
    : TLumoDFe([](TLumoDFe* e) { return std::make_unique<TConfiguracoesMDFe>(e); }),
      FManifestos(std::make_unique<TManifestos>(this)),
      FEventoMDFe(std::make_unique<TEventoMDFe>()),
      FWebServices(std::make_unique<TWebServices>(*this)) {}

TLumoMDFe::~TLumoMDFe() {
    SetDAMDFE(nullptr);
}

void TLumoMDFe::SetDAMDFE(TLumoMDFeDAMDFeClass* relatorio) {
    if (relatorio == FDAMDFE) return;
    if (FDAMDFE) {
        FDAMDFE->FLumoMDFe = nullptr;
        FDAMDFE->SetRelogio(TRelogio::Real());
    }
    // A report has one engine at a time. The previous owner lets go through its own SetDAMDFE,
    // which also clears its FDAMDFE; this has to come before FLumoMDFe is set below, as it resets
    // that field to null.
    if (relatorio && relatorio->FLumoMDFe) relatorio->FLumoMDFe->SetDAMDFE(nullptr);
    FDAMDFE = relatorio;
    if (!FDAMDFE) return;
    FDAMDFE->FLumoMDFe = this;
    FDAMDFE->SetRelogio(Relogio());
}

void TLumoMDFe::SetRelogio(const TRelogio& relogio) {
    TLumoDFe::SetRelogio(relogio);
    if (FDAMDFE) FDAMDFE->SetRelogio(relogio);
}

// Runs verbo and stores the reply of its result in FUltimaResposta. On an exception it calls
// resposta, which reads what the service holds by then, and rethrows the same exception. resposta
// is passed as a callable so that it is evaluated after the failure, not before the run.
template <class TVerbo, class TResposta>
auto TLumoMDFe::Anotado(TVerbo verbo, TResposta resposta) -> decltype(verbo()) {
    try {
        auto resultado = verbo();
        FUltimaResposta = resultado.Resposta;
        return resultado;
    } catch (...) {
        FUltimaResposta = resposta();
        throw;
    }
}

TResultadoEnvio TLumoMDFe::Enviar(const std::string& lote, bool imprimir, bool sincrono) {
    FUltimaResposta = {};
    FWebServices->Enviar->Clear();
    // Retorno must be empty from here on: a RetWS with text is taken below as the sign that the
    // receipt query answered. Clearing before the checks also keeps the reply of an earlier send
    // from surviving a refusal by them.
    FWebServices->Retorno->Clear();
    if (FManifestos->Count() == 0) GerarException("ERRO: Nenhum MDF-e adicionado ao Lote");
    if (FManifestos->Count() > 1)
        GerarException("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: " +
                       std::to_string(FManifestos->Count()));
    // Signing comes first because the MDF-e schema requires the signature element.
    FManifestos->Assinar();
    FManifestos->Validar();
    const TMDFeRecepcao& envio = *FWebServices->Enviar;
    const TMDFeRetRecepcao& retorno = *FWebServices->Retorno;
    // Quem respondeu por último: a consulta do recibo, quando o lote chegou a ela.
    const auto resposta = [&] { return retorno.RetWS().empty() ? RespostaDe(envio) : RespostaDe(retorno); };
    return Anotado(
        [&] {
            FWebServices->Envia(lote, sincrono);
            if (FDAMDFE && imprimir)
                for (int i = 0; i < FManifestos->Count(); ++i)
                    if (FManifestos->Items(i).Confirmado()) FManifestos->Items(i).Imprimir();
            const bool peloRecibo = !retorno.RetWS().empty();
            return TResultadoEnvio{resposta(), peloRecibo ? retorno.Msg() : envio.Msg(),
                                   ProtocoloDe(FManifestos->Items(0).MDFe().procMDFe)};
        },
        resposta);
}

TResultadoEnvio TLumoMDFe::ConsultarRecibo(const std::string& recibo) {
    FUltimaResposta = {};
    TMDFeRecibo& servico = *FWebServices->Recibo;
    servico.Recibo = recibo;
    return Anotado(
        [&] {
            // The return of Executar is not tested: a refusal by the authority reaches the caller
            // as data in the result, and exceptions still pass through Anotado.
            servico.Executar();
            const auto& protocolos = servico.MDFeRetorno().ProtDFe;
            return TResultadoEnvio{RespostaDe(servico), servico.xMsg(),
                                   protocolos.Count() > 0 ? ProtocoloDe(protocolos.Items(0)) : TProtocolo{}};
        },
        [&] { return RespostaDe(servico); });
}

TResultadoStatus TLumoMDFe::StatusServico() {
    FUltimaResposta = {};
    TMDFeStatusServico& s = *FWebServices->StatusServico;
    return Anotado(
        [&] {
            s.Executar();
            return TResultadoStatus{RespostaDe(s), s.dhRecbto(), s.dhRetorno(), s.TMed(), s.xObs()};
        },
        [&] { return RespostaDe(s); });
}

// Sends the single event waiting in FEventoMDFe. The environment is overwritten by the configured
// one and a zero sequence becomes 1, while another sequence is kept. The remaining blanks are
// filled just when a manifest is loaded; without one the event must already bring its key and
// issuer.
TResultadoEvento TLumoMDFe::EnviarEvento(std::int64_t idLote) {
    FUltimaResposta = {};
    auto& eventos = FEventoMDFe->Evento;
    if (eventos.Count() == 0) GerarException("ERRO: Nenhum Evento adicionado ao Lote");
    if (eventos.Count() > 1)
        GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 1) excedido. Quantidade atual: " +
                       std::to_string(eventos.Count()));
    TMDFeEnvEvento& servico = *FWebServices->EnvEvento;
    servico.idLote = idLote;
    TInfEvento& evento = eventos.Items(0).InfEvento;
    if (evento.nSeqEvento == 0) evento.nSeqEvento = 1;
    evento.tpAmb = Configuracoes().WebServices().Ambiente;
    if (FManifestos->Count() > 0) CompletarEvento(evento);
    return Anotado(
        [&] {
            // Raised inside the call so that Anotado still records the reply before the exception
            // leaves.
            if (!servico.Executar()) GerarException(servico.Msg());
            const TRetInfEvento& registro = eventos.Items(0).RetInfEvento;
            return TResultadoEvento{RespostaDe(servico), ProtocoloDe(registro), registro.NomeArquivo};
        },
        [&] { return RespostaDe(servico); });
}

TDataHora TLumoMDFe::Agora() const {
    const auto& ws = Configuracoes().WebServices();
    return AgoraNoFuso(ws.UFCodigo(), ws.TimeZoneConf, Relogio());
}

// Empties the lot first, since EnviarEvento accepts one event. The reference returned points into
// that list and stops being valid when Evento is cleared, as the next NovoEvento or Cancelamento
// does.
TInfEvento& TLumoMDFe::NovoEvento(TkmrTpEvento tipo, const std::string& chMDFe, const std::string& nProt) {
    auto& eventos = FEventoMDFe->Evento;
    eventos.Clear();
    TInfEvento& e = eventos.New().InfEvento;
    e.tpEvento = tipo;
    e.chMDFe = chMDFe;
    e.dhEvento = Agora();
    e.nSeqEvento = 1;
    e.detEvento.nProt = nProt;
    return e;
}

TInfEvento& TLumoMDFe::NovoEncerramento(const std::string& chMDFe, const std::string& nProt, int cUF, int cMun) {
    TInfEvento& e = NovoEvento(TkmrTpEvento::teEncerramento, chMDFe, nProt);
    e.detEvento.dtEnc = e.dhEvento.SomenteData();
    e.detEvento.cUF = cUF;
    e.detEvento.cMun = cMun;
    return e;
}

// Fills blanks from a loaded manifest and leaves given values alone. Without a key the first
// manifest is used, so at least one must be loaded; with a key, the manifest with that NumID is
// required. The protocol is completed for cancellation alone and is sought in the event, then in
// the manifest's procMDFe, then by a query to the authority.
void TLumoMDFe::CompletarEvento(TInfEvento& evento) {
    const std::string chave = LimparChave(evento.chMDFe);
    TManifesto* manifesto = &FManifestos->Items(0);
    if (!chave.empty()) {
        manifesto = nullptr;
        for (int i = 0; i < FManifestos->Count() && !manifesto; ++i)
            if (FManifestos->Items(i).NumID() == chave) manifesto = &FManifestos->Items(i);
        if (!manifesto) {
            GerarException("Não existe MDFe com a chave [" + chave + "] carregado");
            // GerarException returns if the log handled the error, and manifesto is null at this
            // point.
            return;
        }
    }
    if (Aparar(evento.CNPJCPF).empty()) evento.CNPJCPF = manifesto->MDFe().emit.CNPJCPF;
    if (chave.empty()) evento.chMDFe = manifesto->NumID();
    if (evento.tpEvento != TkmrTpEvento::teCancelamento || !evento.detEvento.nProt.empty()) return;
    evento.detEvento.nProt = manifesto->MDFe().procMDFe.nProt;
    if (!evento.detEvento.nProt.empty()) return;
    TMDFeConsulta& consulta = *FWebServices->Consulta;
    consulta.SetMDFeChave(evento.chMDFe);
    if (!consulta.Executar()) GerarException(consulta.Msg());
    evento.detEvento.nProt = consulta.Protocolo();
}

// Cancels the loaded manifests one at a time: query the situation, build a lot with one event,
// send it. A failure stops the loop without undoing the events already sent, and on success the
// result is that of the last manifest.
TResultadoEvento TLumoMDFe::Cancelamento(const std::string& justificativa, std::int64_t lote) {
    FUltimaResposta = {};
    if (FManifestos->Count() == 0) GerarException("ERRO: Nenhum MDF-e Informado!");
    TResultadoEvento resultado;
    for (int i = 0; i < FManifestos->Count(); ++i) {
        // Key and protocol of the event come from this query, so true makes a failed one throw
        // instead of letting the event go on without them.
        const TProtocolo situacao = ConsultarChave(FManifestos->Items(i).NumID(), true).Situacao;
        FEventoMDFe->Evento.Clear();
        TInfEvento& evento = FEventoMDFe->Evento.New().InfEvento;
        const std::string& chave = situacao.Chave;
        evento.CNPJCPF = FManifestos->Items(i).MDFe().emit.CNPJCPF;
        evento.cOrgao = ExtrairUFChaveAcesso(chave);
        evento.dhEvento = Agora();
        evento.tpEvento = TkmrTpEvento::teCancelamento;
        evento.chMDFe = chave;
        evento.detEvento.nProt = situacao.nProt;
        evento.detEvento.xJust = justificativa;
        try {
            resultado = EnviarEvento(lote);
        } catch (const std::exception&) {
            // Callers receive the authority's reason in place of the message of the caught
            // exception.
            throw std::runtime_error(FWebServices->EnvEvento->EventoRetorno().xMotivo);
        }
    }
    return resultado;
}

// Serves Consultar, Cancelamento and UltimaSequenciaRegistrada. A query that Executar reports as
// failed is returned as data, unless exigirSituacao is true, when it throws.
TResultadoConsulta TLumoMDFe::ConsultarChave(const std::string& chave, bool exigirSituacao) {
    TMDFeConsulta& consulta = *FWebServices->Consulta;
    consulta.SetMDFeChave(chave);
    return Anotado(
        [&] {
            if (!consulta.Executar() && exigirSituacao) throw std::runtime_error(consulta.Msg());
            const TRespostaDaAutoridade resposta = RespostaDe(consulta);
            TProtocolo protocolo = ProtocoloDe(consulta.protMDFe());
            protocolo.XML = consulta.XMLprotMDFe();
            // protocolo describes what came in protMDFe, situacao what the query itself reported.
            // The values go in by position, so they must follow the field order of TProtocolo.
            const TProtocolo situacao{resposta.tpAmb,      resposta.verAplic,    consulta.MDFeChave(),
                                      consulta.DhRecbto(), consulta.Protocolo(), "",
                                      resposta.cStat,      consulta.Msg(),       ""};
            return TResultadoConsulta{resposta, protocolo, situacao, consulta.Cancelado(), consulta.Encerrado()};
        },
        [&] { return RespostaDe(consulta); });
}

TResultadoConsulta TLumoMDFe::Consultar(const std::string& chave, bool extrairEventos) {
    FUltimaResposta = {};
    if (FManifestos->Count() == 0 && chave.empty()) GerarException("ERRO: Nenhum MDF-e ou Chave Informada!");
    FWebServices->Consulta->ExtrairEventos = extrairEventos;
    if (!chave.empty()) {
        // A query by key discards the loaded manifests; without a key they are queried in turn and
        // the result of the last is returned.
        FManifestos->Clear();
        return ConsultarChave(chave);
    }
    TResultadoConsulta resultado;
    for (int i = 0; i < FManifestos->Count(); ++i) resultado = ConsultarChave(FManifestos->Items(i).NumID());
    return resultado;
}

// Asks the authority about the manifest and gives the highest sequence among its events of this
// type, or 0 if there is none: with sequences 1 and 2 of the type and a 3 of another, the answer
// is 2.
int TLumoMDFe::UltimaSequenciaRegistrada(const std::string& chave, TkmrTpEvento tipo) {
    ConsultarChave(chave);
    int maior = 0;
    for (const auto& evento : FWebServices->Consulta->procEventoMDFe()) {
        const auto& inf = evento.RetEventoMDFe.InfEvento;
        if (inf.tpEvento == tipo) maior = std::max(maior, inf.nSeqEvento);
    }
    return maior;
}

TResultadoNaoEncerrados TLumoMDFe::ConsultarMDFeNaoEnc(const std::string& CNPJCPF) {
    FUltimaResposta = {};
    const TMDFeConsultaMDFeNaoEnc& servico = *FWebServices->ConsMDFeNaoEnc;
    return Anotado(
        [&] {
            if (!FWebServices->ConsultaMDFeNaoEnc(CNPJCPF)) GerarException(servico.Msg());
            TResultadoNaoEncerrados resultado{RespostaDe(servico), {}};
            for (const auto& item : servico.InfMDFe()) resultado.Manifestos.push_back({item.chMDFe, item.nProt});
            return resultado;
        },
        [&] { return RespostaDe(servico); });
}

bool TLumoMDFe::cStatConfirmado(int cStat) {
    return cStat == 100 || cStat == 150;
}

// Só a autorização (100, ou 150 fora de prazo) dá ao manifesto o seu protocolo: 110 é a
// denegação da NF-e, e 301 a 304 são recusas do MDF-e desde a NT 2025.001.
bool TLumoMDFe::cStatProcessado(int cStat) {
    return cStatConfirmado(cStat);
}

bool TLumoMDFe::cStatCancelado(int cStat) {
    return cStat == 101 || cStat == 151 || cStat == 155;
}

// The manifest element is tested first, then the event one, and a text with neither counts as a
// manifest. Events are told apart by tpEvento: 110111 is a cancellation and gives schevCancMDFe.
TSchemaMDFe TLumoMDFe::IdentificaSchema(const std::string& documento) {
    const std::string xml = TextoDeLeitura(documento);
    if (xml.find("<infMDFe") != std::string::npos) return TSchemaMDFe::schMDFe;
    if (xml.find("<infEvento") == std::string::npos) return TSchemaMDFe::schMDFe;
    bool ok;
    switch (CodigoParaTpEventoMDFe(ok, Aparar(TextoEntre(xml, "<tpEvento>", "</tpEvento>")))) {
        case TkmrTpEvento::teCancelamento:
            return TSchemaMDFe::schevCancMDFe;
        case TkmrTpEvento::teEncerramento:
            return TSchemaMDFe::schevEncMDFe;
        default:
            return TSchemaMDFe::schevIncCondutorMDFe;
    }
}

TSchemaMDFe TLumoMDFe::IdentificaSchemaModal(const std::string& xml) {
    return ExtrairModal(xml).schema;
}

TSchemaMDFe TLumoMDFe::IdentificaSchemaEvento(const std::string&) {
    return TSchemaMDFe::schErro;
}

std::string TLumoMDFe::GerarNomeArqSchema(TLayOutMDFe layout, double versaoServico) {
    return LocalizarSchema(SchemaMDFeParaTexto(LayOutParaSchema(layout)), versaoServico);
}

std::string TLumoMDFe::GerarNomeArqSchemaModal(const std::string& xml, double versaoServico) {
    return GerarNomeArqSchemaEvento(IdentificaSchemaModal(xml), versaoServico);
}

// Builds the path without checking that the file exists or trying a lower version, unlike
// GerarNomeArqSchema. Version 0 gives an empty name.
std::string TLumoMDFe::GerarNomeArqSchemaEvento(TSchemaMDFe schemaEvento, double versaoServico) {
    if (versaoServico == 0) return {};
    return Configuracoes().Arquivos().PathSchemas() + SchemaMDFeParaTexto(schemaEvento) + "_v" +
           VersaoParaTexto(versaoServico) + ".xsd";
}

void TLumoMDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                            const std::vector<std::string>& sCC, const std::vector<std::string>& anexos,
                            std::istream* streamMDFe, const std::string& nomeArq,
                            const std::vector<std::string>& sReplyTo, const std::vector<std::string>& sBCC) {
    SetStatus(TStatusLumoMDFe::stMDFeEmail);
    try {
        TLumoDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, streamMDFe, nomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(TStatusLumoMDFe::stMDFeIdle);
        throw;
    }
    SetStatus(TStatusLumoMDFe::stMDFeIdle);
}

void TLumoMDFe::GravarStream(std::ostream& saida) {
    if (FEventoMDFe->Gerador.ArquivoFormatoXML.empty()) FEventoMDFe->GerarXML();
    saida << FEventoMDFe->Gerador.ArquivoFormatoXML;
}

void TLumoMDFe::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                                  const std::vector<std::string>& sCC, const std::vector<std::string>& anexos,
                                  const std::vector<std::string>& sReplyTo) {
    std::vector<std::string> arquivos = anexos;
    std::stringstream xml;
    GravarStream(xml);
    // Has to come before ArquivoPDF is read: it throws if no report is linked, and it is the
    // printing that produces the files named there.
    ImprimirEventoPDF();
    // Um PDF por evento, com os nomes separados por CR LF.
    const std::string nomes = FDAMDFE->ArquivoPDF();
    // For "a.pdf\r\nb.pdf" the first cut ends at 5 and the next starts at 7; there find returns
    // npos, min turns it into the size, 12, and the loop ends.
    for (std::size_t inicio = 0; inicio < nomes.size();) {
        const auto fim = std::min(nomes.find("\r\n", inicio), nomes.size());
        arquivos.push_back(nomes.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    const std::string id = FEventoMDFe->Evento.Count() > 0 ? FEventoMDFe->Evento.Items(0).InfEvento.Id : "";
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, arquivos, &xml, LimparChave(id) + "-procEventoMDFe.xml", sReplyTo, {});
}

void TLumoMDFe::ImprimirEvento() {
    // Thrown directly, since GerarException can return and the next line needs the report.
    if (!FDAMDFE) throw ELumoMDFeException("Componente DAMDFE não associado.");
    FDAMDFE->ImprimirEVENTO();
}

void TLumoMDFe::ImprimirEventoPDF() {
    if (!FDAMDFE) throw ELumoMDFeException("Componente DAMDFE não associado.");
    FDAMDFE->ImprimirEVENTOPDF();
}

bool TLumoMDFe::DistribuicaoDFePorChaveMDFe() {
    GerarException("Aguardando a SEFAZ implementar esse recurso já existente para a NF-e.");
    return false;
}

std::string TLumoMDFe::SchemaDoServico(const std::string& servico) const {
    bool ok;
    return SchemaMDFeParaTexto(LayOutParaSchema(ServicoParaLayOut(servico, ok)));
}

void TLumoMDFe::LerServicoDeParams(TLayOutMDFe layout, double& versao, std::string& url) {
    const auto& cfg = Configuracoes();
    // The incoming versao is ignored. The configured document version is the ceiling of the
    // search, and the caller receives the one resolved.
    versao = VersaoMDFeParaNumero(cfg.Geral().VersaoDF);
    TLumoDFe::LerServicoDeParams(GetNomeModeloDFe(), cfg.WebServices().UF(), cfg.WebServices().Ambiente,
                                 LayOutParaServico(layout), versao, url);
}

std::string TLumoMDFe::LerVersaoDeParams(TLayOutMDFe layout) {
    double versao = 0;
    std::string url;
    LerServicoDeParams(layout, versao, url);
    return VersaoParaTexto(versao);
}

std::string TLumoMDFe::GetURLQRCode(int cUF, TkmrTipoAmbiente ambiente, TkmrTipoEmissao emissao,
                                    const std::string& chaveMDFe, double /*versao*/) {
    // Version 0 makes the lookup read the key without a version suffix.
    std::string texto = LerURLDeParams(GetNomeModeloDFe(), CUFParaUF(cUF), ambiente, "URL-QRCode", 0);
    // The mark is added when missing; an address that already has a query must end ready to
    // receive chMDFe.
    if (texto.find('?') == std::string::npos) texto += '?';
    const std::string chave = LimparChave(chaveMDFe);
    texto += "chMDFe=" + chave + "&tpAmb=" + ParaCodigo(ambiente);
    // In contingency the manifest was issued without prior authorization, so the link also carries
    // a value computed from the key with the certificate, which must be loaded before CalcHash.
    if (emissao == TkmrTipoEmissao::teContingencia) {
        SSL().CarregarCertificadoSeNecessario();
        texto += "&sign=" + SSL().CalcHash(chave, TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64, true);
    }
    return texto;
}

std::string TLumoMDFe::GetURLConsulta(int cUF, TkmrTipoAmbiente ambiente, double /*versao*/) {
    return LerURLDeParams(GetNomeModeloDFe(), CUFParaUF(cUF), ambiente, "URL-ConsultaMDFe", 0);
}

void TLumoMDFe::SetStatus(TStatusLumoMDFe status) {
    if (status == FStatus) return;
    // Set before the hook runs, so the listener reads the new status; a repeated status is
    // filtered above and raises no notice.
    FStatus = status;
    if (OnStatusChange) OnStatusChange(*this);
}

}  // namespace lumo
