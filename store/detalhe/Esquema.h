#pragma once

// Criação das tabelas do sistema onde ainda não existem, com as chaves e os índices das
// consultas; no banco embutido, também as do ERP que ele lê, vazias. Tabela existente
// nunca é alterada. O catálogo de municípios criado aqui vem preenchido.

#include <string>
#include <vector>

#include "store/Conexao.h"

namespace lumo::banco {

struct TEsquemaCriado {
    std::vector<std::string> criadas;
    // Tabelas do ERP que o banco de um cliente não tem (o sistema não as cria).
    std::vector<std::string> ausentesDoErp;
};

// Cria o que falta. `municipios` é o catálogo do IBGE (TSV: código, nome, UF, com
// cabeçalho) carregado numa tabela CIDADES criada agora; sem ele, ela fica vazia.
TEsquemaCriado CriarEsquema(TConexao& conexao, bool comTabelasDoErp, const std::string& municipios);

}  // namespace lumo::banco
