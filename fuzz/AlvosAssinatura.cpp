// Alvo da forma canônica lida do texto, diferencial: ela e a da árvore da libxml2 têm de dar
// os mesmos bytes, e só a leitura em fluxo pode recusar o que recusa de propósito.

#include <libxml/parser.h>

#include <stdexcept>
#include <string>

#include "core/Excecoes.h"
#include "core/FormaXml.h"
#include "core/Posse.h"
#include "fuzz/Alvos.h"
#include "security/XmlSeguro.h"
#include "security/detalhe/CanonicoEmFluxo.h"

namespace lumo::fuzz {

namespace {

// DOCTYPE e prefixo não declarado: a árvore os lê, a leitura em fluxo não.
bool RecusaPropria(std::string_view texto) {
    const TPosse<xmlParserCtxt, xmlFreeParserCtxt> parser(xmlNewParserCtxt());
    if (!parser) throw std::bad_alloc();
    const xml::Doc doc(xmlCtxtReadMemory(parser.get(), texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    return !doc || doc->intSubset || !parser->nsWellFormed;
}

}  // namespace

// Primeira linha: o nome local do elemento; o resto é o documento.
void Canonico(std::string_view entrada) {
    const auto fim = entrada.find('\n');
    if (fim == std::string_view::npos) return;
    const std::string nome(entrada.substr(0, fim));
    const std::string_view texto = entrada.substr(fim + 1);
    std::string emFluxo;
    bool recusado = false;
    bool raiz = false;
    try {
        raiz = xml::CanonizarEmFluxo(texto, nome, nome, [&](std::string_view parte) { emFluxo += parte; }).raiz;
    } catch (const ELumoDFeException&) {
        recusado = true;
    }
    try {
        ExigirFormaRazoavel(texto);
    } catch (const ELumoDFeException&) {
        if (!recusado) throw std::logic_error("forma recusada antes do parser e canonizada pela leitura em fluxo");
        return;
    }
    const xml::Doc doc = xml::Ler(texto);
    xmlNode* elemento = doc ? xml::BuscarElemento(xmlDocGetRootElement(doc.get()), nome) : nullptr;
    if (raiz) {
        if (elemento && elemento != xmlDocGetRootElement(doc.get()))
            throw std::logic_error("raiz apontada pela leitura em fluxo não é a da árvore");
        return;
    }
    const std::string naArvore = elemento ? xml::Canonizar(doc.get(), elemento) : std::string();
    if (recusado) {
        if (!naArvore.empty() && !RecusaPropria(texto))
            throw std::logic_error("recusado pela leitura em fluxo e canonizado pela árvore");
        return;
    }
    if (emFluxo != naArvore) throw std::logic_error("forma canônica diferente da árvore");
}

}  // namespace lumo::fuzz
