#pragma once

// Posse dos objetos da libxml2 usados pelo componente de documento XML.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/Posse.h"

namespace lumo::libxml {

using Contexto = TPosse<xmlParserCtxt, xmlFreeParserCtxt>;
using Texto = TPosse<xmlChar, +[](xmlChar* t) { xmlFree(t); }>;

}  // namespace lumo::libxml
