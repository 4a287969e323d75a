/*
 * Turns the XML replies of the MDF-e services into the structures of the header. The status reply
 * is parsed as an XML document, while the other readers use the tag reader: rExtrai selects a
 * group at a level, and the reads that follow take their values from that group. This makes the
 * order of calls matter: the root is extracted first, its header is read next, and only then are
 * nested groups selected. Proteger wraps each reader, so a failure comes out as false instead of
 * an exception.
 */
#include "document/RetornosMDFe.h"

#include "document/XmlDocumento.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;

// Os campos comuns do cabeçalho de todo retorno, lidos do grupo atual.
void LerCabecalho(TLeitor& L, TCabecalhoRetorno& r) {
    // Call this right after the level 1 extraction. Names such as tpAmb, cStat and xMotivo also
    // exist inside infProt, so once a nested group is selected the same reads would give the
    // protocol's values instead of the header's.
    r.versao = L.rAtributo("versao");
    r.tpAmb = DeCodigo<TkmrTipoAmbiente>(L.rTexto("tpAmb"));
    r.verAplic = L.rTexto("verAplic");
    r.cStat = static_cast<int>(L.rInteiro("cStat"));
    r.xMotivo = L.rTexto("xMotivo");
    r.cUF = static_cast<int>(L.rInteiro("cUF"));
}

// Executa a leitura e transforma qualquer erro em falso.
template <class Ler>
bool Proteger(Ler ler) {
    // Only exceptions derived from std::exception are absorbed. Fields filled before the throw
    // keep their new values, so after false the object may be partly read.
    try {
        return ler();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool TRetConsStatServ::LerXml() {
    return Proteger([&] {
        TLumoXmlDocument doc;
        doc.LoadFromXml(XmlRetorno);
        const TLumoXmlNode* raiz = doc.Root();
        if (!raiz) return false;
        const auto& filhos = raiz->Childrens();
        const auto texto = [&](const char* nome) {
            // The type given to std::get has to match what LerConteudoNo produces for the field
            // type: string for tcStr, long long for tcInt, TDataHora for tcDatHor. A mismatch
            // throws std::bad_variant_access, which Proteger turns into false.
            return std::get<std::string>(LerConteudoNo(filhos.FindAnyNs(nome), tcStr));
        };
        const auto inteiro = [&](const char* nome) {
            return static_cast<int>(std::get<long long>(LerConteudoNo(filhos.FindAnyNs(nome), tcInt)));
        };
        const auto data = [&](const char* nome) {
            return std::get<TDataHora>(LerConteudoNo(filhos.FindAnyNs(nome), tcDatHor));
        };
        versao = LerConteudoAtributo(raiz->Attributes().Items("versao"));
        tpAmb = DeCodigo<TLumoTipoAmbiente>(texto("tpAmb"));
        verAplic = texto("verAplic");
        cStat = inteiro("cStat");
        xMotivo = texto("xMotivo");
        cUF = inteiro("cUF");
        dhRecbto = data("dhRecbto");
        tMed = inteiro("tMed");
        dhRetorno = data("dhRetorno");
        xObs = texto("xObs");
        return true;
    });
}

bool TretEnvMDFe::LerXml() {
    return Proteger([&] {
        if (Leitor.rExtrai(1, "retEnviMDFe").empty()) return false;
        LerCabecalho(Leitor, *this);
        infRec.nRec = Leitor.rTexto("nRec");
        infRec.dhRecbto = Leitor.rData(tcDatHor, "dhRecbto");
        infRec.tMed = static_cast<int>(Leitor.rInteiro("tMed"));
        return true;
    });
}

bool TRetConsReciDFe::LerXML() {
    return Proteger([&] {
        auto& L = Leitor;
        // The constructor's suffix completes the tag names: with the default "MDFe" the root is
        // "retConsReciMDFe" and the repeated group is "protMDFe".
        if (L.rExtrai(1, "retConsReci" + FGrupoMsg).empty()) return false;
        LerCabecalho(L, *this);
        nRec = L.rTexto("nRec");
        cMsg = static_cast<int>(L.rInteiro("cMsg"));
        xMsg = L.rTexto("xMsg");
        // Cleared before the status test, so reading again with a status other than 104 leaves no
        // protocols from the previous reply.
        ProtDFe.Clear();
        if (cStat != 104) return true;  // só o lote processado traz protocolos
        // The occurrence index starts at 1 and the first empty extraction ends the loop: with two
        // groups, i = 1 and i = 2 add items and i = 3 stops.
        for (int i = 1; !L.rExtrai(2, "prot" + FGrupoMsg, "", i).empty(); ++i) {
            auto& p = ProtDFe.New();
            // The group text is copied before the level 3 extraction makes infProt the current
            // group. A group without infProt remains in the list with only this text filled.
            p.XMLprotDFe = std::string(L.Grupo());
            if (L.rExtrai(3, "infProt").empty()) continue;
            p.Id = L.rAtributo("Id");
            p.tpAmb = DeCodigo<TkmrTipoAmbiente>(L.rTexto("tpAmb"));
            p.verAplic = L.rTexto("verAplic");
            p.chDFe = L.rTexto("chMDFe");
            p.dhRecbto = L.rData(tcDatHor, "dhRecbto");
            p.nProt = L.rTexto("nProt");
            p.digVal = L.rTexto("digVal");
            p.cStat = static_cast<int>(L.rInteiro("cStat"));
            p.xMotivo = L.rTexto("xMotivo");
            p.cMSg = static_cast<int>(L.rInteiro("cMsg"));
            p.xMsg = L.rTexto("xMsg");
        }
        return true;
    });
}

bool TRetConsSitMDFe::LerXml() {
    return Proteger([&] {
        auto& L = Leitor;
        if (L.rExtrai(1, "retConsSitMDFe").empty()) return false;
        LerCabecalho(L, *this);
        // The && keeps the protocol group from being extracted at all under other status codes.
        if ((cStat == 100 || cStat == 101 || cStat == 132) && !L.rExtrai(2, "protMDFe").empty()) {
            XMLprotMDFe = std::string(L.Grupo());
            if (!L.rExtrai(3, "infProt").empty()) {
                protMDFe.tpAmb = DeCodigo<TkmrTipoAmbiente>(L.rTexto("tpAmb"));
                protMDFe.verAplic = L.rTexto("verAplic");
                protMDFe.chMDFe = L.rTexto("chMDFe");
                protMDFe.dhRecbto = L.rData(tcDatHor, "dhRecbto");
                protMDFe.nProt = L.rTexto("nProt");
                protMDFe.digVal = L.rTexto("digVal");
                protMDFe.cStat = static_cast<int>(L.rInteiro("cStat"));
                protMDFe.xMotivo = L.rTexto("xMotivo");
                protMDFe.cMsg = static_cast<int>(L.rInteiro("cMsg"));
                protMDFe.xMsg = L.rTexto("xMsg");
                chMDFe = protMDFe.chMDFe;
            }
            // Goes back to level 2, because procInfraSA is looked up beside protMDFe and not
            // inside infProt.
            if (!L.rExtrai(2, "procInfraSA").empty()) {
                procInfraSA.nProtDTe = L.rTexto("nProtDTe");
                procInfraSA.dhProt = L.rData(tcDatHor, "dhProt");
            }
        }
        // Events are read whatever the status is, since this block is outside the protocol
        // condition.
        procEventoMDFe.Clear();
        for (int i = 1; !L.rExtrai(2, "procEventoMDFe", "", i).empty(); ++i) {
            auto& evento = procEventoMDFe.New().RetEventoMDFe;
            // Each event parses its own copy of the text with its own Leitor, so L stays free to
            // extract the next occurrence. The result of evento.LerXml does not affect the reply:
            // an event that fails to parse stays in the list with its XML.
            evento.XML = std::string(L.Grupo());
            evento.Leitor.SetArquivo(evento.XML);
            evento.LerXml();
        }
        return true;
    });
}

bool TRetConsMDFeNaoEnc::LerXml() {
    return Proteger([&] {
        auto& L = Leitor;
        if (L.rExtrai(1, "retConsMDFeNaoEnc").empty()) return false;
        LerCabecalho(L, *this);
        InfMDFe.Clear();
        // A reply without infMDFe groups still returns true, with the list empty.
        for (int i = 1; !L.rExtrai(2, "infMDFe", "", i).empty(); ++i) {
            auto& item = InfMDFe.New();
            item.chMDFe = L.rTexto("chMDFe");
            item.nProt = L.rTexto("nProt");
        }
        return true;
    });
}

}  // namespace lumo
