#include "report/Blocos.h"

namespace lumo {

QRectF Quadro(TBanda& banda, QRectF area, const QString& legenda, QColor fundo) {
    banda.Adicionar<TPainel>(area, fundo);
    banda.Adicionar<TRotulo>(QRectF(area.x() + 3, area.y() + 1, area.width() - 6, 11), legenda, Fonte(6),
                             kEsquerdaTopo);
    return QRectF(area.x() + 3, area.y() + 12, area.width() - 6, area.height() - 13);
}

void Campo(TBanda& banda, QRectF area, const QString& legenda, const QString& valor, TFonte fonte,
           int alinhamento, QColor fundo) {
    banda.Adicionar<TRotulo>(Quadro(banda, area, legenda, fundo), valor, std::move(fonte), alinhamento);
}

}  // namespace lumo
