#pragma once

// O grupo do modal de um MDF-e, achado pela árvore do documento: o primeiro elemento
// dentro de infModal, com qualquer prefixo ou declaração de namespace.

#include <string>
#include <string_view>

#include "document/TiposMDFe.h"

namespace lumo {

struct TGrupoModal {
    TSchemaMDFe schema = TSchemaMDFe::schErro;  // schErro: sem modal conhecido
    std::string xml;                            // o elemento do modal como documento próprio
};

TGrupoModal ExtrairModal(std::string_view xmlMDFe);

}  // namespace lumo
