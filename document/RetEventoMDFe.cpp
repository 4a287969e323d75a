#include "document/RetEventoMDFe.h"

#include "document/ChaveAcesso.h"
#include "document/detalhe/InfPag.h"

namespace lumo {

namespace {
using enum TkmrTipoCampo;

TkmrTpEvento TipoDoEvento(TLeitor& L) {
    bool ok;
    return CodigoParaTpEventoMDFe(ok, L.rTexto("tpEvento"));
}
}  // namespace

int TInfEvento::OrgaoDoEvento() const {
    return cOrgao != 0 ? cOrgao : ExtrairUFChaveAcesso(chMDFe);
}

bool TRetEventoMDFe::LerXml() {
    try {
        bool lido = false;
        if (!Leitor.rExtrai(1, "eventoMDFe").empty() && !Leitor.rExtrai(2, "infEvento").empty()) {
            lido = LerPedido();
        }
        if (Leitor.rExtrai(1, "retEnvEvento").empty() && Leitor.rExtrai(1, "retEventoMDFe").empty()) return lido;
        LerRetornos();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRetEventoMDFe::LerPedido() {
    auto& L = Leitor;
    auto& e = InfEvento;
    e.Id = L.rAtributo("Id");
    e.cOrgao = static_cast<int>(L.rInteiro("cOrgao"));
    e.tpAmb = DeCodigo<TkmrTipoAmbiente>(L.rTexto("tpAmb"));
    e.CNPJCPF = L.rCampoCNPJCPF();
    e.chMDFe = L.rTexto("chMDFe");
    e.dhEvento = L.rData(tcDatHor, "dhEvento");
    e.tpEvento = TipoDoEvento(L);
    e.nSeqEvento = static_cast<int>(L.rInteiro("nSeqEvento"));
    if (!L.rExtrai(3, "detEvento").empty()) {
        e.versaoEvento = L.rAtributo("versaoEvento");
        LerDetalhe();
    }
    LerInfSolicNFF(L, 3, e.infSolicNFF);
    LerInfPAA(L, 3, e.infPAA);
    // A assinatura do próprio evento: o PAA também tem um SignatureValue, antes dela.
    if (L.rExtrai(2, "Signature").empty()) L.GrupoDoNivel(1);
    signature.URI = L.rAtributo("URI", "Reference");
    signature.DigestValue = L.rTexto("DigestValue");
    signature.SignatureValue = L.rTexto("SignatureValue");
    signature.X509Certificate = L.rTexto("X509Certificate");
    return true;
}

void TRetEventoMDFe::LerDetalhe() {
    auto& L = Leitor;
    auto& d = InfEvento.detEvento;
    d.descEvento = L.rTexto("descEvento");
    d.nProt = L.rTexto("nProt");
    d.dtEnc = L.rData(tcDat, "dtEnc");
    d.cUF = static_cast<int>(L.rInteiro("cUF"));
    d.cMun = static_cast<int>(L.rInteiro("cMun"));
    d.xJust = L.rTexto("xJust");
    d.xNome = L.rTexto("xNome");
    d.CPF = L.rTexto("CPF");
    d.indEncPorTerceiro = L.rTexto("indEncPorTerceiro") == "1" ? TIndicador::tiSim : TIndicador::tiNao;
    d.cMunCarrega = static_cast<int>(L.rInteiro("cMunCarrega"));
    d.xMunCarrega = L.rTexto("xMunCarrega");
    if (!L.rExtrai(4, "infViagens").empty()) {
        d.infViagens.qtdViagens = static_cast<int>(L.rInteiro("qtdViagens"));
        d.infViagens.nroViagem = static_cast<int>(L.rInteiro("nroViagem"));
    }
    d.infDoc.Clear();
    for (int i = 1; !L.rExtrai(4, "infDoc", "", i).empty(); ++i) {
        auto& doc = d.infDoc.New();
        doc.cMunDescarga = static_cast<int>(L.rInteiro("cMunDescarga"));
        doc.xMunDescarga = L.rTexto("xMunDescarga");
        doc.chNFe = L.rTexto("chNFe");
    }
    d.infPag.Clear();
    for (int i = 1; !L.rExtrai(4, "infPag", "", i).empty(); ++i) LerInfPag(L, 5, d.infPag.New(), false);
}

void TRetEventoMDFe::LerRetornos() {
    auto& L = Leitor;
    versao = L.rAtributo("versao");
    retEvento.Clear();
    for (int i = 1; !L.rExtrai(2, "infEvento", "", i).empty(); ++i) {
        auto& r = retEvento.New().RetInfEvento;
        r.XML = std::string(L.Grupo());
        r.Id = L.rAtributo("Id");
        r.tpAmb = DeCodigo<TkmrTipoAmbiente>(L.rTexto("tpAmb"));
        r.verAplic = L.rTexto("verAplic");
        r.cOrgao = static_cast<int>(L.rInteiro("cOrgao"));
        r.cStat = static_cast<int>(L.rInteiro("cStat"));
        r.xMotivo = L.rTexto("xMotivo");
        r.chMDFe = L.rTexto("chMDFe");
        r.tpEvento = TipoDoEvento(L);
        r.xEvento = L.rTexto("xEvento");
        r.nSeqEvento = static_cast<int>(L.rInteiro("nSeqEvento"));
        r.dhRegEvento = L.rData(tcDatHor, "dhRegEvento");
        r.nProt = L.rTexto("nProt");
        tpAmb = r.tpAmb;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
    }
    if (retEvento.Count() == 0) retEvento.New();
}

}  // namespace lumo
