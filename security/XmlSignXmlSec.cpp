/*
 * Signs XML through xmlsec, checks existing signatures and validates text against an XSD schema.
 * Signing turns the text into a tree with its IDs registered, finds or inserts a signature
 * template, lets xmlsec fill it in place, then serializes the tree and rewrites the certificate
 * block as text. Verification builds the same kind of tree, checks which element the reference
 * names, and tries the embedded certificates one by one. Both paths must pass through the
 * process-wide xmlsec initialization before creating a context. Signing a single element from its
 * text, and schema validation, do without that step.
 */
#include "security/detalhe/XmlSignXmlSec.h"

#include <cstdlib>
#include <mutex>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "security/CryptClass.h"
#include "security/Posse.h"
#include "security/XmlSeguro.h"
#include "security/detalhe/Credencial.h"
#include "security/detalhe/Referencia.h"
#include "security/detalhe/ValidadorXsd.h"
#include "security/detalhe/XmlSecSobDemanda.h"

namespace lumo {

namespace {

using namespace assinatura;

using ContextoDSig = TPosse<xmlSecDSigCtx, xmlsec::LiberarContexto>;
using Chave = TPosse<xmlSecKey, xmlsec::LiberarChave>;

// Runs the setup once per process. A step that reports failure leaves its message in falha, and
// every later call throws that same message without trying again. An exception that escapes the
// lambda, such as XmlSec() not finding the library, leaves the flag unset, so the next call starts
// over.
void IniciarXmlSec() {
    static std::once_flag vez;
    static std::string falha;
    std::call_once(vez, [] {
        xml::IniciarLibXml();
        ossl::GarantirProvedores();
        const xmlsec::TFuncoes& x = xmlsec::XmlSec();
        // The chain stops at the first failure: the core comes up first, then the loaded library
        // must be ABI compatible with 1.2.20, and just then is the OpenSSL layer started.
        if (x.Init() < 0) {
            falha = "Falha ao inicializar Biblioteca XMLSec.";
        } else if (x.CheckVersionExt(1, 2, 20, xmlSecCheckVersionABICompatible) != 1) {
            falha = "Essa versão da Biblioteca XMLSec não é compatível com o Lumo.";
        } else if (x.AppInit(nullptr) < 0 || x.CryptoInit() < 0) {
            falha = "Falha ao inicializar a Biblioteca de Criptografia do XMLSec [openssl]";
        } else {
            // Registered once all steps have succeeded, and it undoes them in reverse order.
            // atexit takes a plain function, so the lambda cannot capture x and fetches the table
            // again.
            std::atexit([] {
                const xmlsec::TFuncoes& x = xmlsec::XmlSec();
                x.CryptoShutdown();
                x.AppShutdown();
                x.Shutdown();
            });
        }
    });
    if (!falha.empty()) throw ELumoDFeException(falha);
}

// O nome qualificado de um elemento, como um DOCTYPE o compararia.
std::string NomeQualificado(const xmlNode* no) {
    // Without a prefix the local name is returned alone; with prefix "a" and name "item" the
    // result is "a:item". The prefix is compared as written, not the namespace URI it stands for.
    const std::string nome = reinterpret_cast<const char*>(no->name);
    if (!no->ns || !no->ns->prefix) return nome;
    return reinterpret_cast<const char*>(no->ns->prefix) + (":" + nome);
}

// Registra como ID o atributo de identificação de cada infElement, em ordem de documento
// (o primeiro de um valor repetido vale): o que "<!ATTLIST infElement Id ID #IMPLIED>" faria
// na leitura, sem copiar o texto para pôr o DOCTYPE na frente. A referência "#Id" acha o
// elemento por ele.
void RegistrarIds(xmlDoc* doc, xmlNode* no, const std::string& infElement, const xmlChar* atributo) {
    // The loop walks the siblings and the recursion goes down into the children, so an element is
    // registered before its descendants and recursion depth follows the nesting of the document.
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        // The null namespace asks for an attribute without a prefix. The type test is needed
        // because libxml2 may answer with a default declared in a DTD, which is not an attribute
        // node.
        if (NomeQualificado(no) == infElement)
            if (xmlAttr* id = xmlHasNsProp(no, atributo, nullptr); id && id->type == XML_ATTRIBUTE_NODE) {
                xml::Texto valor(xmlNodeListGetString(doc, id->children, 1));
                if (valor) xmlAddID(nullptr, doc, valor.get(), id);
            }
        RegistrarIds(doc, no->children, infElement, atributo);
    }
}

// With no infElement nothing is registered, so a "#Id" reference finds no target through this
// step. An empty idAttr means "Id".
void RegistrarIds(xmlDoc* doc, const std::string& infElement, const std::string& idAttr) {
    if (infElement.empty()) return;
    RegistrarIds(doc, xmlDocGetRootElement(doc), infElement,
                 reinterpret_cast<const xmlChar*>(idAttr.empty() ? "Id" : idAttr.c_str()));
}

// O documento com os IDs registrados; nulo quando não se lê. Um DOCTYPE no documento
// poderia declarar entidades e IDs por conta própria: recusado, como antes, quando o nosso
// era posto na frente dele.
xml::Doc LerComIds(const std::string& texto, const std::string& infElement, const std::string& idAttr) {
    xml::Doc doc = xml::Ler(texto);
    if (doc && doc->intSubset) doc.reset();
    if (doc) RegistrarIds(doc.get(), infElement, idAttr);
    return doc;
}

// Returns what lies between the first two double quotes, or aspas when there are not two. For
// xmlns:d="urn:x" the quotes are at 9 and 15, so 5 characters from position 10 give urn:x. Callers
// pass the same text twice, so a bare URI comes back unchanged.
std::string Entre(const std::string& texto, const std::string& aspas) {
    const auto a = texto.find('"');
    const auto b = a == std::string::npos ? a : texto.find('"', a + 1);
    return b == std::string::npos ? aspas : texto.substr(a + 1, b - a - 1);
}

xmlSecSize Tamanho(const std::string& s) {
    return static_cast<xmlSecSize>(s.size());
}
const xmlSecByte* Bytes(const std::string& s) {
    return reinterpret_cast<const xmlSecByte*>(s.data());
}

// O par que o provedor já leu: o PFX não é relido nem decifrado de novo.
Chave ChaveDoPar(const TCredencial& par) {
    Chave chave(xmlsec::XmlSec().KeyCreate());
    if (!chave) throw std::bad_alloc();
    // The adopted key data will free the EVP_PKEY when destroyed, while the credential keeps its
    // own pointer. The extra reference lets both release it.
    EVP_PKEY_up_ref(par.Chave.get());
    xmlSecKeyDataPtr valor = xmlsec::XmlSec().EvpKeyAdopt(par.Chave.get());
    // If adoption fails the extra reference is still ours and is dropped here. Once adopted, it
    // belongs to valor, and destroying valor on the next failure releases it too.
    if (!valor) EVP_PKEY_free(par.Chave.get());
    if (!valor || xmlsec::XmlSec().KeySetValue(chave.get(), valor) < 0) {
        if (valor) xmlsec::XmlSec().KeyDataDestroy(valor);
        throw ELumoDFeException("Erro: Falha ao ler a Chave Privada de DadosPFX");
    }
    xmlSecKeyDataPtr x509 = xmlsec::XmlSec().KeyEnsureData(chave.get(), xmlsec::XmlSec().KeyDataX509GetKlass());
    // The certificate goes in twice, first as the one matching the key and then as an ordinary
    // certificate. Each adoption takes ownership of what it receives, hence one copy per turn.
    for (const bool doAssinante : {true, false}) {
        ossl::Certificado copia(X509_dup(par.Certificado.get()));
        const int r = !x509 || !copia ? -1
                      : doAssinante   ? xmlsec::XmlSec().KeyDataX509AdoptKeyCert(x509, copia.get())
                                      : xmlsec::XmlSec().KeyDataX509AdoptCert(x509, copia.get());
        if (r < 0) throw ELumoDFeException("Erro: Falha ao ler o certificado de DadosPFX");
        // Ownership passes to xmlsec on success alone, so the copy is let go after the check; on
        // failure copia still frees it.
        copia.release();
    }
    return chave;
}

// A xmlsec sobre a OpenSSL 3 só aceita para assinar uma chave RSA cujo expoente privado ela
// consegue ler, o que um token nunca entrega: com A3, a assinatura é da LibXml2.
void RecusarChaveNoDispositivo(const TDFeSSLCryptClass& crypt) {
    if (crypt.ChaveNoDispositivo())
        throw ELumoDFeException(
            "A assinatura pela xmlsec não usa chave em token ou cartão (A3); escolha a "
            "biblioteca de assinatura LibXml2 (a combinação WinCrypt já a usa)");
}

// The result holds its own key reference and certificate copies, so it does not depend on par
// staying alive.
Chave ChaveDeAssinatura(const TDFeSSLCryptClass& crypt) {
    RecusarChaveNoDispositivo(crypt);
    const auto par = crypt.Credencial();
    if (!par) throw ELumoDFeException("Certificado sem chave privada para assinar");
    return ChaveDoPar(*par);
}

}  // namespace

// Takes the line breaks out of the whole text, then edits the signature so that its certificate
// data is exactly the signer's DER. Without a Signature element, the text returns with just the
// line breaks removed.
std::string NormalizarAssinatura(std::string xml, const std::string& DERBase64) {
    xml = SemQuebrasDeLinha(std::move(xml));
    // Só dentro da assinatura: o documento pode ter outros SignatureValue (o do PAA).
    const std::string_view elemento = ElementoBruto(xml, "Signature");
    if (elemento.empty()) return xml;
    // elemento is a view into xml, so its offset is taken and its text copied before xml changes;
    // the final replace puts the edited copy back at that offset.
    const std::size_t posicao = static_cast<std::size_t>(elemento.data() - xml.data());
    std::string assinatura(elemento);
    const std::string certificado = "<X509Certificate>" + DERBase64 + "</X509Certificate>";
    // Replaces what is between the two tags and keeps the tags. In "<X509Data>abc</X509Data>" a is
    // 0 and b is 13, so 3 characters from position 10 are replaced. Returns false, changing
    // nothing, if either tag is absent.
    auto substituirConteudo = [&](const std::string& abre, const std::string& fecha, const std::string& novo) {
        const auto a = assinatura.find(abre);
        const auto b = a == std::string::npos ? a : assinatura.find(fecha, a);
        if (b == std::string::npos) return false;
        assinatura.replace(a + abre.size(), b - a - abre.size(), novo);
        return true;
    };
    // With no X509Data to refill, the whole content of KeyInfo becomes a new X509Data around the
    // certificate.
    if (!substituirConteudo("<X509Data>", "</X509Data>", certificado))
        substituirConteudo("<KeyInfo>", "</KeyInfo>", "<X509Data>" + certificado + "</X509Data>");
    // Blanks and tabs are dropped from the signature value through the end of the key data, where
    // base64 gives them no meaning. The search wants the bare tag, so a SignatureValue with
    // attributes skips this step.
    const auto inicio = assinatura.find("<SignatureValue>");
    const auto fim = inicio == std::string::npos ? inicio : assinatura.find("</KeyInfo>", inicio);
    if (fim != std::string::npos) {
        std::string trecho = assinatura.substr(inicio, fim - inicio);
        std::erase_if(trecho, [](char c) { return c == ' ' || c == '\t'; });
        assinatura.replace(inicio, fim - inicio, trecho);
    }
    xml.replace(posicao, elemento.size(), assinatura);
    return xml;
}

xml::Doc TDFeSSLXmlSignXmlSec::AssinarDocumento(const std::string& texto, const std::string& docElement,
                                                const std::string& infElement, const std::string& signatureNode,
                                                const std::string& selectionNamespaces, const std::string& idSignature,
                                                const std::string& idAttr, const std::string& idSignatureValue) {
    IniciarXmlSec();
    // Must come before ChaveDeAssinatura, which takes the key from the loaded credential.
    FCrypt.CarregarCertificadoSeNecessario();
    ContextoDSig ctx(xmlsec::XmlSec().DSigCtxCreate(nullptr));
    if (!ctx) throw ELumoDFeException("Erro: Falha ao criar Ctx \"xmlSecDSigCtxCreate\"");
    // The context owns signKey and destroys it along with itself, so the holder gives it up here.
    ctx->signKey = ChaveDeAssinatura(FCrypt).release();

    const std::string id = Identificador(texto, docElement, idAttr);
    xml::Doc doc = LerComIds(texto, infElement, idAttr);
    if (!doc) throw ELumoDFeException("Erro: Falha ao interpretar o XML \"xmlParseDoc\"" + xml::DetalheUltimoErro());
    const std::string nome = signatureNode.empty() ? "Signature" : std::string(xml::NomeLocal(signatureNode));
    const std::string ns = selectionNamespaces.empty() ? kNsDSig : Entre(selectionNamespaces, selectionNamespaces);
    // A signature already present serves as the template and is filled in place; a new one is
    // built just when none is found.
    xmlNode* assinatura = xml::BuscarAssinatura(doc.get(), infElement, nome, ns);
    if (!assinatura) {
        xml::Doc envelope = xml::Ler("<a>" + Modelo(FDigest, id, idSignature, idSignatureValue) + "</a>");
        xmlNode* destino = xml::BuscarElemento(xmlDocGetRootElement(doc.get()), xml::NomeLocal(docElement));
        if (!envelope || !destino) throw ELumoDFeException("Nenhum elemento encontrado");
        // The node belongs to envelope, which is freed at the end of this block, so a deep copy
        // made for doc is what gets attached.
        assinatura = xmlDocCopyNode(xmlDocGetRootElement(envelope.get())->children, doc.get(), 1);
        xmlAddChild(destino, assinatura);
    }
    // Accepts an empty URI or a "#Id" within the document; a reference to a file or a network
    // address is refused.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    if (const int r = xmlsec::XmlSec().DSigCtxSign(ctx.get(), assinatura); r < 0)
        throw ELumoDFeException("Erro " + std::to_string(r) + ": Falha ao assinar o Documento\r\n" +
                                xml::DetalheUltimoErro());
    return doc;
}

std::string TDFeSSLXmlSignXmlSec::Assinar(const std::string& xmlEntrada, const std::string& docElement,
                                          const std::string& infElement, const std::string& signatureNode,
                                          const std::string& selectionNamespaces, const std::string& idSignature,
                                          const std::string& idAttr, const std::string& idSignatureValue) {
    // Remembers whether the caller's text had the declaration, so that the one added for parsing
    // is removed again from the output.
    const bool utf8 = !DeclaracaoUtf8(xmlEntrada).empty();
    std::string copia;
    const xml::Doc doc = AssinarDocumento(ComDeclaracaoUtf8(xmlEntrada, copia), docElement, infElement, signatureNode,
                                          selectionNamespaces, idSignature, idAttr, idSignatureValue);
    std::string saida = xml::Serializar(doc.get());
    if (!utf8) saida = SemDeclaracao(saida);
    // The certificate data is read after AssinarDocumento, which is what loads the certificate if
    // needed.
    return NormalizarAssinatura(std::move(saida), FCrypt.DadosCertificado.DERBase64);
}

// O resumo e a assinatura RSA de um documento grande saem da forma canônica lida do texto
// (a árvore da xmlsec custaria várias vezes o texto); os bytes são os que a xmlsec daria.
std::string TDFeSSLXmlSignXmlSec::AssinarElemento(const std::string& xmlEntrada, const std::string& docElement,
                                                  const std::string& infElement) {
    RecusarChaveNoDispositivo(FCrypt);
    return AssinarElementoPeloTexto(xmlEntrada, docElement, infElement);
}

bool TDFeSSLXmlSignXmlSec::VerificarAssinatura(const std::string& xmlEntrada, std::string& msgErro,
                                               const std::string& infElement, const std::string& signatureNode,
                                               const std::string& selectionNamespaces, const std::string&,
                                               const std::string& idAttr) {
    IniciarXmlSec();
    xml::Doc doc = LerComIds(xmlEntrada, infElement, idAttr);
    if (!doc) {
        msgErro = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"" + xml::DetalheUltimoErro();
        return false;
    }
    const std::string nome = signatureNode.empty() ? "Signature" : std::string(xml::NomeLocal(signatureNode));
    const std::string ns = selectionNamespaces.empty() ? kNsDSig : Entre(selectionNamespaces, selectionNamespaces);
    xmlNode* assinatura = xml::BuscarAssinatura(doc.get(), infElement, nome, ns);
    if (!assinatura) {
        msgErro = "Erro: Falha ao localizar o nó de Assinatura";
        return false;
    }
    TDadosReferencia ref;
    if (!LerReferencia(assinatura, ref, msgErro)) return false;
    // An empty URI covers the whole document and names no element to check. Otherwise the
    // reference must lead to infElement, or the signature would speak for some other part.
    if (!ref.uri.empty() &&
        !ElementoReferenciado(xmlDocGetRootElement(doc.get()), infElement, idAttr, ref.uri, msgErro))
        return false;
    // Stands as the message when there is no usable certificate; a failed attempt overwrites it.
    // It also remains after a success, so callers must go by the return value.
    msgErro = "Erro: Falha ao ler informação do Certificado no Gerenciador de Chaves";
    // A chave pública vem do certificado embutido; com a cadeia embutida, vale o que verificar.
    for (const std::string& der : ref.certificados)
        if (!der.empty() && VerificarCom(der, assinatura, msgErro)) return true;
    return false;
}

// Each certificate gets a fresh context, so no key or status carries over from an earlier attempt.
bool TDFeSSLXmlSignXmlSec::VerificarCom(const std::string& der, xmlNode* assinatura, std::string& msgErro) {
    // Sem gerenciador de chaves: com a chave já posta no contexto a xmlsec não consulta o
    // KeyInfo, e um gerenciador só carregaria à toa as raízes do sistema.
    ContextoDSig ctx(xmlsec::XmlSec().DSigCtxCreate(nullptr));
    if (!ctx) {
        msgErro = "Erro: Falha ao criar Ctx \"xmlSecDSigCtxCreate\"";
        return false;
    }
    ctx->signKey = xmlsec::XmlSec().AppKeyLoadMemory(Bytes(der), Tamanho(der), xmlSecKeyDataFormatCertDer, nullptr,
                                                     nullptr, nullptr);
    if (!ctx->signKey) {
        msgErro = "Erro: Falha ao ler a Chave Publica do Certificado";
        return false;
    }
    ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    if (xmlsec::XmlSec().DSigCtxVerify(ctx.get(), assinatura) < 0) {
        msgErro = "Erro: Falha na verificação da Assinatura";
        return false;
    }
    // A negative return means the processing itself failed. A digest or signature that does not
    // match still returns normally and shows up in status alone, so both tests are needed.
    if (ctx->status != xmlSecDSigStatusSucceeded) {
        msgErro = "Erro: Assinatura é inválida";
        return false;
    }
    return true;
}

// msgErro is left untouched when the document is valid. Just the invalid case leaves the switch,
// to have its errors listed below; the others return a fixed message.
bool TDFeSSLXmlSignXmlSec::Validar(const std::string& xmlEntrada, const std::string& arqSchema, std::string& msgErro) {
    const xml::TResultadoXsd resultado = xml::ValidarContraSchema(xmlEntrada, arqSchema);
    switch (resultado.situacao) {
        case xml::TSituacaoXsd::valido:
            return true;
        case xml::TSituacaoXsd::malFormado:
            msgErro = "Erro: unable to parse";
            return false;
        case xml::TSituacaoXsd::schemaIlegivel:
            msgErro = "Error: the schema itself is not valid";
            return false;
        case xml::TSituacaoXsd::contextoDeValidacao:
            msgErro = "Error: unable to create a validation context for the schema";
            return false;
        case xml::TSituacaoXsd::invalido:
            break;
    }
    msgErro = xml::ListarErros(resultado.erros, "");
    // Keeps a failure from reaching the caller with an empty message when no error was collected.
    if (msgErro.empty()) msgErro = "Erro indefinido";
    return false;
}

}  // namespace lumo
