#include "support/ValidacaoXsd.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace lumo::teste {

namespace {

struct LiberaDoc {
    void operator()(xmlDoc* d) const noexcept { xmlFreeDoc(d); }
};
struct LiberaParser {
    void operator()(xmlSchemaParserCtxt* c) const noexcept { xmlSchemaFreeParserCtxt(c); }
};
struct LiberaSchema {
    void operator()(xmlSchema* s) const noexcept { xmlSchemaFree(s); }
};
struct LiberaValidador {
    void operator()(xmlSchemaValidCtxt* c) const noexcept { xmlSchemaFreeValidCtxt(c); }
};

void Coletar(void* destino, const xmlError* erro) noexcept {
    if (erro && erro->message) static_cast<std::string*>(destino)->append(erro->message);
}

void ColetarEstruturado(void* destino, xmlError* erro) noexcept { Coletar(destino, erro); }

}  // namespace

std::string ErrosXsd(const std::string& xml, const std::filesystem::path& xsd) {
    std::string erros;
    xmlSetStructuredErrorFunc(&erros, ColetarEstruturado);
    std::unique_ptr<xmlSchemaParserCtxt, LiberaParser> parser(
        xmlSchemaNewParserCtxt(xsd.string().c_str()));
    std::unique_ptr<xmlSchema, LiberaSchema> schema(parser ? xmlSchemaParse(parser.get()) : nullptr);
    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()),
                                                         "documento.xml", nullptr, XML_PARSE_NONET));
    if (schema && doc) {
        std::unique_ptr<xmlSchemaValidCtxt, LiberaValidador> validador(
            xmlSchemaNewValidCtxt(schema.get()));
        xmlSchemaSetValidStructuredErrors(validador.get(), ColetarEstruturado, &erros);
        if (xmlSchemaValidateDoc(validador.get(), doc.get()) != 0 && erros.empty())
            erros = "documento inválido";
    } else if (erros.empty()) {
        erros = schema ? "XML mal formado" : "schema não carregou: " + xsd.string();
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return erros;
}

}  // namespace lumo::teste
