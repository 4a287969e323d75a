#pragma once

// Busca de um trecho em texto XML. Em XML "<", ">" e "/" se repetem a cada poucos bytes:
// a busca filtra as posições por dois caracteres da agulha que não são marcação, várias
// posições de uma vez, e só compara inteiras as que passam.

#include <cstddef>
#include <string_view>

namespace lumo {

// Primeira ocorrência de `alvo` em `texto` a partir de `inicio` (npos quando não há);
// `semCaixa` ignora a caixa das letras ASCII.
std::size_t BuscarTrecho(std::string_view texto, std::string_view alvo, std::size_t inicio = 0, bool semCaixa = false);

}  // namespace lumo
