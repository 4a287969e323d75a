/*
 * Plays the authority's side of the MDF-e web services, turning one HTTP request into one SOAP
 * reply. Atender calls Tratar, which first applies the simulated failures and then picks a service
 * by what mdfeDadosMsg holds. The service methods check the request, read or change the manifests
 * kept in FEstado, and hand their XML to Responder for the envelope. Batch reception judges its
 * manifests at once but leaves the protocols in FLotes under a receipt, where ConsultaRecibo finds
 * them later. FLotes and the countdown options are changed under mutexes, since connections may be
 * served in parallel.
 */
#include "Simulador.h"

#include <map>
#include <optional>
#include <vector>

#include "core/Gzip.h"
#include "core/Hash.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/MDFeR.h"
#include "document/TiposMDFe.h"
#include "engine/EnvEvento.h"
#include "engine/RegrasDaAutoridade.h"
#include "engine/RespostaSoap.h"
#include "security/DFeSSL.h"
#include "security/XmlSeguro.h"

namespace lumo::sim {

namespace {

constexpr const char* kSoap = "http://www.w3.org/2003/05/soap-envelope";
// O maior manifesto descompactado que a recepção síncrona aceita: os dados vêm com até 1 MB
// compactados, e um gzip de zeros viraria gigabytes.
constexpr std::size_t kMaiorManifesto = 16u * 1024 * 1024;

// The body is pasted in as it stands, so it must already be well-formed XML with its text escaped.
// The same holds for the text given to FalhaSoap.
std::string Envelope(const std::string& corpo) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + kSoap +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
           corpo + "</soap:Body></soap:Envelope>";
}

// Cada MDFe filho do enviMDFe, como documento próprio: o lote é lido pela árvore.
std::vector<std::string> ManifestosDoLote(const std::string& lote) {
    std::vector<std::string> manifestos;
    // The nodes belong to doc, which lives until the function returns; the list holds strings of
    // its own, so nothing in it points into the tree. A null document or a missing root gives an
    // empty list.
    const xml::Doc doc = xml::Ler(lote);
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // Only direct children of the root count, so an element named MDFe deeper in the tree would
    // not be taken for a manifest of the lot.
    for (xmlNode* no = raiz ? raiz->children : nullptr; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE && xml::NomeLocal(reinterpret_cast<const char*>(no->name)) == "MDFe")
            manifestos.push_back(xml::ElementoComoDocumento(no));
    return manifestos;
}

// O manifesto no modelo, para as regras que o motor também confere. Já passou pelo schema;
// o que não se lê não viola regra nenhuma.
std::optional<TMDFe> Modelo(const std::string& mdfe) {
    TMDFe modelo;
    TMDFeR leitor(modelo);
    leitor.Leitor.SetArquivo(mdfe);
    try {
        leitor.LerXml();
    } catch (const std::exception&) {
        // A failed read becomes nullopt, which PrimeiraViolacao reports as no violation. Letting
        // the exception through would end in the 400 of Atender instead of an answer from the
        // service.
        return std::nullopt;
    }
    return modelo;
}

// A primeira regra da autoridade, em vigor no dia, que o manifesto viola.
std::optional<TViolacao> PrimeiraViolacao(const std::string& mdfe, const TDataHora& hoje) {
    const auto modelo = Modelo(mdfe);
    if (!modelo) return std::nullopt;
    const auto violacoes = ConferirRegrasDaAutoridade(*modelo, {nullptr, hoje});
    if (violacoes.empty()) return std::nullopt;
    // One reply carries one cStat, so when several rules are broken the order in which
    // ConferirRegrasDaAutoridade lists them decides which the client sees.
    return violacoes.front();
}

std::string Emitente(const std::string& mdfe) {
    // The search is narrowed to emit first, because other parties in the manifest may also carry a
    // CNPJ or CPF. The CNPJ wins; the CPF is read only when there is none.
    const std::string emit = ConteudoDoElemento(mdfe, "emit");
    const std::string cnpj = ConteudoDoElemento(emit, "CNPJ");
    return cnpj.empty() ? ConteudoDoElemento(emit, "CPF") : cnpj;
}

// Mesmo CNPJ-base (a raiz de 8 caracteres, numérica ou alfanumérica) ou o mesmo CPF.
bool MesmoTitular(const std::string& documento, const std::string& certificado) {
    // For example, AB12CD34000155 and AB12CD34000236 share the first 8 characters and match, as
    // two branches of one company would. With any other length, such as an 11-digit CPF, the whole
    // text must be equal, so a CPF never matches a CNPJ.
    if (documento.size() == 14 && certificado.size() == 14) return documento.compare(0, 8, certificado, 0, 8) == 0;
    return documento == certificado;
}

}  // namespace

std::string FalhaSoap(const std::string& texto) {
    return Envelope(
        "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
        "<soap:Text xml:lang=\"pt-BR\">" +
        texto + "</soap:Text></soap:Reason></soap:Fault>");
}

// Um pedido que o simulador não consegue nem ler (forma recusada, gzip que não se
// descompacta nos limites) recebe 400 com o motivo: nenhum erro derruba o servidor.
TRespostaHttp TSimuladorSefaz::Atender(const TPedidoHttp& pedido) {
    try {
        return Tratar(pedido);
    } catch (const std::exception& e) {
        return {400, "text/plain; charset=utf-8", {}, std::string("pedido recusado: ") + e.what()};
    }
}

// Spends one unit of a countdown option, chosen by pointer to member, and tells whether there was
// one to spend. With the counter at 2, two calls return true and later ones false. Test and
// decrement share one lock, so two connections cannot both take the last unit.
bool TSimuladorSefaz::Consumir(int TOpcoesSimulador::*contador) {
    std::lock_guard trava(FTravaOpcoes);
    if (FOpcoes.*contador <= 0) return false;
    --(FOpcoes.*contador);
    return true;
}

TDataHora TSimuladorSefaz::Hoje() const {
    // A date set in the options replaces the clock, which makes the rules that depend on the day
    // give the same result on every run.
    if (FOpcoes.hoje) return *FOpcoes.hoje;
    // Com a hora: o prazo da contingência conta horas.
    const std::string agora = AgoraBrasilia();
    // Cuts fields by fixed position: in 2024-05-07T13:45:09 the year starts at 0, the month at 5,
    // the day at 8, and the time at 11, 14 and 17. Whatever follows the seconds is ignored.
    const auto numero = [&](std::size_t i, std::size_t n) { return std::stoi(agora.substr(i, n)); };
    return TDataHora::Criar(numero(0, 4), numero(5, 2), numero(8, 2), numero(11, 2), numero(14, 2), numero(17, 2));
}

TRespostaHttp TSimuladorSefaz::Tratar(const TPedidoHttp& pedido) {
    TRespostaHttp resposta;
    // These modes answer before the body is read, so even a malformed request gets them and no
    // manifest or lot is touched. The slow mode falls through to default and takes effect only at
    // the end.
    switch (FOpcoes.modo) {
        case TModoSimulador::derrubar:
            resposta.derrubar = true;
            return resposta;
        case TModoSimulador::falha500:
            return {500, "application/soap+xml; charset=utf-8", {}, FalhaSoap("Falha simulada")};
        case TModoSimulador::redirecionar:
            return {302, "text/html", {{"Location", FOpcoes.destino}}, ""};
        default:
            break;
    }
    // Só elementos e texto: o que estiver em comentários ou instruções nunca é pedido.
    const std::string corpo = TextoDeLeitura(pedido.corpo);
    // The clock is read once and the result passed on to StatusServico, so both decisions agree
    // even if the pause ends in between. While it lasts, requests other than the status query lose
    // their connection; the status query gets through to be told 108.
    const bool paralisado = std::chrono::steady_clock::now() < FOpcoes.paralisadoAte;
    if (paralisado && corpo.find("consStatServMDFe") == std::string::npos) {
        resposta.derrubar = true;
        return resposta;
    }
    const std::string dados = TextoDeLeitura(ExtrairConteudoTag(corpo, "mdfeDadosMsg"));
    // Searched in the whole body, not just in mdfeDadosMsg, so a cUF placed outside the data is
    // found too. When it is empty the replies fall back to 43.
    const std::string cUF = ExtrairConteudoTag(corpo, "cUF");
    // Synchronous reception sends base64 text instead of XML, so data that does not begin with an
    // angle bracket is taken for it. Empty data goes the same way.
    if (ApararVista(dados).substr(0, 1) != "<")
        resposta = RecepcaoSincrona(dados, cUF, pedido.cnpjCliente);
    else if (dados.find("<consStatServMDFe") != std::string::npos)
        resposta = StatusServico(dados, cUF, paralisado);
    else if (dados.find("<enviMDFe") != std::string::npos)
        resposta = RecepcaoLote(dados, cUF, pedido.cnpjCliente);
    else if (dados.find("<consReciMDFe") != std::string::npos)
        resposta = ConsultaRecibo(dados, cUF);
    else if (dados.find("<eventoMDFe") != std::string::npos)
        resposta = RecepcaoEvento(dados);
    else if (dados.find("<consSitMDFe") != std::string::npos)
        resposta = ConsultaSituacao(dados, cUF);
    else if (dados.find("<consMDFeNaoEnc") != std::string::npos)
        resposta = ConsultaNaoEncerrados(dados, cUF);
    else
        resposta = {500, "application/soap+xml; charset=utf-8", {}, FalhaSoap("Serviço não reconhecido")};
    if (FOpcoes.modo == TModoSimulador::lento) resposta.atrasoMs = FOpcoes.atrasoMs;
    // Spent after the service has run, so the state has already changed when the reply is lost: a
    // manifest may be authorized without its sender knowing, and sending it again then meets the
    // 204 for duplicates.
    if (Consumir(&TOpcoesSimulador::derrubarRespostas)) resposta.derrubar = true;
    return resposta;
}

// Wraps the result in an element whose namespace ends in the service name, MDFeConsulta for
// instance. Business rejections also go out with HTTP 200; the client must look at cStat to tell
// them apart.
TRespostaHttp TSimuladorSefaz::Responder(const std::string& servico, const std::string& resultado,
                                         const std::string& corpo) const {
    return {200,
            "application/soap+xml; charset=utf-8",
            {},
            Envelope("<" + resultado + " xmlns=\"" + kNameSpaceMDFe + "/wsdl/" + servico + "\">" + corpo + "</" +
                     resultado + ">")};
}

// An empty result means valid, so a failure must never return empty text; that is why a missing
// error message is replaced by a fixed word. With no schema folder configured, every document
// passes this check.
std::string TSimuladorSefaz::Validar(const std::string& xml, const std::string& schema) const {
    if (FOpcoes.pastaSchemas.empty()) return {};
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    std::string erro;
    return ssl.Validar(xml, FOpcoes.pastaSchemas + "/" + schema, erro) ? std::string()
           : erro.empty()                                              ? "inválido"
                                                                       : erro;
}

TRespostaHttp TSimuladorSefaz::StatusServico(const std::string& pedido, const std::string& cUF, bool paralisado) const {
    const std::string tpAmb = ExtrairConteudoTag(pedido, "tpAmb");
    std::string ret = std::string("<retConsStatServMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe + "\"><tpAmb>" +
                      (tpAmb.empty() ? "2" : tpAmb) + "</tpAmb><verAplic>SEFAZSIM-1.0</verAplic>";
    // The schema comes before the pause: a malformed status query gets 215 even while the service
    // is paused.
    if (const std::string erro = Validar(pedido, "consStatServMDFe_v3.00.xsd"); !erro.empty())
        ret += "<cStat>215</cStat><xMotivo>Rejeicao: Falha no schema XML</xMotivo>";
    else if (paralisado)
        ret += "<cStat>108</cStat><xMotivo>Servico Paralisado Momentaneamente (curto prazo)</xMotivo>";
    else
        ret += "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>";
    ret += "<cUF>" + (cUF.empty() ? std::string("43") : cUF) + "</cUF><dhRecbto>" + AgoraBrasilia() +
           "</dhRecbto><tMed>" + std::to_string(FOpcoes.tMed) + "</tMed></retConsStatServMDFe>";
    return Responder("MDFeStatusServico", "mdfeStatusServicoMDFResult", ret);
}

namespace {

// Abertura de um retorno: versão, namespace, ambiente e aplicativo.
std::string Abertura(const std::string& raiz, const std::string& tpAmb) {
    return "<" + raiz + " versao=\"3.00\" xmlns=\"" + kNameSpaceMDFe + "\"><tpAmb>" + (tpAmb.empty() ? "2" : tpAmb) +
           "</tpAmb><verAplic>SEFAZSIM-1.0</verAplic>";
}

// Retornos de recepção: a UF vem logo depois do ambiente.
std::string AberturaComUF(const std::string& raiz, const std::string& tpAmb, const std::string& cUF, int cStat,
                          const std::string& xMotivo) {
    return "<" + raiz + " versao=\"3.00\" xmlns=\"" + kNameSpaceMDFe + "\"><tpAmb>" + (tpAmb.empty() ? "2" : tpAmb) +
           "</tpAmb><cUF>" + (cUF.empty() ? std::string("43") : cUF) +
           "</cUF><verAplic>SEFAZSIM-1.0</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
           "</xMotivo>";
}

// Goes right after Abertura, which stops at verAplic, and puts cUF after the reason. Reception
// replies need cUF before verAplic and therefore use AberturaComUF instead.
std::string Situacao(int cStat, const std::string& xMotivo, const std::string& cUF) {
    return "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>" +
           (cUF.empty() ? std::string("43") : cUF) + "</cUF>";
}

}  // namespace

TRespostaHttp TSimuladorSefaz::ConsultaSituacao(const std::string& pedido, const std::string& cUF) const {
    std::string ret = Abertura("retConsSitMDFe", ConteudoDoElemento(pedido, "tpAmb"));
    const auto registro = FEstado.Buscar(ConteudoDoElemento(pedido, "chMDFe"));
    if (!Validar(pedido, "consSitMDFe_v3.00.xsd").empty()) {
        ret += Situacao(215, "Rejeicao: Falha no schema XML", cUF);
    } else if (!registro) {
        ret += Situacao(217, "Rejeicao: MDF-e nao consta na base de dados da SEFAZ", cUF);
    } else {
        static const std::map<int, std::string> kMotivos = {{100, "Autorizado o uso do MDF-e"},
                                                            {101, "Cancelamento de MDF-e homologado"},
                                                            {132, "Encerramento de MDF-e homologado"}};
        // The map must know every situation a record can have: at() throws for a missing one, and
        // Atender would turn that into a 400. A new situation needs its entry here.
        ret += Situacao(registro->situacao, kMotivos.at(registro->situacao), cUF) + registro->protMDFe;
        for (const auto& evento : registro->eventos) ret += evento.procEventoMDFe;
    }
    return Responder("MDFeConsulta", "mdfeConsultaMDFResult", ret + "</retConsSitMDFe>");
}

TRespostaHttp TSimuladorSefaz::ConsultaNaoEncerrados(const std::string& pedido, const std::string& cUF) const {
    std::string ret = Abertura("retConsMDFeNaoEnc", ConteudoDoElemento(pedido, "tpAmb"));
    const std::string emitente = ConteudoDoElemento(pedido, "CNPJ").empty() ? ConteudoDoElemento(pedido, "CPF")
                                                                            : ConteudoDoElemento(pedido, "CNPJ");
    const auto abertos = FEstado.NaoEncerrados(emitente);
    if (!Validar(pedido, "consMDFeNaoEnc_v3.00.xsd").empty()) {
        ret += Situacao(215, "Rejeicao: Falha no schema XML", cUF);
    } else if (abertos.empty()) {
        ret += Situacao(112, "Consulta nao encerrados nao localizou MDF-e nessa situacao", cUF);
    } else {
        ret += Situacao(111, "Consulta nao encerrados localizou MDF-e nessa situacao", cUF);
        // One infMDFe per open manifest, with the key and the protocol number, which is what a
        // client needs to close it.
        for (const auto& m : abertos)
            ret += "<infMDFe><chMDFe>" + m.chave + "</chMDFe><nProt>" + m.nProt + "</nProt></infMDFe>";
    }
    return Responder("MDFeConsNaoEnc", "mdfeConsNaoEncResult", ret + "</retConsMDFeNaoEnc>");
}

namespace {

std::string ProtocoloRecusado(const std::string& chave, const std::string& tpAmb, int cStat,
                              const std::string& xMotivo) {
    return "<protMDFe versao=\"3.00\"><infProt><tpAmb>" + tpAmb + "</tpAmb><verAplic>SEFAZSIM-1.0</verAplic><chMDFe>" +
           chave + "</chMDFe><dhRecbto>" + AgoraBrasilia() + "</dhRecbto><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protMDFe>";
}

}  // namespace

// Judges one manifest and returns its protMDFe, granted or refused; cStat and xMotivo are set on
// every path, so callers need not initialize them. FEstado changes only in the last branch, after
// signature, certificate holder, rules and duplicity have passed in that order, and the first
// failure decides the code.
std::string TSimuladorSefaz::Autorizar(const std::string& mdfe, const std::string& tpAmb,
                                       const std::string& cnpjCliente, int& cStat, std::string& xMotivo) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec);
    std::string erro;
    const std::string chave = LimparChave(TextoEntre(mdfe, "Id=\"", "\""));
    if (!ssl.VerificarAssinatura(mdfe, erro, "infMDFe")) {
        cStat = 297;
        xMotivo = "Rejeicao: Assinatura difere do calculado";
    } else if (!cnpjCliente.empty() && !MesmoTitular(Emitente(mdfe), cnpjCliente)) {
        cStat = 213;
        xMotivo = "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital";
    } else if (const auto violacao = PrimeiraViolacao(mdfe, Hoje())) {
        cStat = violacao->cStat;
        xMotivo = violacao->xMotivo;
    } else if (const auto existente = FEstado.Buscar(chave)) {
        cStat = 204;
        xMotivo = "Rejeicao: Duplicidade de MDF-e [nProt:" + existente->nProt + "]";
    } else {
        cStat = 100;
        xMotivo = "Autorizado o uso do MDF-e";
        // The string is a local copy, so the distortions below reach only this reply. The record
        // in FEstado keeps its protocol, and a later ConsultaSituacao returns it intact.
        std::string protocolo = FEstado.Autorizar(mdfe).protMDFe;
        if (Consumir(&TOpcoesSimulador::protocoloSemNumero)) {
            // The 7 skips the opening nProt tag, so only the number is erased and an empty element
            // remains. The 8 further down does the same for digVal.
            const auto inicio = protocolo.find("<nProt>") + 7;
            protocolo.erase(inicio, protocolo.find("</nProt>") - inicio);
        }
        // Unlike protocoloSemNumero, which is spent one reply at a time, this option stays on for
        // every authorization until it is changed.
        if (FOpcoes.digestErrado) {
            const auto inicio = protocolo.find("<digVal>") + 8;
            protocolo.replace(inicio, protocolo.find("</digVal>") - inicio, "ZGlnZXN0IGRlIG91dHJvIGRvYw==");
        }
        return protocolo;
    }
    return ProtocoloRecusado(chave, tpAmb, cStat, xMotivo);
}

TRespostaHttp TSimuladorSefaz::RecepcaoLote(const std::string& pedido, const std::string& cUF,
                                            const std::string& cnpjCliente) {
    const std::string tpAmb = ConteudoDoElemento(ConteudoDoElemento(pedido, "ide"), "tpAmb");
    std::string ret;
    if (!FOpcoes.lotesAtivos) {
        ret = AberturaComUF("retEnviMDFe", tpAmb, cUF, 996,
                            "Rejeição: Serviço de recepção de lotes desativado (NT2024.001). Migrar para recepção "
                            "sincrona!");
    } else if (!Validar(pedido, "enviMDFe_v3.00.xsd").empty()) {
        ret = AberturaComUF("retEnviMDFe", tpAmb, cUF, 215, "Rejeicao: Falha no schema XML");
    } else {
        // The number of pending answers is copied into the lot, so changing the option later does
        // not affect lots already received.
        TLote lote{{}, FOpcoes.emProcessamento};
        for (const std::string& mdfe : ManifestosDoLote(pedido)) {
            int cStat;
            std::string xMotivo;
            // The code and reason of each manifest are not used here because its protocol already
            // carries them. The lot is received with 103 even if all its manifests are refused.
            lote.protocolos += Autorizar(mdfe, tpAmb, cnpjCliente, cStat, xMotivo);
        }
        const std::string recibo = FEstado.ProximoProtocolo();
        {
            // The lock covers only the insertion; signatures and rules were checked before it, so
            // receipt queries do not wait for that work.
            std::lock_guard trava(FTravaLotes);
            FLotes[recibo] = lote;
        }
        ret = AberturaComUF("retEnviMDFe", tpAmb, cUF, 103, "Lote recebido com sucesso") + "<infRec><nRec>" + recibo +
              "</nRec><dhRecbto>" + AgoraBrasilia() + "</dhRecbto><tMed>" + std::to_string(FOpcoes.tMed) +
              "</tMed></infRec>";
    }
    return Responder("MDFeRecepcao", "mdfeRecepcaoLoteResult", ret + "</retEnviMDFe>");
}

TRespostaHttp TSimuladorSefaz::RecepcaoSincrona(const std::string& pedido, const std::string& cUF,
                                                const std::string& cnpjCliente) {
    std::string mdfe;
    try {
        // Base64 is undone first, then gzip up to kMaiorManifesto. An exception in any step leaves
        // mdfe empty, which keeps the initial 244 as the answer instead of the 400 of Atender.
        mdfe = TextoDeLeitura(DescompactarGzip(DecodificarBase64(Aparar(pedido)), kMaiorManifesto));
    } catch (const std::exception&) {
        mdfe.clear();
    }
    const std::string tpAmb = ConteudoDoElemento(ConteudoDoElemento(mdfe, "ide"), "tpAmb");
    int cStat = 244;
    std::string xMotivo = "Rejeicao: Falha na descompactacao da area de dados", protocolo;
    if (!mdfe.empty() && !Validar(mdfe, "mdfe_v3.00.xsd").empty()) {
        cStat = 225;
        xMotivo = "Rejeicao: Falha no Schema XML do MDFe";
    } else if (!mdfe.empty() && FOpcoes.recusaNoProtocolo != 0) {
        // Simulates a reply that is accepted outside and refused inside: retMDFe says 100 while
        // the protocol carries the configured code. Autorizar is not called, so the manifest is
        // not recorded and can still be sent again.
        cStat = 100;
        xMotivo = "Lote processado";
        protocolo = ProtocoloRecusado(LimparChave(TextoEntre(mdfe, "Id=\"", "\"")), tpAmb, FOpcoes.recusaNoProtocolo,
                                      "Rejeicao: recusa simulada");
    } else if (!mdfe.empty()) {
        protocolo = Autorizar(mdfe, tpAmb, cnpjCliente, cStat, xMotivo);
        // A refusal is told by retMDFe alone, without protocol. For an authorization,
        // cStatSincrono may replace the outer code: with 104, retMDFe says 104 while the protocol
        // inside still says 100.
        if (cStat != 100)
            protocolo.clear();
        else if (FOpcoes.cStatSincrono != 100)
            cStat = FOpcoes.cStatSincrono, xMotivo = "Lote processado";
    }
    return Responder("MDFeRecepcaoSinc", "mdfeRecepcaoResult",
                     AberturaComUF("retMDFe", tpAmb, cUF, cStat, xMotivo) + protocolo + "</retMDFe>");
}

TRespostaHttp TSimuladorSefaz::ConsultaRecibo(const std::string& pedido, const std::string& cUF) {
    std::string ret = Abertura("retConsReciMDFe", ConteudoDoElemento(pedido, "tpAmb"));
    const std::string recibo = ConteudoDoElemento(pedido, "nRec");
    ret += "<nRec>" + recibo + "</nRec>";
    // Held to the end of the method, because the iterator and the countdown inside the lot must
    // not be touched by another connection meanwhile.
    std::lock_guard trava(FTravaLotes);
    const auto lote = FLotes.find(recibo);
    if (!Validar(pedido, "consReciMDFe_v3.00.xsd").empty()) {
        ret += Situacao(215, "Rejeicao: Falha no schema XML", cUF);
    } else if (lote == FLotes.end()) {
        ret += Situacao(106, "Rejeicao: Lote nao localizado", cUF);
    } else if (lote->second.emProcessamento > 0) {
        // With emProcessamento at 2, the first two valid queries answer 105 and the third 104. The
        // lot is not removed, so later queries get the same protocols again. A query that fails
        // the schema spends nothing.
        --lote->second.emProcessamento;
        ret += Situacao(105, "Lote em processamento", cUF);
    } else {
        ret += Situacao(104, "Lote processado", cUF) + lote->second.protocolos;
    }
    return Responder("MDFeRetRecepcao", "mdfeRetRecepcaoResult", ret + "</retConsReciMDFe>");
}

// Returns the reason for refusing the event and sets cStat, or returns empty text and leaves cStat
// alone when the event may be registered. It changes no state; RecepcaoEvento registers
// afterwards.
std::string TSimuladorSefaz::RecusaDoEvento(const std::string& pedido, int& cStat) const {
    const std::string inf = ConteudoDoElemento(pedido, "infEvento");
    bool ok;
    const TDetalheEvento detalhe = DetalheDoEvento(CodigoParaTpEventoMDFe(ok, ConteudoDoElemento(inf, "tpEvento")));
    const std::string conteudo = Aparar(ConteudoDoElemento(ConteudoDoElemento(pedido, "detEvento"), detalhe.elemento));
    // The detail has a schema of its own, so it is rebuilt as a separate document. Only its inner
    // content was extracted, hence the tag and the namespace are written again around it.
    const std::string parte =
        "<" + detalhe.elemento + " xmlns=\"" + kNameSpaceMDFe + "\">" + conteudo + "</" + detalhe.elemento + ">";
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec);
    std::string erro;
    const auto registro = FEstado.Buscar(ConteudoDoElemento(inf, "chMDFe"));
    const std::string tipo = ConteudoDoElemento(inf, "tpEvento");
    const std::string sequencia = ConteudoDoElemento(inf, "nSeqEvento");
    // An empty elemento is refused even without a schema folder, and being tested before the last
    // check it keeps a nameless fragment from reaching the validator. The comma in each return
    // sets cStat and then yields the text.
    if (!Validar(pedido, "eventoMDFe_v3.00.xsd").empty() || detalhe.elemento.empty() ||
        !Validar(parte, SchemaMDFeParaTexto(detalhe.schema) + "_v3.00.xsd").empty())
        return (cStat = 215), "Rejeicao: Falha no schema XML";
    if (!ssl.VerificarAssinatura(pedido, erro, "infEvento"))
        return (cStat = 297), "Rejeicao: Assinatura difere do calculado";
    if (!registro) return (cStat = 217), "Rejeicao: MDF-e nao consta na base de dados da SEFAZ";
    if (registro->situacao == 101) return (cStat = 218), "Rejeicao: MDF-e ja esta cancelado na base de dados da SEFAZ";
    if (registro->situacao == 132) return (cStat = 609), "Rejeicao: MDF-e ja esta encerrado na base de dados da SEFAZ";
    // O protocolo que o detalhe cita (cancelamento, encerramento, inclusões, pagamento) é o da autorização.
    const std::string protocolo = ConteudoDoElemento(conteudo, "nProt");
    // A detail that cites no protocol passes, since not every event has to name one.
    if (!protocolo.empty() && protocolo != registro->nProt)
        return (cStat = 222), "Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado";
    // Type and sequence together identify an event: the same type with sequence 2 is accepted
    // after sequence 1, while repeating sequence 1 gives 631.
    for (const auto& e : registro->eventos)
        if (e.tpEvento == tipo && std::to_string(e.nSeqEvento) == sequencia)
            return (cStat = 631), "Rejeicao: Duplicidade de evento";
    return {};
}

TRespostaHttp TSimuladorSefaz::RecepcaoEvento(const std::string& pedido) {
    const std::string inf = ConteudoDoElemento(pedido, "infEvento");
    const std::string cOrgao = ConteudoDoElemento(inf, "cOrgao");
    int cStat = 135;
    // The check must come before RegistrarEvento, which runs only when no reason came back. On
    // refusal the reply is built here, with the code that RecusaDoEvento left in cStat.
    const std::string recusa = RecusaDoEvento(pedido, cStat);
    const std::string ret =
        recusa.empty()
            ? FEstado.RegistrarEvento(pedido, cOrgao).retEventoMDFe
            : std::string("<retEventoMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe + "\"><infEvento><tpAmb>" +
                  ConteudoDoElemento(inf, "tpAmb") + "</tpAmb><verAplic>SEFAZSIM-1.0</verAplic><cOrgao>" + cOrgao +
                  "</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + recusa + "</xMotivo><chMDFe>" +
                  ConteudoDoElemento(inf, "chMDFe") + "</chMDFe></infEvento></retEventoMDFe>";
    return Responder("MDFeRecepcaoEvento", "mdfeRecepcaoEventoResult", ret);
}

}  // namespace lumo::sim
