#include "report/MarcaDePrevia.h"

#include <cmath>
#include <numbers>

namespace lumo {

void MarcarComoPrevia(TPaginas& paginas) {
    for (auto& pagina : paginas) {
        // Do canto de baixo ao de cima, na diagonal da folha.
        const QSizeF folha = TamanhoDaFolha(pagina.Paisagem);
        const double diagonal = std::hypot(folha.width(), folha.height());
        TItemPagina marca;
        marca.Texto = QString::fromUtf8(kMarcaDePrevia);
        marca.Fonte = {"DejaVu Sans", 30, true};
        marca.Cor = QColor(200, 0, 0, 90);
        marca.Alinhamento = Qt::AlignCenter;
        marca.Area = QRectF(folha.width() / 2 - diagonal / 2, folha.height() / 2 - 40, diagonal, 80);
        marca.Rotacao = -std::atan2(folha.height(), folha.width()) * 180 / std::numbers::pi;
        pagina.Itens.push_back(std::move(marca));
    }
}

}  // namespace lumo
