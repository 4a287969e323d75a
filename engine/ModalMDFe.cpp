/*
 * Finds the first element inside infModal, picks the schema by that element's local name and
 * returns the schema with the element rewritten as a document of its own. Unreadable XML, no such
 * element or a name outside the table gives a default TGrupoModal.
 */
#include "engine/detalhe/ModalMDFe.h"

#include <utility>

#include "security/XmlSeguro.h"

namespace lumo {

namespace {

TSchemaMDFe SchemaDoModal(std::string_view elemento) {
    constexpr std::pair<std::string_view, TSchemaMDFe> kModais[] = {
        {"rodo", TSchemaMDFe::schmdfeModalRodoviario},
        {"aereo", TSchemaMDFe::schmdfeModalAereo},
        {"aquav", TSchemaMDFe::schmdfeModalAquaviario},
        {"ferrov", TSchemaMDFe::schmdfeModalFerroviario},
    };
    for (const auto& [nome, schema] : kModais)
        if (nome == elemento) return schema;
    return TSchemaMDFe::schErro;
}

}  // namespace

TGrupoModal ExtrairModal(std::string_view xmlMDFe) {
    const xml::Doc doc = xml::Ler(xmlMDFe);
    if (!doc) return {};
    xmlNode* modal = xml::PrimeiroElementoFilho(xml::BuscarElemento(xmlDocGetRootElement(doc.get()), "infModal"));
    if (!modal) return {};
    const TSchemaMDFe schema = SchemaDoModal(xml::NomeLocal(reinterpret_cast<const char*>(modal->name)));
    if (schema == TSchemaMDFe::schErro) return {};
    // modal is a node of doc's tree, so its text has to be produced while doc is alive.
    return {schema, xml::ElementoComoDocumento(modal, kNameSpaceMDFe)};
}

}  // namespace lumo
