#pragma once

// Posse dos objetos da libxml2 usados pelo componente de documento XML.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace lumo::libxml {

struct LiberaContexto {
    void operator()(xmlParserCtxt* c) const noexcept { xmlFreeParserCtxt(c); }
};
struct LiberaTexto {
    void operator()(xmlChar* t) const noexcept { xmlFree(t); }
};

using Contexto = std::unique_ptr<xmlParserCtxt, LiberaContexto>;
using Texto = std::unique_ptr<xmlChar, LiberaTexto>;

}  // namespace lumo::libxml
