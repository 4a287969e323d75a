#pragma once

#include <string>
#include <string_view>

namespace lumo {

// Schemas dos documentos distribuídos da família DF-e.
enum class TSchemaDFe {
    schresNFe,
    schresEvento,
    schprocNFe,
    schprocEventoNFe,
    schresCTe,
    schprocCTe,
    schprocCTeOS,
    schprocEventoCTe,
    schresMDFe,
    schprocMDFe,
    schprocEventoMDFe,
    schresBPe,
    schprocBPe,
    schprocEventoBPe,
    schprocGTVe
};

// Do nome de schema ("resEvento_v1.01"): o texto antes do primeiro "_", com "sch"
// à frente quando não começa por ele. Lança ELumoDFeException quando o nome não
// é de nenhum valor.
TSchemaDFe StrToSchemaDFe(std::string_view nome);
std::string SchemaDFeParaTexto(TSchemaDFe schema);

}  // namespace lumo
