#pragma once

// Uma lista do manifesto numa grade editável com "Incluir" e "Excluir": editar uma célula
// grava na linha dela; os códigos do leiaute aparecem no título da coluna.

#include <QTableWidget>
#include <QWidget>
#include <functional>

#include "app/logica/Dialogos.h"
#include "app/logica/ListaDoManifesto.h"

namespace lumo::app {

class TGradeDaLista : public QWidget {
  public:
    TGradeDaLista(TListaDoManifesto& lista, IDialogos& dialogos, const QString& nome, QWidget* pai);
    void Atualizar();
    // Depois de cada mudança ou escolha de linha (o formulário redesenha o que depende dela).
    std::function<void()> AoMudar;

  private:
    void Agir(const std::function<void()>& acao);

    TListaDoManifesto& FLista;
    IDialogos& FDialogos;
    QTableWidget* FGrade;
    bool FAtualizando = false;
};

}  // namespace lumo::app
