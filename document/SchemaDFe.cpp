/*
 * Converts between schema names and TSchemaDFe by position in kNomes, so the table and the enum
 * must change together and in the same order.
 */
#include "document/SchemaDFe.h"

#include <array>

#include "core/Excecoes.h"
#include "core/Texto.h"

namespace lumo {

namespace {

// Nomes dos valores, na ordem de TSchemaDFe.
constexpr std::array<std::string_view, 15> kNomes = {
    "schresNFe",         "schresEvento", "schprocNFe",       "schprocEventoNFe", "schresCTe",
    "schprocCTe",        "schprocCTeOS", "schprocEventoCTe", "schresMDFe",       "schprocMDFe",
    "schprocEventoMDFe", "schresBPe",    "schprocBPe",       "schprocEventoBPe", "schprocGTVe",
};

}  // namespace

TSchemaDFe StrToSchemaDFe(std::string_view nome) {
    // Without "_" the find gives npos and the whole name is kept. "resEvento_v1.01" becomes
    // "resEvento", then "schresEvento", found at index 1.
    std::string valor(nome.substr(0, nome.find('_')));
    // substr shortens to the available length, so a name under three characters does not throw
    // here; it gets the prefix and fails in the search.
    if (!IgualSemCaixa(std::string_view(valor).substr(0, 3), "sch")) valor.insert(0, "sch");
    for (std::size_t i = 0; i < kNomes.size(); ++i)
        if (IgualSemCaixa(kNomes[i], valor)) return static_cast<TSchemaDFe>(i);
    throw ELumoDFeException("\"" + valor + "\" não é um valor TSchemaDFe válido.");
}

std::string SchemaDFeParaTexto(TSchemaDFe schema) {
    const auto indice = static_cast<std::size_t>(schema);
    // A value cast from outside the enum gives empty text instead of reading past the table.
    return indice < kNomes.size() ? std::string(kNomes[indice]) : std::string();
}

}  // namespace lumo
