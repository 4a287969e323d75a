#pragma once

// Forma canônica (C14N, sem espaços entre elementos) de um elemento de um XML, para
// comparar documentos escritos por programas diferentes.

#include <string>

namespace lumo::teste {

// C14N do primeiro elemento com o nome local dado; vazio quando não há.
std::string ElementoCanonico(const std::string& xml, const std::string& nomeLocal);

}  // namespace lumo::teste
