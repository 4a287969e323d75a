#pragma once

// O corpo comum do mdfe e do seu programa auxiliar: ajuda, análise dos argumentos de cada
// verbo, execução e os códigos de saída.

#include <functional>
#include <string>
#include <vector>

#include "cli/Verbos.h"

namespace lumo::cli {

// `semExecutar` atende um verbo conhecido que este programa não executa (o mdfe passa os
// de impressão ao auxiliar).
int Principal(const std::vector<std::string>& argumentos, const std::vector<TVerbo>& verbos,
              const std::function<int(const TVerbo&)>& semExecutar);

// Todos os verbos, na ordem da ajuda; os de impressão sem Executar.
std::vector<TVerbo> TodosOsVerbos();

}  // namespace lumo::cli
