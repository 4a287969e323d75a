/*
 * Supplies the default behaviour of a signing provider and the text pieces signers share. Assinar,
 * VerificarAssinatura and Validar throw until a derived class overrides them, while the
 * element-only signing calls build on Assinar or on the streaming signer. The functions in
 * `assinatura` work on plain strings: Identificador finds the id to reference, and Modelo turns it
 * and the digest choice into an unfilled Signature.
 */
#include "security/XmlSignClass.h"

#include <algorithm>
#include <string_view>

#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "security/detalhe/AssinaturaEmFluxo.h"

namespace lumo {

// NomeClasse is virtual, so the message names the derived class that lacks the operation.
std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&) {
    throw ELumoDFeException(NomeClasse() + ".Assinar, não implementado");
}

// Signs the whole document through the virtual Assinar and cuts the Signature out of the result.
// The empty idAttr makes Identificador look for "Id".
std::string TDFeSSLXmlSignClass::AssinarElemento(const std::string& xml, const std::string& docElement,
                                                 const std::string& infElement) {
    return std::string(ElementoBruto(Assinar(xml, docElement, infElement, "", "", "", "", ""), "Signature"));
}

std::string TDFeSSLXmlSignClass::AssinarElementoPeloTexto(const std::string& xml, const std::string& docElement,
                                                          const std::string& infElement) {
    std::string elemento = AssinarElementoEmFluxo(FCrypt, FDigest, xml, docElement, infElement);
    // An empty result from the streaming signer means falling back to the tree. The qualified name
    // is essential: an override of AssinarElemento may call this method, and a virtual call would
    // then recurse without end.
    return elemento.empty() ? TDFeSSLXmlSignClass::AssinarElemento(xml, docElement, infElement) : elemento;
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string&, const std::string&, const std::string&,
                                              const std::string&, const std::string&, const std::string&) {
    throw ELumoDFeException("\"ValidarAssinatura\" não suportado em: " + NomeClasse());
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) {
    throw ELumoDFeException("\"Validar\" não suportado em: " + NomeClasse());
}

namespace assinatura {

std::string MetodoAssinatura(TSSLDgst digest) {
    switch (digest) {
        case TSSLDgst::dgstSHA256:
            return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
        case TSSLDgst::dgstSHA512:
            return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
        default:
            return std::string(kNsDSig) + "rsa-sha1";
    }
}

// For SHA-256 and SHA-512 the digest URIs live under xmlenc# while the signature ones live under
// xmldsig-more#, so neither can be derived from the other.
std::string MetodoResumo(TSSLDgst digest) {
    switch (digest) {
        case TSSLDgst::dgstSHA256:
            return "http://www.w3.org/2001/04/xmlenc#sha256";
        case TSSLDgst::dgstSHA512:
            return "http://www.w3.org/2001/04/xmlenc#sha512";
        default:
            return std::string(kNsDSig) + "sha1";
    }
}

// With docElement "NFe" and `<NFe><infNFe Id="A1">`, the search starts at 0, finds `Id=` at 13 and
// the quotes at 16 and 19, and returns the 2 characters from 17: "A1". An empty docElement
// searches from the start of the text.
std::string Identificador(const std::string& xml, const std::string& docElement, const std::string& idAttr) {
    std::size_t inicio = 0;
    if (!docElement.empty()) {
        inicio = xml.find("<" + docElement);
        if (inicio == std::string::npos) return {};
    }
    const auto atributo = xml.find((idAttr.empty() ? "Id" : idAttr) + "=", inicio);
    if (atributo == std::string::npos) return {};
    const auto aspa = xml.find('"', atributo);
    if (aspa == std::string::npos) throw ELumoDFeException("Não encontrei inicio do URI: aspas inicial");
    const auto fecha = xml.find('"', aspa + 1);
    if (fecha == std::string::npos) throw ELumoDFeException("Não encontrei inicio do URI: aspas final");
    return xml.substr(aspa + 1, fecha - aspa - 1);
}

// `idSignature` and `idSignatureValue` are pasted raw inside their tags, so each must bring its
// own leading space and full attribute syntax, such as ` Id="x"`. An id "A1" gives URI="#A1"; an
// empty one gives URI="", meaning the whole document. DigestValue, SignatureValue and
// X509Certificate are left empty.
std::string Modelo(TSSLDgst digest, const std::string& uri, const std::string& idSignature,
                   const std::string& idSignatureValue) {
    const std::string c14n(kC14N);
    return std::string("<Signature xmlns=\"") + kNsDSig + "\"" + idSignature + ">" +
           "<SignedInfo><CanonicalizationMethod Algorithm=\"" + c14n + "\" />" + "<SignatureMethod Algorithm=\"" +
           MetodoAssinatura(digest) + "\" />" + "<Reference URI=\"" + (uri.empty() ? "" : "#" + uri) + "\">" +
           "<Transforms><Transform Algorithm=\"" + kNsDSig + "enveloped-signature\" />" + "<Transform Algorithm=\"" +
           c14n + "\" /></Transforms>" + "<DigestMethod Algorithm=\"" + MetodoResumo(digest) +
           "\" /><DigestValue></DigestValue>" + "</Reference></SignedInfo><SignatureValue" + idSignatureValue +
           "></SignatureValue>" +
           "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>";
}

std::string SemQuebrasDeLinha(std::string texto) {
    texto.erase(std::remove_if(texto.begin(), texto.end(), [](char c) { return c == '\r' || c == '\n'; }), texto.end());
    return texto;
}

}  // namespace assinatura

}  // namespace lumo
