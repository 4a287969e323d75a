#pragma once

// Valores que os schemas oficiais enumeram para um elemento ou tipo, para conferir as
// tabelas de códigos contra o pacote que o programa leva.

#include <filesystem>
#include <set>
#include <string>

namespace lumo::teste {

// Valores de <xs:enumeration> do tipo simples do elemento `nome` (ou do tipo nomeado
// `nome`) em todos os .xsd da pasta.
std::set<std::string> Enumeracoes(const std::filesystem::path& pastaSchemas, const std::string& nome);

}  // namespace lumo::teste
