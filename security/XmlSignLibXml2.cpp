/*
 * Signs, verifies and schema-validates XML on libxml2 trees. Signing canonicalizes the chosen
 * element, hashes it, inserts the template and hands it over to be filled in; Assinar wraps that
 * with the handling of the XML declaration and line breaks. Verification goes the other way: it
 * recomputes the digest of the referenced content, then tests SignedInfo against the certificates
 * embedded in the signature. Signing problems detected here are thrown, while verification and
 * validation return false with the reason in msgErro.
 */
#include "security/detalhe/XmlSignLibXml2.h"

#include <openssl/evp.h>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "security/OpenSSLCrypt.h"
#include "security/XmlSeguro.h"
#include "security/detalhe/AssinaturaEmFluxo.h"
#include "security/detalhe/Referencia.h"
#include "security/detalhe/ValidadorXsd.h"

namespace lumo {

namespace {

using namespace assinatura;

// Appends libxml2's last error to the message, so call it before another libxml2 operation can
// replace that error.
[[noreturn]] void Falhar(const std::string& mensagem) {
    throw ELumoDFeException(mensagem + xml::DetalheUltimoErro());
}

// Acrescenta o modelo como último filho de docElement e devolve o elemento Signature.
xmlNode* InserirModelo(xmlDoc* doc, const std::string& modelo, const std::string& docElement) {
    // The template is parsed as a small document of its own, under a throwaway root `a`.
    xml::Doc envelope = xml::Ler("<a>" + modelo + "</a>");
    if (!envelope) Falhar("Erro ao inserir o modelo da assinatura");
    xmlNode* destino = xml::BuscarElemento(xmlDocGetRootElement(doc), xml::NomeLocal(docElement));
    // Tested before the copy is made, so the throw leaves no loose node behind.
    if (!destino) throw ELumoDFeException("Nenhum elemento encontrado");
    // The copy is made for `doc`, so nothing in it depends on `envelope`, which is freed on
    // return. The Signature must be unlinked before `copia` is freed, or it would be freed along
    // with its parent.
    xmlNode* copia = xmlDocCopyNode(xmlDocGetRootElement(envelope.get()), doc, 1);
    xmlNode* assinatura = copia->children;
    xmlUnlinkNode(assinatura);
    xmlFreeNode(copia);
    xmlAddChild(destino, assinatura);
    return assinatura;
}

}  // namespace

// The order matters: any old signature goes first, then the content is canonicalized, and only
// then does the new template enter the tree. The digest therefore covers the content without a
// signature, as the enveloped-signature transform in the template declares.
xml::Doc TDFeSSLXmlSignLibXml2::AssinarDocumento(const std::string& texto, const std::string& docElement,
                                                 const std::string& infElement, const std::string& idSignature,
                                                 const std::string& idAttr, const std::string& idSignatureValue) {
    const std::string id = Identificador(texto, docElement, idAttr);
    xml::Doc doc = xml::Ler(texto);
    if (!doc) Falhar("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!raiz) Falhar("Erro: Falha ao localizar o nó Raiz");
    if (xmlNode* antiga = xml::BuscarAssinatura(doc.get(), infElement, "Signature", kNsDSig)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }
    xmlNode* assinado = raiz;
    // The reference and the hashed node must agree. With an id, infElement is hashed and the
    // template says "#id"; without one, the root is hashed and the URI stays empty.
    if (!id.empty()) {
        assinado = xml::BuscarElemento(raiz, xml::NomeLocal(infElement));
        if (!assinado) Falhar("Erro: Falha ao localizar o nó de Assinatura");
    }
    const std::string canonico = xml::Canonizar(doc.get(), assinado);
    if (canonico.empty()) Falhar("Erro ao aplicar transformação C14N");

    xmlNode* assinatura = InserirModelo(doc.get(), Modelo(FDigest, id, idSignature, idSignatureValue), docElement);
    PreencherValores(FCrypt, FDigest, doc.get(), assinatura,
                     CodificarBase64(FCrypt.CalcHash(canonico, FDigest, false)));
    return doc;
}

std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& xmlEntrada, const std::string& docElement,
                                           const std::string& infElement, const std::string&, const std::string&,
                                           const std::string& idSignature, const std::string& idAttr,
                                           const std::string& idSignatureValue) {
    // Remembers whether the caller's text carried the declaration. The tree is read with one and
    // serialized with one, so it is removed again at the end if the input had none.
    const bool utf8 = !DeclaracaoUtf8(xmlEntrada).empty();
    // Storage lent to ComDeclaracaoUtf8, declared here so that it outlives the call that reads the
    // text.
    std::string copia;
    const xml::Doc doc = AssinarDocumento(ComDeclaracaoUtf8(xmlEntrada, copia), docElement, infElement, idSignature,
                                          idAttr, idSignatureValue);
    std::string saida = xml::Serializar(doc.get());
    if (!utf8) saida = SemDeclaracao(saida);
    return SemQuebrasDeLinha(std::move(saida));
}

std::string TDFeSSLXmlSignLibXml2::AssinarElemento(const std::string& xmlEntrada, const std::string& docElement,
                                                   const std::string& infElement) {
    // Tries the streaming signer first; the fallback in the base class comes back to this class's
    // Assinar through virtual dispatch.
    return AssinarElementoPeloTexto(xmlEntrada, docElement, infElement);
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& xmlEntrada, std::string& msgErro,
                                                const std::string& infElement, const std::string&, const std::string&,
                                                const std::string&, const std::string& idAttr) {
    // Confere só com o certificado embutido: o do emitente, carregado, fica onde está.
    xml::Doc doc = xml::Ler(xmlEntrada);
    if (!doc) {
        msgErro = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"" + xml::DetalheUltimoErro();
        return false;
    }
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!raiz) {
        msgErro = "Erro: Falha ao localizar o nó Raiz";
        return false;
    }
    xmlNode* assinatura = xml::BuscarAssinatura(doc.get(), infElement, "Signature", kNsDSig);
    if (!assinatura) {
        msgErro = "Erro: Falha ao localizar o nó de Assinatura";
        return false;
    }
    // The digest algorithm used below comes from `ref`, not from FDigest, so a document is checked
    // with the algorithm recorded for its own signature.
    TDadosReferencia ref;
    if (!LerReferencia(assinatura, ref, msgErro)) return false;

    std::string canonico;
    if (!ref.uri.empty()) {
        xmlNode* assinado = ElementoReferenciado(raiz, infElement, idAttr, ref.uri, msgErro);
        if (!assinado) return false;
        canonico = xml::Canonizar(doc.get(), assinado);
    } else {
        // Sem URI, o documento inteiro sem a assinatura (transformação envelopada).
        xmlNode* pai = assinatura->parent;
        // The signature is taken out only while the document is canonicalized. It must return to
        // the tree: SignedInfo is canonicalized further down with the namespaces of its ancestors,
        // and a detached node would not be freed with `doc`. It returns as the last child, which
        // no longer affects the digest text.
        xmlUnlinkNode(assinatura);
        canonico = xml::Canonizar(doc.get(), nullptr);
        xmlAddChild(pai, assinatura);
    }
    if (ref.digestValue != ResumoOpenSsl(canonico, ref.digest)) {
        msgErro = "DigestValue não confere. Conteúdo de \"" + infElement + "\" foi alterado";
        return false;
    }
    xmlNode* signedInfo = xml::BuscarElemento(assinatura->children, "SignedInfo");
    const std::string canonicoSignedInfo = signedInfo ? xml::CanonizarIsolado(doc.get(), signedInfo) : std::string();
    // This message survives when there are no certificates or none can be decoded. Once one
    // decodes but does not confirm the signature, the message becomes the invalid-signature one.
    msgErro = "Erro ao ler o certificado da assinatura";
    // One matching certificate is enough. If the first of two fails and the second confirms, the
    // message left by the first is cleared and the result is true.
    for (const std::string& der : ref.certificados) {
        // d2i_X509 advances the pointer it receives, so it gets this local one rather than the
        // string's own.
        const auto* inicio = reinterpret_cast<const unsigned char*>(der.data());
        const ossl::Certificado certificado(d2i_X509(nullptr, &inicio, static_cast<long>(der.size())));
        if (!certificado) {
            ossl::UltimoErro();
            continue;
        }
        // A missing SignedInfo or signature value counts as a failed check, never as a pass.
        if (!canonicoSignedInfo.empty() && !ref.signatureValue.empty() &&
            AssinaturaConfere(certificado.get(), canonicoSignedInfo, ref.digest, ref.signatureValue)) {
            msgErro.clear();
            return true;
        }
        msgErro = "Erro: Assinatura é inválida";
    }
    return false;
}

// On success msgErro is left as the caller had it. An invalid document leaves the switch to share
// the error listing below.
bool TDFeSSLXmlSignLibXml2::Validar(const std::string& xmlEntrada, const std::string& arqSchema, std::string& msgErro) {
    const xml::TResultadoXsd resultado = xml::ValidarContraSchema(xmlEntrada, arqSchema);
    switch (resultado.situacao) {
        case xml::TSituacaoXsd::valido:
            return true;
        case xml::TSituacaoXsd::malFormado:
            msgErro = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"" + xml::DetalheUltimoErro();
            return false;
        case xml::TSituacaoXsd::schemaIlegivel:
            msgErro = "Erro: Schema inválido" + xml::ListarErros(resultado.erros, " --> ");
            return false;
        case xml::TSituacaoXsd::contextoDeValidacao:
            msgErro = "Error: não foi possivel criar um contexto de validação para o Schema";
            return false;
        case xml::TSituacaoXsd::invalido:
            break;
    }
    msgErro = xml::ListarErros(resultado.erros, " --> ");
    // Makes sure a document rejected without any listed error still carries a message.
    if (msgErro.empty()) msgErro = "Erro indefinido, ao validar o Documento com o Schema";
    return false;
}

}  // namespace lumo
