#pragma once

// O formulário de configurações: os controles da tabela de campos, em abas, ligados ao
// estado de TConfiguracoesApp, os dois marcadores, os seletores e "Salvar Configurações".
// A metade direita fica para o console de serviços.

#include <QDialog>
#include <QFrame>
#include <memory>
#include <string>

#include "app/logica/ConfiguracoesApp.h"

class QTabWidget;

namespace lumo::app {

class TFrmConfigurar : public QDialog {
  public:
    // Uma vista sobre `ajustes`, que a raiz da aplicação mantém.
    TFrmConfigurar(TComponentes& componentes, IDialogos& dialogos, TAjustes& ajustes);

    TConfiguracoesApp& Logica() { return *FLogica; }
    TLumoMDFe& LumoMDFe() { return FComponentes.LumoMDFe(); }
    TLumoMail& LumoMail() { return FComponentes.LumoMail(); }
    TLumoMDFeDAMDFeClass& DAMDFE() { return FComponentes.DAMDFE(); }
    // Onde o console de serviços e a área de respostas vão.
    QFrame* PainelServicos() const { return FPainelServicos; }
    // Do estado para os controles.
    void Atualizar();
    // A aba de título `aba` à vista.
    void MostrarAba(const QString& aba);

  private:
    void Montar();
    QWidget* Controle(const TCampoConfig& campo, QWidget* pai);
    QWidget* ComSeletor(QWidget* controle, const char* nomeBotao, const char* dica, std::function<void()> acao);
    void Ligar(const TCampoConfig& campo, QWidget* controle);

    TComponentes& FComponentes;
    IDialogos& FDialogos;
    std::unique_ptr<TConfiguracoesApp> FLogica;
    QTabWidget* FAbas = nullptr;
    QFrame* FPainelServicos = nullptr;
    bool FAtualizando = false;
};

}  // namespace lumo::app
