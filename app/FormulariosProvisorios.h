#pragma once

// Formulários que a partida cria e que ainda não têm conteúdo: cada um vira uma janela
// vazia com seu título até ganhar o próprio trabalho.

#include <QDialog>

#include "app/logica/Componentes.h"
#include "app/logica/MenuPrincipal.h"

namespace lumo::app {

class TFormularioProvisorio : public QDialog {
public:
    TFormularioProvisorio(const char* nome, const QString& titulo);
};

// As configurações: dão acesso aos componentes da execução (os outros formulários chegam
// ao motor por aqui); por enquanto, o emitente vazio.
class TFrmConfigurar : public TFormularioProvisorio {
public:
    explicit TFrmConfigurar(TComponentes& componentes)
        : TFormularioProvisorio("FrmConfigurar", "Configurações"), FComponentes(componentes) {}
    TEmitenteConfig Emitente() const { return {}; }
    TLumoMDFe& LumoMDFe() { return FComponentes.LumoMDFe(); }
    TLumoMail& LumoMail() { return FComponentes.LumoMail(); }
    TLumoMDFeDAMDFeClass& DAMDFE() { return FComponentes.DAMDFE(); }

private:
    TComponentes& FComponentes;
};

}  // namespace lumo::app
