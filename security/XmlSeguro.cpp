/*
 * Wraps libxml2 for the signing code: parsing text into owned trees, canonicalizing them, finding
 * elements and turning trees back into text. Ler is the entry point and starts the library itself.
 * The tree functions then take raw node pointers that still belong to the Doc, so they are valid
 * only while that Doc lives. Parse details travel through libxml2's last-error record, which Ler
 * clears before it starts and DetalheUltimoErro reads afterwards.
 */
#include "security/XmlSeguro.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/FormaXml.h"
#include "core/Texto.h"

namespace lumo::xml {

namespace {

void Silencio(void*, const char*, ...) noexcept {}

// Climbs the parent chain from `no`. The target counts as inside itself, and a null `no` gives
// false.
bool Dentro(xmlNode* alvo, xmlNode* no) {
    for (; no; no = no->parent)
        if (no == alvo) return true;
    return false;
}

// Visibility callback for xmlC14NExecute: 1 keeps the node, 0 drops it. A namespace node is really
// an xmlNs, which has no parent field to climb, so its owning element is tested instead.
int Visivel(void* alvo, xmlNodePtr no, xmlNodePtr pai) noexcept {
    // Nós de namespace chegam com o elemento dono em `pai`.
    xmlNode* referencia = no->type == XML_NAMESPACE_DECL ? pai : no;
    return Dentro(static_cast<xmlNode*>(alvo), referencia) ? 1 : 0;
}

bool NomeConfere(xmlNode* no, std::string_view nome) {
    return no->type == XML_ELEMENT_NODE && NomeLocal(reinterpret_cast<const char*>(no->name)) == nome;
}

bool EhAssinatura(xmlNode* no, std::string_view nome, std::string_view ns) {
    return no && NomeConfere(no, nome) && no->ns && no->ns->href &&
           std::string_view(reinterpret_cast<const char*>(no->ns->href)) == ns;
}

}  // namespace

// Copies at most `tamanho` bytes and advances the caller's view, so the next call resumes where
// this one stopped. With 10 bytes left and room for 4, the calls return 4, 4, 2 and then 0, which
// the parser takes as end of input. A negative size is clamped to 0 before the unsigned
// conversion.
int EntregarAosPedacos(void* resto, char* destino, int tamanho) {
    auto& falta = *static_cast<std::string_view*>(resto);
    const std::size_t n = std::min(falta.size(), static_cast<std::size_t>(std::max(tamanho, 0)));
    std::memcpy(destino, falta.data(), n);
    falta.remove_prefix(n);
    return static_cast<int>(n);
}

void IniciarLibXml() {
    static std::once_flag vez;
    std::call_once(vez, [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, Silencio);
    });
}

std::string_view NomeLocal(std::string_view nome) {
    const auto doisPontos = nome.find(':');
    return doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
}

// The shape check runs before the parser receives any byte, and the old error is cleared so that a
// later DetalheUltimoErro describes this read. `resto` is a local that the callback consumes; that
// is enough because xmlReadIO finishes reading before it returns.
Doc Ler(std::string_view texto) {
    ExigirFormaRazoavel(texto);
    IniciarLibXml();
    LimparUltimoErro();
    std::string_view resto = texto;
    return Doc(xmlReadIO(EntregarAosPedacos, nullptr, &resto, nullptr, nullptr, kOpcoesDeLeitura));
}

void LimparUltimoErro() {
    xmlResetLastError();
}

std::string DetalheUltimoErro() {
    const xmlError* erro = xmlGetLastError();
    if (!erro || erro->code == 0) return {};
    return " --> " + std::to_string(erro->code) + " - " + Aparar(erro->message ? erro->message : "");
}

// Appends through an output callback, so `destino` must not be touched by anyone else until the
// buffer is closed. If it held 10 characters and canonicalization fails halfway, it is cut back to
// those 10.
bool CanonizarEm(std::string& destino, xmlDoc* doc, xmlNode* no) {
    const std::size_t antes = destino.size();
    // A saída vai direto para o fim do texto, sem o buffer intermediário da libxml2.
    xmlOutputBuffer* saida = xmlOutputBufferCreateIO(
        [](void* contexto, const char* bytes, int tamanho) {
            static_cast<std::string*>(contexto)->append(bytes, static_cast<std::size_t>(tamanho));
            return tamanho;
        },
        nullptr, &destino, nullptr);
    if (!saida) return false;
    // The whole document goes without a visibility callback, which spares the ancestor walk that
    // Visivel makes for every node of a subtree run.
    const bool inteiro = !no || no == xmlDocGetRootElement(doc);
    const int r =
        xmlC14NExecute(doc, inteiro ? nullptr : Visivel, inteiro ? nullptr : no, XML_C14N_1_0, nullptr, 0, saida);
    // Closing flushes the pending bytes and frees the buffer, so it stands first in the condition:
    // it must run even when `r` already reports failure.
    const bool ok = xmlOutputBufferClose(saida) >= 0 && r >= 0;
    if (!ok) destino.resize(antes);
    return ok;
}

// The result flag is dropped because a failure leaves `texto` empty, and callers test for that.
std::string Canonizar(xmlDoc* doc, xmlNode* no) {
    std::string texto;
    CanonizarEm(texto, doc, no);
    return texto;
}

namespace {

// Atributos xml:* (xml:lang, xml:space) de um ancestral são herdados pela subárvore na C14N
// inclusiva; com eles, o caminho curto não vale.
bool AncestralComAtributoXml(xmlNode* no) {
    // Starts at the parent, since the node's own xml:* attributes go along with its copy, and
    // stops at the document node, which is not an element.
    for (xmlNode* a = no->parent; a && a->type == XML_ELEMENT_NODE; a = a->parent)
        for (xmlAttr* atributo = a->properties; atributo; atributo = atributo->next)
            if (atributo->ns && atributo->ns->prefix && xmlStrEqual(atributo->ns->prefix, BAD_CAST "xml")) return true;
    return false;
}

}  // namespace

// Takes the short path only when it yields the same bytes as Canonizar. A null node, the root, an
// ancestor with xml:* attributes or a failed copy all go back to the full one.
std::string CanonizarIsolado(xmlDoc* doc, xmlNode* no) {
    if (!no || no == xmlDocGetRootElement(doc) || AncestralComAtributoXml(no)) return Canonizar(doc, no);
    Doc isolado(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* copia = isolado ? xmlDocCopyNode(no, isolado.get(), 1) : nullptr;
    if (!copia) return Canonizar(doc, no);
    xmlDocSetRootElement(isolado.get(), copia);
    // Cada namespace em escopo no original (o mais próximo de cada prefixo) declarado na cópia.
    if (xmlNs** emEscopo = xmlGetNsList(doc, no)) {
        // The list ends in a null pointer. A namespace is declared only where the copy lacks that
        // prefix or binds it to another URI. xmlNewNs duplicates the strings, and only the array
        // is freed, because the xmlNs entries belong to the original document.
        for (xmlNs** ns = emEscopo; *ns; ++ns)
            if (!xmlSearchNs(isolado.get(), copia, (*ns)->prefix) ||
                !xmlStrEqual(xmlSearchNs(isolado.get(), copia, (*ns)->prefix)->href, (*ns)->href))
                xmlNewNs(copia, (*ns)->href, (*ns)->prefix);
        xmlFree(emEscopo);
    }
    return Canonizar(isolado.get(), nullptr);
}

// Depth first, in document order. The loop also moves on to the following siblings of the starting
// node, so pass a node's `children` to stay within that node.
xmlNode* BuscarElemento(xmlNode* no, std::string_view nomeLocal) {
    for (; no; no = no->next) {
        if (NomeConfere(no, nomeLocal)) return no;
        if (xmlNode* achado = BuscarElemento(no->children, nomeLocal)) return achado;
    }
    return nullptr;
}

int ContarElementos(xmlNode* no, std::string_view nomeLocal) {
    int n = 0;
    for (; no; no = no->next) n += (NomeConfere(no, nomeLocal) ? 1 : 0) + ContarElementos(no->children, nomeLocal);
    return n;
}

// When infElement is itself the root, its siblings are just the top-level nodes of the document,
// so a signature inside it is found by the final test on the root's last child.
xmlNode* BuscarAssinatura(xmlDoc* doc, std::string_view infElement, std::string_view nome, std::string_view ns) {
    xmlNode* raiz = xmlDocGetRootElement(doc);
    xmlNode* inf = BuscarElemento(raiz, NomeLocal(infElement));
    if (inf && inf->parent) {
        for (xmlNode* no = inf->parent->last; no && no != inf; no = no->prev)
            if (EhAssinatura(no, nome, ns)) return no;
        for (xmlNode* no = inf->next; no; no = no->next)
            if (EhAssinatura(no, nome, ns)) return no;
    }
    return raiz && EhAssinatura(raiz->last, nome, ns) ? raiz->last : nullptr;
}

xmlNode* PrimeiroElementoFilho(xmlNode* no) {
    for (xmlNode* filho = no ? no->children : nullptr; filho; filho = filho->next)
        if (filho->type == XML_ELEMENT_NODE) return filho;
    return nullptr;
}

namespace {

// An element that already has a namespace keeps it, but its children are still visited. Attributes
// stay untouched, as a default namespace does not apply to them.
void PorNoNamespace(xmlNode* no, xmlNs* ns) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (!no->ns) no->ns = ns;
        PorNoNamespace(no->children, ns);
    }
}

}  // namespace

std::string ElementoComoDocumento(xmlNode* no, std::string_view namespacePadrao) {
    if (!no) return {};
    Doc novo(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* raiz = novo ? xmlDocCopyNode(no, novo.get(), 1) : nullptr;
    if (!raiz) return {};
    xmlDocSetRootElement(novo.get(), raiz);
    // The default applies only when the root has no namespace; otherwise the copy is left as it
    // is. `href` gives the view the terminating zero libxml2 needs.
    if (!namespacePadrao.empty() && !raiz->ns) {
        const std::string href(namespacePadrao);
        PorNoNamespace(raiz, xmlNewNs(raiz, reinterpret_cast<const xmlChar*>(href.c_str()), nullptr));
    }
    return Serializar(novo.get());
}

std::string Conteudo(xmlNode* no) {
    Texto t(xmlNodeGetContent(no));
    return t ? reinterpret_cast<const char*>(t.get()) : std::string();
}

// A missing attribute and an empty one both come back as an empty string.
std::string Atributo(xmlNode* no, const char* nome) {
    Texto t(xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome)));
    return t ? reinterpret_cast<const char*>(t.get()) : std::string();
}

namespace {

// Elementos vazios como par de tags, como o documento assinado sempre saiu.
template <class Salvar>
std::string SalvarEmTexto(Salvar salvar) {
    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* ctx = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_EMPTY);
    salvar(ctx);
    // The close flushes the save context into the buffer, so the text can be read only after it,
    // and the buffer freed only after the text is copied.
    xmlSaveClose(ctx);
    std::string texto(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                      static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return texto;
}

}  // namespace

std::string Serializar(xmlDoc* doc) {
    return SalvarEmTexto([doc](xmlSaveCtxt* ctx) { xmlSaveDoc(ctx, doc); });
}

std::string SerializarElemento(xmlNode* no) {
    return SalvarEmTexto([no](xmlSaveCtxt* ctx) { xmlSaveTree(ctx, no); });
}

}  // namespace lumo::xml
