#include "Estado.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/TiposMDFe.h"

namespace lumo::sim {

namespace {

constexpr const char* kVerAplic = "SEFAZSIM-1.0";

std::string Atributo(const std::string& xml, const std::string& nome) {
    return TextoEntre(xml, nome + "=\"", "\"");
}

std::string DescricaoDoEvento(const std::string& tipo) {
    if (tipo == "110111") return "Cancelamento";
    if (tipo == "110112") return "Encerramento";
    if (tipo == "110114") return "Inclusao Condutor";
    if (tipo == "110115") return "Inclusao DF-e";
    return "Evento";
}

}  // namespace

std::string AgoraBrasilia() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 3 * 3600;
    std::tm partes{};
    gmtime_r(&t, &partes);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S-03:00", &partes);
    return buf;
}

std::string TEstadoSefaz::ProximoProtocolo() {
    std::lock_guard trava(FTrava);
    char buf[32];
    std::snprintf(buf, sizeof buf, "9%02d%012lld", 25, ++FSequencia);
    return buf;
}

TManifestoRegistrado TEstadoSefaz::Autorizar(const std::string& xmlMDFe) {
    TManifestoRegistrado r;
    r.chave = LimparChave(Atributo(xmlMDFe.substr(xmlMDFe.find("<infMDFe")), "Id"));
    const std::string emit = ConteudoDoElemento(xmlMDFe, "emit");
    r.CNPJCPF =
        ConteudoDoElemento(emit, "CNPJ").empty() ? ConteudoDoElemento(emit, "CPF") : ConteudoDoElemento(emit, "CNPJ");
    r.tpAmb = ConteudoDoElemento(ConteudoDoElemento(xmlMDFe, "ide"), "tpAmb");
    r.digVal = ConteudoDoElemento(xmlMDFe, "DigestValue");
    r.nProt = ProximoProtocolo();
    r.dhRecbto = AgoraBrasilia();
    r.protMDFe = "<protMDFe versao=\"3.00\"><infProt><tpAmb>" + r.tpAmb + "</tpAmb><verAplic>" + kVerAplic +
                 "</verAplic><chMDFe>" + r.chave + "</chMDFe><dhRecbto>" + r.dhRecbto + "</dhRecbto><nProt>" + r.nProt +
                 "</nProt><digVal>" + r.digVal +
                 "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>";
    std::lock_guard trava(FTrava);
    FManifestos[r.chave] = r;
    return r;
}

std::optional<TManifestoRegistrado> TEstadoSefaz::Buscar(const std::string& chave) const {
    std::lock_guard trava(FTrava);
    const auto achado = FManifestos.find(chave);
    if (achado == FManifestos.end()) return std::nullopt;
    return achado->second;
}

TEventoRegistrado TEstadoSefaz::RegistrarEvento(const std::string& xmlEvento, const std::string& cOrgao) {
    const std::string inf = ConteudoDoElemento(xmlEvento, "infEvento");
    TEventoRegistrado e;
    e.tpEvento = ConteudoDoElemento(inf, "tpEvento");
    e.nSeqEvento = std::atoi(ConteudoDoElemento(inf, "nSeqEvento").c_str());
    e.nProt = ProximoProtocolo();
    const std::string chave = ConteudoDoElemento(inf, "chMDFe");
    const std::string evento = xmlEvento.substr(xmlEvento.find("<eventoMDFe"));
    const std::string retorno = "<infEvento Id=\"ID" + e.nProt + "\"><tpAmb>" + ConteudoDoElemento(inf, "tpAmb") +
                                "</tpAmb><verAplic>" + kVerAplic + "</verAplic><cOrgao>" + cOrgao +
                                "</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado ao MDF-e</xMotivo>"
                                "<chMDFe>" +
                                chave + "</chMDFe><tpEvento>" + e.tpEvento + "</tpEvento><xEvento>" +
                                DescricaoDoEvento(e.tpEvento) + "</xEvento><nSeqEvento>" +
                                std::to_string(e.nSeqEvento) + "</nSeqEvento><dhRegEvento>" + AgoraBrasilia() +
                                "</dhRegEvento><nProt>" + e.nProt + "</nProt></infEvento>";
    e.retEventoMDFe =
        std::string("<retEventoMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe + "\">" + retorno + "</retEventoMDFe>";
    e.procEventoMDFe = std::string("<procEventoMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe + "\">" + evento +
                       "<retEventoMDFe versao=\"3.00\">" + retorno + "</retEventoMDFe></procEventoMDFe>";
    std::lock_guard trava(FTrava);
    auto& registro = FManifestos.at(chave);
    registro.eventos.push_back(e);
    if (e.tpEvento == "110111") registro.situacao = 101;
    if (e.tpEvento == "110112") registro.situacao = 132;
    return e;
}

std::vector<TManifestoRegistrado> TEstadoSefaz::NaoEncerrados(const std::string& CNPJCPF) const {
    std::lock_guard trava(FTrava);
    std::vector<TManifestoRegistrado> lista;
    for (const auto& [chave, r] : FManifestos)
        if (r.CNPJCPF == CNPJCPF && r.situacao == 100) lista.push_back(r);
    return lista;
}

}  // namespace lumo::sim
