#pragma once

// O mapa do percurso: um Brasil esquemático desenhado aqui (cada estado um bloco com a sua
// sigla, nas posições relativas reais, sobre a área clicável dele), 489 × 415. Um clique
// num estado dá a sigla dele.

#include <QWidget>
#include <functional>

namespace lumo::app {

class TMapaBrasil : public QWidget {
  public:
    explicit TMapaBrasil(QWidget* pai);
    std::function<void(const QString& uf)> AoClicar;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
};

}  // namespace lumo::app
