#pragma once

#include <string>
#include <string_view>

namespace lumo {

// Dígito verificador módulo 11: pesos 2, 3, ... pesoMaximo da direita para a
// esquerda, recomeçando em 2; resto 0 ou 1 dá 0, senão 11 - resto. Cada caractere vale
// o seu código ASCII menos 48 (NT 49/2024 COCAD/SUARA/RFB, do CNPJ alfanumérico): os
// dígitos valem o que representam e as letras maiúsculas, de A = 17 a Z = 42.
int DigitoModulo11(std::string_view caracteres, int pesoMaximo = 9);

// Regras de dígito verificador da Receita Federal. Aceitam a máscara usual
// (pontos, barra, hífen); recusam qualquer outro caractere e números de dígitos
// todos iguais (000.000.000-00 passa na conta, mas não é inscrição válida). O CNPJ pode
// ser alfanumérico: 12 caracteres [A-Z0-9] e 2 dígitos verificadores numéricos (letras
// minúsculas não valem).
bool ValidarCPF(std::string_view cpf);
bool ValidarCNPJ(std::string_view cnpj);

// A inscrição sem a máscara (pontos, barra, hífen e espaços saem; o resto fica).
std::string SemMascara(std::string_view inscricao);
// Um valor digitado com a máscara do escritório — CPF, CNPJ (com letras), CEP, telefone ou
// placa — na forma do leiaute: pontos, barra, hífen, parênteses e espaços saem, letras
// ficam maiúsculas. Nada mais muda: um valor errado continua errado, para ser apontado.
std::string LimparMascara(std::string_view digitado);
// CNPJ pela forma, numérico ou alfanumérico (14 caracteres [A-Z0-9], os dois últimos
// dígitos), sem conferir os dígitos; CPF são 11 dígitos.
bool TemFormaDeCNPJ(std::string_view inscricao);
bool TemFormaDeCPF(std::string_view inscricao);

}  // namespace lumo
