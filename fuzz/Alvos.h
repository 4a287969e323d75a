#pragma once

// Alvos de fuzzing: cada um recebe bytes quaisquer e os passa a um leitor de entrada
// externa. Uma exceção do próprio sistema é a recusa esperada; qualquer outra falha
// (memória, comportamento indefinido, exceção estranha) é defeito.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumo::fuzz {

using TAlvo = void (*)(std::string_view entrada);

struct TAlvoNomeado {
    const char* Nome;
    TAlvo Executar;
};

void Leitor(std::string_view entrada);
void Manifesto(std::string_view entrada);
void Retornos(std::string_view entrada);
void Evento(std::string_view entrada);
void IniManifesto(std::string_view entrada);
void IniMotor(std::string_view entrada);
void LinkDados(std::string_view entrada);
void RespostaSoap(std::string_view entrada);
void Canonico(std::string_view entrada);

// Os nomes são os dos programas (fuzz_NOME) e das pastas de sementes e de regressões.
std::span<const TAlvoNomeado> Alvos();

}  // namespace lumo::fuzz
