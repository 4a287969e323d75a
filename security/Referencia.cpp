/*
 * Reads what an XML signature declares and finds the element it refers to. LerReferencia extracts
 * the URI, digest algorithm, digest, signature and certificates into a TDadosReferencia;
 * ElementoReferenciado then takes a URI and checks that it names the expected element. Both report
 * failure through msgErro, and neither does any cryptographic check.
 */
#include "security/detalhe/Referencia.h"

#include <algorithm>

#include "core/Hash.h"
#include "core/Texto.h"
#include "security/XmlSeguro.h"
#include "security/XmlSignClass.h"

namespace lumo {

bool LerReferencia(xmlNode* assinatura, TDadosReferencia& ref, std::string& msgErro) {
    xmlNode* reference = xml::BuscarElemento(assinatura->children, "Reference");
    ref.uri = reference ? xml::Atributo(reference, "URI") : std::string();
    // "#abc" becomes "abc", the form in which ElementoReferenciado compares it with the id
    // attribute.
    if (!ref.uri.empty() && ref.uri[0] == '#') ref.uri.erase(0, 1);
    xmlNode* metodo = xml::BuscarElemento(assinatura->children, "SignatureMethod");
    std::string algoritmo = metodo ? xml::Atributo(metodo, "Algorithm") : std::string();
    for (const std::string_view base :
         {std::string_view(assinatura::kNsDSig), std::string_view("http://www.w3.org/2001/04/xmldsig-more#")})
        if (algoritmo.rfind(base, 0) == 0) {
            // Keeps only the upper-cased suffix: an identifier ending in "xmldsig-more#rsa-sha256"
            // leaves "RSA-SHA256".
            algoritmo = MaiusculasAscii(algoritmo.substr(base.size()));
            break;
        }
    // A remaining "://" means that neither known prefix matched. On this return ref already has
    // its new uri, but its other fields are untouched.
    if (algoritmo.empty() || algoritmo.find("://") != std::string::npos) {
        msgErro = "Não foi possivel recuperar o \"Digest Algorithm\" do XML";
        return false;
    }
    if (algoritmo == "RSA-SHA1")
        ref.digest = TSSLDgst::dgstSHA1;
    else if (algoritmo == "RSA-SHA256")
        ref.digest = TSSLDgst::dgstSHA256;
    else if (algoritmo == "RSA-SHA512")
        ref.digest = TSSLDgst::dgstSHA512;
    else {
        // Undoes the upper-casing for the message only, so "RSA-MD5" is reported as "rsa-md5".
        std::transform(algoritmo.begin(), algoritmo.end(), algoritmo.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        msgErro = "Digest Algorithm, \"" + algoritmo + "\" não suportado";
        return false;
    }
    // A missing element reads as empty text, so its absence does not make this function fail.
    const auto conteudo = [&](const char* nome) {
        xmlNode* no = xml::BuscarElemento(assinatura->children, nome);
        return no ? xml::Conteudo(no) : std::string();
    };
    ref.digestValue = DecodificarBase64(conteudo("DigestValue"));
    ref.signatureValue = DecodificarBase64(conteudo("SignatureValue"));
    // Ferramentas que embutem a cadeia escrevem mais de um certificado.
    ref.certificados.clear();
    // Keeps document order; each search resumes after the certificate just read, otherwise it
    // would find the same one forever.
    for (xmlNode* no = xml::BuscarElemento(assinatura->children, "X509Certificate"); no;
         no = xml::BuscarElemento(no->next, "X509Certificate"))
        ref.certificados.push_back(DecodificarBase64(xml::Conteudo(no)));
    return true;
}

xmlNode* ElementoReferenciado(xmlNode* raiz, const std::string& infElement, const std::string& idAttr,
                              const std::string& uri, std::string& msgErro) {
    const auto nome = xml::NomeLocal(infElement);
    xmlNode* assinado = xml::BuscarElemento(raiz, nome);
    if (!assinado) {
        msgErro = "Erro: Falha ao localizar o nó de Assinatura";
        return nullptr;
    }
    // The name must occur exactly once: with two such elements, the one matched here might not be
    // the one the caller goes on to use.
    if (xml::ContarElementos(raiz, nome) != 1 ||
        xml::Atributo(assinado, (idAttr.empty() ? "Id" : idAttr).c_str()) != uri) {
        msgErro = "Referência da assinatura não corresponde ao elemento \"" + infElement + "\"";
        return nullptr;
    }
    return assinado;
}

}  // namespace lumo
