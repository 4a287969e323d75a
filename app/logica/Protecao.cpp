/*
 * Runs an action and turns whatever it throws into an error box and false, so the caller needs no
 * try.
 */
#include "app/logica/Protecao.h"

#include <exception>

namespace lumo::app {

bool Proteger(IDialogos& dialogos, const std::function<void()>& acao) {
    try {
        acao();
        return true;
    } catch (const std::exception& e) {
        dialogos.Erro(QString::fromStdString(e.what()));
    } catch (...) {
        dialogos.Erro("Erro inesperado, sem descrição.");
    }
    return false;
}

}  // namespace lumo::app
