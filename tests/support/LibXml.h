#pragma once

// Donos dos objetos do libxml2 que os apoios de teste usam: cada um libera o seu.

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <memory>

namespace lumo::teste {

template <class T, void (*Liberar)(T*)>
struct TLiberaXml {
    void operator()(T* p) const noexcept { Liberar(p); }
};

using TDocXml = std::unique_ptr<xmlDoc, TLiberaXml<xmlDoc, xmlFreeDoc>>;
using TContextoXPath = std::unique_ptr<xmlXPathContext, TLiberaXml<xmlXPathContext, xmlXPathFreeContext>>;
using TResultadoXPath = std::unique_ptr<xmlXPathObject, TLiberaXml<xmlXPathObject, xmlXPathFreeObject>>;
using TParserSchema = std::unique_ptr<xmlSchemaParserCtxt, TLiberaXml<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>>;
using TSchemaXml = std::unique_ptr<xmlSchema, TLiberaXml<xmlSchema, xmlSchemaFree>>;
using TValidadorSchema = std::unique_ptr<xmlSchemaValidCtxt, TLiberaXml<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>>;

}  // namespace lumo::teste
