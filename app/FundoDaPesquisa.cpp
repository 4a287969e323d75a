#include "app/FundoDaPesquisa.h"

#include <QAbstractItemView>
#include <QLinearGradient>
#include <QPainter>

namespace lumo::app {

QPixmap FundoDaPesquisa(QSize tamanho) {
    QPixmap quadro(tamanho);
    QPainter pintor(&quadro);
    QLinearGradient degrade(0, 0, 0, tamanho.height());
    degrade.setColorAt(0, Qt::white);
    degrade.setColorAt(1, QColor(220, 232, 244));
    pintor.fillRect(quadro.rect(), degrade);
    QFont fonte;
    fonte.setPixelSize(std::max(24, tamanho.height() / 4));
    fonte.setBold(true);
    pintor.setFont(fonte);
    pintor.setPen(QColor(30, 80, 140, 28));
    pintor.drawText(quadro.rect(), Qt::AlignCenter, "MDF-e");
    return quadro;
}

TCelulaSobreFundo::TCelulaSobreFundo(QWidget* janela, const QPixmap& fundo, QObject* pai)
    : QStyledItemDelegate(pai), FJanela(janela), FFundo(fundo) {}

// A posição vem da janela, não da tela: o pedaço certo do quadro onde quer que ela esteja.
void TCelulaSobreFundo::paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const {
    const QRect celula = opcao.rect;
    pintor->fillRect(celula, Qt::white);
    if (const auto* grade = qobject_cast<const QAbstractItemView*>(opcao.widget)) {
        const QPoint naJanela = grade->viewport()->mapTo(FJanela, celula.topLeft());
        pintor->drawPixmap(celula, FFundo, QRect(naJanela, celula.size()));
    }
    if (opcao.state & QStyle::State_Selected) pintor->fillRect(celula, QColor(30, 80, 140, 60));
    pintor->setPen(Qt::black);
    pintor->drawText(celula.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     indice.data(Qt::DisplayRole).toString());
}

}  // namespace lumo::app
