#pragma once

// A fronteira de erros de cada tratador: o que escapa vira uma caixa de erro com a mensagem
// e o programa segue.

#include <functional>

#include "app/logica/Dialogos.h"

namespace lumo::app {

// Verdadeiro quando a ação terminou sem erro.
bool Proteger(IDialogos& dialogos, const std::function<void()>& acao);

}  // namespace lumo::app
