#pragma once

// Formulários que a partida cria e que ainda não têm conteúdo: cada um vira uma janela
// vazia com seu título até ganhar o próprio trabalho.

#include <QDialog>

namespace lumo::app {

class TFormularioProvisorio : public QDialog {
public:
    TFormularioProvisorio(const char* nome, const QString& titulo);
};

}  // namespace lumo::app
