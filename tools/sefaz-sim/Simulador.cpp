#include "Simulador.h"

#include <map>

#include "document/TiposMDFe.h"
#include "engine/RespostaSoap.h"
#include "security/DFeSSL.h"

namespace lumo::sim {

namespace {

constexpr const char* kSoap = "http://www.w3.org/2003/05/soap-envelope";

std::string Envelope(const std::string& corpo) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + kSoap +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
           corpo + "</soap:Body></soap:Envelope>";
}

}  // namespace

std::string FalhaSoap(const std::string& texto) {
    return Envelope("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
                    "<soap:Text xml:lang=\"pt-BR\">" + texto + "</soap:Text></soap:Reason></soap:Fault>");
}

TRespostaHttp TSimuladorSefaz::Atender(const TPedidoHttp& pedido) {
    TRespostaHttp resposta;
    switch (FOpcoes.modo) {
        case TModoSimulador::derrubar: resposta.derrubar = true; return resposta;
        case TModoSimulador::falha500: return {500, "application/soap+xml; charset=utf-8", {}, FalhaSoap("Falha simulada")};
        case TModoSimulador::redirecionar: return {302, "text/html", {{"Location", FOpcoes.destino}}, ""};
        default: break;
    }
    const std::string dados = ExtrairConteudoTag(pedido.corpo, "mdfeDadosMsg");
    const std::string cUF = ExtrairConteudoTag(pedido.corpo, "cUF");
    if (dados.find("<consStatServMDFe") != std::string::npos) resposta = StatusServico(dados, cUF);
    else if (dados.find("<consSitMDFe") != std::string::npos) resposta = ConsultaSituacao(dados, cUF);
    else if (dados.find("<consMDFeNaoEnc") != std::string::npos) resposta = ConsultaNaoEncerrados(dados, cUF);
    else resposta = {500, "application/soap+xml; charset=utf-8", {}, FalhaSoap("Serviço não reconhecido")};
    if (FOpcoes.modo == TModoSimulador::lento) resposta.atrasoMs = FOpcoes.atrasoMs;
    return resposta;
}

TRespostaHttp TSimuladorSefaz::Responder(const std::string& servico, const std::string& resultado,
                                         const std::string& corpo) const {
    return {200, "application/soap+xml; charset=utf-8", {},
            Envelope("<" + resultado + " xmlns=\"" + kNameSpaceMDFe + "/wsdl/" + servico + "\">" + corpo + "</" +
                     resultado + ">")};
}

std::string TSimuladorSefaz::Validar(const std::string& xml, const std::string& schema) const {
    if (FOpcoes.pastaSchemas.empty()) return {};
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    std::string erro;
    return ssl.Validar(xml, FOpcoes.pastaSchemas + "/" + schema, erro) ? std::string() : erro.empty() ? "inválido" : erro;
}

TRespostaHttp TSimuladorSefaz::StatusServico(const std::string& pedido, const std::string& cUF) const {
    const std::string tpAmb = ExtrairConteudoTag(pedido, "tpAmb");
    std::string ret = std::string("<retConsStatServMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe + "\"><tpAmb>" +
                      (tpAmb.empty() ? "2" : tpAmb) + "</tpAmb><verAplic>SEFAZSIM-1.0</verAplic>";
    if (const std::string erro = Validar(pedido, "consStatServMDFe_v3.00.xsd"); !erro.empty())
        ret += "<cStat>215</cStat><xMotivo>Rejeicao: Falha no schema XML</xMotivo>";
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

std::string Situacao(int cStat, const std::string& xMotivo, const std::string& cUF) {
    return "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>" +
           (cUF.empty() ? std::string("43") : cUF) + "</cUF>";
}

}  // namespace

TRespostaHttp TSimuladorSefaz::ConsultaSituacao(const std::string& pedido, const std::string& cUF) const {
    std::string ret = Abertura("retConsSitMDFe", Elemento(pedido, "tpAmb"));
    const auto registro = FEstado.Buscar(Elemento(pedido, "chMDFe"));
    if (!Validar(pedido, "consSitMDFe_v3.00.xsd").empty()) {
        ret += Situacao(215, "Rejeicao: Falha no schema XML", cUF);
    } else if (!registro) {
        ret += Situacao(217, "Rejeicao: MDF-e nao consta na base de dados da SEFAZ", cUF);
    } else {
        static const std::map<int, std::string> kMotivos = {{100, "Autorizado o uso do MDF-e"},
                                                            {101, "Cancelamento de MDF-e homologado"},
                                                            {132, "Encerramento de MDF-e homologado"}};
        ret += Situacao(registro->situacao, kMotivos.at(registro->situacao), cUF) + registro->protMDFe;
        for (const auto& evento : registro->eventos) ret += evento.procEventoMDFe;
    }
    return Responder("MDFeConsulta", "mdfeConsultaMDFResult", ret + "</retConsSitMDFe>");
}

TRespostaHttp TSimuladorSefaz::ConsultaNaoEncerrados(const std::string& pedido, const std::string& cUF) const {
    std::string ret = Abertura("retConsMDFeNaoEnc", Elemento(pedido, "tpAmb"));
    const std::string emitente = Elemento(pedido, "CNPJ").empty() ? Elemento(pedido, "CPF") : Elemento(pedido, "CNPJ");
    const auto abertos = FEstado.NaoEncerrados(emitente);
    if (!Validar(pedido, "consMDFeNaoEnc_v3.00.xsd").empty()) {
        ret += Situacao(215, "Rejeicao: Falha no schema XML", cUF);
    } else if (abertos.empty()) {
        ret += Situacao(112, "Consulta nao encerrados nao localizou MDF-e nessa situacao", cUF);
    } else {
        ret += Situacao(111, "Consulta nao encerrados localizou MDF-e nessa situacao", cUF);
        for (const auto& m : abertos)
            ret += "<infMDFe><chMDFe>" + m.chave + "</chMDFe><nProt>" + m.nProt + "</nProt></infMDFe>";
    }
    return Responder("MDFeConsNaoEnc", "mdfeConsNaoEncResult", ret + "</retConsMDFeNaoEnc>");
}

}  // namespace lumo::sim
