#pragma once

// O quadro de fundo da pesquisa e a pintura das células da grade sobre ele: cada célula
// recebe o pedaço do quadro que está atrás dela na janela, com o texto em preto por cima,
// de modo que a grade parece desenhada sobre o fundo.

#include <QPixmap>
#include <QStyledItemDelegate>

namespace lumo::app {

// Degradê claro com a marca d'água "MDF-e"; do tamanho pedido.
QPixmap FundoDaPesquisa(QSize tamanho);

class TCelulaSobreFundo : public QStyledItemDelegate {
  public:
    // `janela` é a que pinta `fundo` inteiro no seu retângulo; a grade fica dentro dela.
    TCelulaSobreFundo(QWidget* janela, const QPixmap& fundo, QObject* pai);
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;

  private:
    QWidget* FJanela;
    const QPixmap& FFundo;
};

}  // namespace lumo::app
