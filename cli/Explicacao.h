#pragma once

// As mensagens que chegam ao usuário da ferramenta: as das bibliotecas (em inglês, ou
// técnicas demais) ganham uma frase em português que diz o que fazer.

#include <string>

namespace lumo::cli {

// A mensagem como veio e, quando a causa é conhecida, uma linha "O que fazer: ...".
std::string Explicar(const std::string& mensagem);

}  // namespace lumo::cli
