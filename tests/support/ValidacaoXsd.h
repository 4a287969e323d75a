#pragma once

// Validação de XML contra os XSD oficiais com libxml2, independente do código do sistema.

#include <filesystem>
#include <string>

namespace lumo::teste {

// Mensagens de erro do parser e do validador; vazio quando o documento é válido.
std::string ErrosXsd(const std::string& xml, const std::filesystem::path& xsd);

}  // namespace lumo::teste
