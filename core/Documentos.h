#pragma once

#include <string_view>

namespace lumo {

// Dígito verificador módulo 11: pesos 2, 3, ... pesoMaximo da direita para a
// esquerda, recomeçando em 2; resto 0 ou 1 dá 0, senão 11 - resto.
// `digitos` deve conter só dígitos.
int DigitoModulo11(std::string_view digitos, int pesoMaximo = 9);

// Regras de dígito verificador da Receita Federal. Aceitam a máscara usual
// (pontos, barra, hífen); recusam qualquer outro caractere e números de dígitos
// todos iguais (000.000.000-00 passa na conta, mas não é inscrição válida).
bool ValidarCPF(std::string_view cpf);
bool ValidarCNPJ(std::string_view cnpj);

}  // namespace lumo
