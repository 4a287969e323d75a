#pragma once

// Páginas preparadas: o que cada página desenha, em pixels de relatório (96 por polegada),
// já sem bandas nem eventos. A mesma lista serve à prévia, à impressora e ao PDF.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace lumo {

// Pixels de relatório por polegada e a página A4 nessa unidade.
inline constexpr double kPixelsPorPolegada = 96.0;
inline constexpr double kLarguraA4 = 210.0 / 25.4 * kPixelsPorPolegada;
inline constexpr double kAlturaA4 = 297.0 / 25.4 * kPixelsPorPolegada;
inline double MilimetrosParaPixels(double mm) {
    return mm / 25.4 * kPixelsPorPolegada;
}

struct TFonte {
    QString Familia = "DejaVu Sans";
    double Pontos = 8;
    bool Negrito = false;

    // Fonte para um dispositivo de `dpi` pontos por polegada cujo pintor foi escalado para
    // pixels de relatório: o tamanho em pontos é corrigido para não ser escalado duas vezes.
    QFont ParaDispositivo(double dpi = kPixelsPorPolegada) const;
};

struct TItemPagina {
    enum class TTipo { Texto, Caixa, Imagem };
    TTipo Tipo = TTipo::Texto;
    QRectF Area;
    // Texto
    QString Texto;
    TFonte Fonte;
    QColor Cor = Qt::black;
    int Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool InfoPagina = false;  // "página / total", completado ao fim da preparação
    double Rotacao = 0;       // graus, em torno do centro da área
    // Caixa (e fundo do texto)
    QColor Fundo = Qt::transparent;
    QColor Moldura = Qt::transparent;
    // Imagem, desenhada em Area sem suavização
    QImage Imagem;
};

struct TPaginaPreparada {
    std::vector<TItemPagina> Itens;
    bool Paisagem = false;  // A4 deitada
};

// A folha A4 em pixels de relatório, em pé ou deitada.
inline QSizeF TamanhoDaFolha(bool paisagem) {
    return paisagem ? QSizeF(kAlturaA4, kLarguraA4) : QSizeF(kLarguraA4, kAlturaA4);
}

using TPaginas = std::vector<TPaginaPreparada>;

}  // namespace lumo
