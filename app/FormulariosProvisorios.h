#pragma once

// Formulários que a partida cria e que ainda não têm conteúdo: cada um vira uma janela
// vazia com seu título até ganhar o próprio trabalho.

#include <QDialog>

#include "app/MenuPrincipal.h"

namespace lumo::app {

class TFormularioProvisorio : public QDialog {
public:
    TFormularioProvisorio(const char* nome, const QString& titulo);
};

// As configurações: por enquanto o emitente vazio.
class TFrmConfigurar : public TFormularioProvisorio {
public:
    TFrmConfigurar() : TFormularioProvisorio("FrmConfigurar", "Configurações") {}
    TEmitenteConfig Emitente() const { return {}; }
};

}  // namespace lumo::app
