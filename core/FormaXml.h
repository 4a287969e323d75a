#pragma once

// O tamanho e a forma de um texto XML vindo de fora, conferidos numa passada antes de
// qualquer parser: a libxml2 fica superlinear com dezenas de milhares de atributos num
// elemento, e um documento fiscal nunca chega perto dos limites daqui.

#include <cstddef>
#include <string_view>

namespace lumo {

struct TLimitesXml {
    std::size_t Tamanho = 64u * 1024 * 1024;  // bytes
    int Profundidade = 100;                   // elementos abertos uns dentro dos outros
    int Atributos = 64;                       // num elemento, declarações de namespace incluídas
};

// Lança ELumoDFeException dizendo o que passou do limite. Não confere se o texto é XML bem
// formado: isso é do parser, que só recebe o texto depois daqui.
void ExigirFormaRazoavel(std::string_view xml, const TLimitesXml& limites = {});

}  // namespace lumo
