#include "support/ValidacaoXsd.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "support/LibXml.h"

namespace lumo::teste {

namespace {

void Coletar(void* destino, const xmlError* erro) noexcept {
    if (erro && erro->message) static_cast<std::string*>(destino)->append(erro->message);
}

void ColetarEstruturado(void* destino, xmlError* erro) noexcept {
    Coletar(destino, erro);
}

}  // namespace

std::string ErrosXsd(const std::string& xml, const std::filesystem::path& xsd) {
    std::string erros;
    xmlSetStructuredErrorFunc(&erros, ColetarEstruturado);
    TParserSchema parser(xmlSchemaNewParserCtxt(xsd.string().c_str()));
    TSchemaXml schema(parser ? xmlSchemaParse(parser.get()) : nullptr);
    TDocXml doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "documento.xml", nullptr, XML_PARSE_NONET));
    if (schema && doc) {
        TValidadorSchema validador(xmlSchemaNewValidCtxt(schema.get()));
        xmlSchemaSetValidStructuredErrors(validador.get(), ColetarEstruturado, &erros);
        if (xmlSchemaValidateDoc(validador.get(), doc.get()) != 0 && erros.empty()) erros = "documento inválido";
    } else if (erros.empty()) {
        erros = schema ? "XML mal formado" : "schema não carregou: " + xsd.string();
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return erros;
}

}  // namespace lumo::teste
