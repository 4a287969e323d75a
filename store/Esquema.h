#pragma once

// Criação das tabelas do sistema (e das do ERP que ele lê, vazias) onde ainda não
// existem, com as chaves e os índices das consultas. Tabela existente nunca é alterada.

#include <string>
#include <vector>

#include "store/Conexao.h"

namespace lumo::banco {

// Cria o que falta; devolve os nomes das tabelas criadas.
std::vector<std::string> CriarEsquema(TConexao& conexao);

}  // namespace lumo::banco
