#pragma once

// Os controles do formulário de configurações, um por ajuste: o nome do controle, a
// legenda, a aba e a dica. A mesma tabela guia o desenho do formulário e a ligação de cada
// controle ao seu ajuste.

#include <string>
#include <vector>

#include "app/logica/Ajustes.h"

namespace lumo::app {

struct TCampoConfig {
    TAjuste Id;
    const char* Controle;
    const char* Rotulo;
    const char* Aba;
    const char* Dica = nullptr;

    const TDeclaracaoAjuste& Ajuste() const { return Declaracao(Id); }
};

// Na ordem das abas e das linhas do formulário.
const std::vector<TCampoConfig>& CamposConfig();
// O campo do controle `controle`; lança quando não existe.
const TCampoConfig& CampoConfig(const std::string& controle);

}  // namespace lumo::app
