#pragma once

// Onde o programa está e onde acha os dados que acompanham o executável.

#include <string>

namespace lumo {

// Pasta do executável, com barra no fim.
std::string PastaDoPrograma();
// O nome do executável, sem pasta nem extensão ("mdfe-app").
std::string NomeDoPrograma();
// O arquivo ou pasta `nome` de dados do programa: ao lado do executável (compilação,
// instalação à moda do Windows) ou, instalado em bin/, o de share/lumo-mdfe; sem nenhum,
// o de ao lado.
std::string PastaDeDados(const std::string& nome);

}  // namespace lumo
