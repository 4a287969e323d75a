#include "report/MarcaDePrevia.h"

#include <cmath>
#include <numbers>

namespace lumo {

void MarcarComoPrevia(TPaginas& paginas) {
    // Da margem de baixo à de cima, na diagonal da folha A4.
    const double angulo = -std::atan2(kAlturaA4, kLarguraA4) * 180 / std::numbers::pi;
    const double diagonal = std::hypot(kLarguraA4, kAlturaA4);
    TItemPagina marca;
    marca.Texto = QString::fromUtf8(kMarcaDePrevia);
    marca.Fonte = {"DejaVu Sans", 30, true};
    marca.Cor = QColor(200, 0, 0, 90);
    marca.Alinhamento = Qt::AlignCenter;
    marca.Area = QRectF(kLarguraA4 / 2 - diagonal / 2, kAlturaA4 / 2 - 40, diagonal, 80);
    marca.Rotacao = angulo;
    for (auto& pagina : paginas) pagina.Itens.push_back(marca);
}

}  // namespace lumo
