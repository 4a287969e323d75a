#pragma once

// Tabela de endereços dos serviços embutida no programa, pelo nome do recurso.

#include <string>
#include <string_view>

namespace lumo {

inline constexpr const char* kRecursoServicosMDFe = "LumoMDFeServicos";
// Portal público de consulta do MDF-e (autoridade compartilhada).
inline constexpr const char* kURLConsultaMDFe = "https://dfe-portal.svrs.rs.gov.br/MDFe/consulta";

// Texto INI do recurso; vazio quando não há recurso com o nome.
std::string RecursoEmbutido(std::string_view nome);

}  // namespace lumo
