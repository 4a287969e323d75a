#pragma once

// Tabela de endereços dos serviços embutida no programa, pelo nome do recurso.

#include <string>
#include <string_view>

namespace lumo {

inline constexpr const char* kRecursoServicosMDFe = "LumoMDFeServicos";

// Texto INI do recurso; vazio quando não há recurso com o nome.
std::string RecursoEmbutido(std::string_view nome);

}  // namespace lumo
