#pragma once

// Os nomes das colunas de tabmdfe que o programa lê e grava pelo nome: um só lugar para o
// esquema, o mapeamento, os fluxos e a pesquisa.

namespace lumo::banco::coluna {

inline constexpr const char* NumMDFE = "NumMDFE";
inline constexpr const char* Status = "Status";
inline constexpr const char* LocalXML = "LocalXML";
inline constexpr const char* NotaCompleta = "NotaCompleta";

}  // namespace lumo::banco::coluna
