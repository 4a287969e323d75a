#pragma once

// A janela de status do motor: sem borda, branca, 481 × 94, centrada no menu, com o texto do
// que o motor está fazendo durante cada chamada.

#include <QLabel>
#include <QWidget>

#include "app/logica/Console.h"

namespace lumo::app {

class TfrmStatus : public QWidget {
  public:
    explicit TfrmStatus(QWidget* centro);
    // Mostra o texto ou se esconde; a janela se pinta antes de o motor seguir.
    void Aplicar(const TAvisoDeStatus& aviso);
    QString Texto() const { return FStatus->text(); }

  private:
    QWidget* FCentro;
    QLabel* FStatus;
};

}  // namespace lumo::app
