/*
 * Takes a protocol received for a manifest, checks it, copies it into the model and joins it to
 * the signed XML. CopiarProtocolo checks before it writes, so a refused protocol leaves procMDFe
 * as it was. GerarProcessado uses only the protocol's XML; the separate fields reach the model
 * through PreencherProtocolo. When a processed status comes without a number,
 * ProtocoloPelaSituacao queries the situation instead.
 */
#include "engine/detalhe/Protocolo.h"

#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "engine/Consulta.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"

namespace lumo {

std::string RecusaDoProtocolo(const std::string& chaveDoManifesto, const std::string& digestDoManifesto,
                              const std::string& chMDFe, const std::string& nProt, const std::string& digVal) {
    if (Aparar(chMDFe) != chaveDoManifesto)
        return "Autorização não aceita: o protocolo é da chave " + Aparar(chMDFe) + ", não da chave do manifesto (" +
               chaveDoManifesto + ").";
    const std::string numero = Aparar(nProt);
    if (numero.size() != 15 || !SaoDigitos(numero))
        return "Autorização não aceita: o número de protocolo \"" + numero +
               "\" não tem a forma de um protocolo (15 dígitos).";
    // An empty digest is refused by itself; otherwise a manifest without a digest would match a
    // protocol without one.
    if (Aparar(digVal).empty() || Aparar(digVal) != Aparar(digestDoManifesto))
        return "DigestValue do documento " + chaveDoManifesto + " não confere.";
    return {};
}

void CopiarProtocolo(TLumoMDFe& motor, TManifesto& item, const TProtocolo& protocolo) {
    const std::string& digest = item.MDFe().signature.DigestValue;
    // A confirmed status must pass the key, number and digest checks whatever the configuration
    // says. Other statuses face only the digest comparison, and only when ValidarDigest is on and
    // the protocol carries a digest.
    if (TLumoMDFe::cStatConfirmado(protocolo.cStat)) {
        const std::string recusa =
            RecusaDoProtocolo(item.NumID(), digest, protocolo.Chave, protocolo.nProt, protocolo.digVal);
        if (!recusa.empty()) throw EDocumentoRecusado(recusa);
    } else if (motor.Configuracoes().Geral().ValidarDigest && !protocolo.digVal.empty() && protocolo.digVal != digest) {
        throw ELumoMDFeException("DigestValue do documento " + item.NumID() + " não confere.");
    }
    PreencherProtocolo(item.MDFe().procMDFe, protocolo);
    if (motor.OnProtocoloRecebido) motor.OnProtocoloRecebido(item);
}

bool SemNumeroDeProtocolo(const TProtocolo& protocolo) {
    return TLumoMDFe::cStatProcessado(protocolo.cStat) && Aparar(protocolo.nProt).empty();
}

bool ProtocoloPelaSituacao(TLumoMDFe& motor, TManifesto& item) {
    bool tratado;
    motor.FazerLog("Resposta sem número de protocolo para o MDF-e " + item.NumID() + "; consultando a situação.",
                   tratado);
    TMDFeConsulta& consulta = *motor.WebServices().Consulta;
    consulta.SetMDFeChave(item.NumID());
    consulta.Executar();
    // Success is judged by what the item holds after the query, not by what Executar returns.
    return item.Confirmado() && !Aparar(item.MDFe().procMDFe.nProt).empty();
}

std::string MontarProcessado(const std::string& xmlManifesto, const std::string& xmlProtocolo,
                             const std::string& versao) {
    TProcMDFe processado;
    // The manifest is nested inside another document, and XML allows a declaration only at the
    // very start.
    processado.XML_MDFe = SemDeclaracao(xmlManifesto);
    processado.XML_Prot = xmlProtocolo;
    processado.Versao = versao;
    processado.GerarXML();
    return processado.Gerador.ArquivoFormatoXML;
}

void PreencherProtocolo(TProcMDFe& p, const TProtocolo& protocolo) {
    p.tpAmb = protocolo.tpAmb;
    p.verAplic = protocolo.verAplic;
    p.chMDFe = protocolo.Chave;
    p.dhRecbto = protocolo.dhRecbto;
    p.nProt = protocolo.nProt;
    p.digVal = protocolo.digVal;
    p.cStat = protocolo.cStat;
    p.xMotivo = protocolo.xMotivo;
}

void GerarProcessado(TLumoMDFe& motor, TManifesto& item, const TProtocolo& protocolo, const std::string& versao) {
    // The new text must be in place before GravarProcessado writes it. With
    // SalvarApenasMDFeProcessados on, an item that is not Processado gets the joined XML in memory
    // but no file from here.
    item.SetXMLOriginal(MontarProcessado(item.XMLAssinado(), protocolo.XML, versao));
    const auto& arquivos = motor.Configuracoes().Arquivos();
    if (arquivos.Salvar && (item.Processado() || !arquivos.SalvarApenasMDFeProcessados)) item.GravarProcessado();
}

}  // namespace lumo
