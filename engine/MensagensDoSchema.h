#pragma once

// As mensagens do validador de schema (a libxml2 fala inglês) ditas em português para quem
// preenche o formulário: o rótulo do campo, o valor recusado e o que se espera.

#include <string>
#include <string_view>

namespace lumo {

// Uma mensagem da libxml2 ("Element '{ns}placa': [facet 'pattern'] ..."); a que não se
// reconhece volta como veio.
std::string TraduzirErroDeSchema(std::string_view mensagem);

// Cada linha "código - mensagem" de uma lista de erros, traduzida; o código fica.
std::string TraduzirErrosDeSchema(std::string_view lista);

}  // namespace lumo
