#pragma once

// Code 128 com os subconjuntos C (pares de dígitos) e A (letras maiúsculas e dígitos
// soltos), o que a nota técnica conjunta do CNPJ alfanumérico pede para a chave de acesso
// nos documentos auxiliares: a parte numérica fica tão curta quanto no Code 128C de antes.

#include <string_view>
#include <vector>

namespace lumo {

// Os valores dos símbolos: início, dados (com as trocas de subconjunto), verificador e
// parada. Aceita dígitos e os caracteres do subconjunto A (ASCII 0 a 95).
std::vector<int> SimbolosCode128AC(std::string_view texto);

// Os módulos dos símbolos, da esquerda para a direita (verdadeiro: barra).
std::vector<bool> ModulosCode128(const std::vector<int>& simbolos);

}  // namespace lumo
