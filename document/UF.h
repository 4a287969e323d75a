#pragma once

// Tabela das unidades federativas: sigla e código IBGE.

#include <string>
#include <string_view>

namespace lumo {

// Sigla do código IBGE; vazio para código fora das 27 UFs.
std::string CUFParaUF(int codigo);
// Como CUFParaUF, mas 90 e 91 (ambiente nacional) dão "DF"; usada para o fuso horário.
std::string CUFParaUFFuso(int codigo);
// Código IBGE da sigla; 0 para sigla fora da tabela (inclusive "EX").
int UFParaCUF(std::string_view sigla);
// As 27 UFs, 90 ou 91.
bool CUFValido(int codigo);
// As 27 siglas ou "EX" (exterior).
bool UFValida(std::string_view sigla);

}  // namespace lumo
