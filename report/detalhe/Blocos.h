#pragma once

// Peças comuns dos leiautes: textos do modelo, fontes e quadros com legenda.

#include <string>

#include "report/Relatorio.h"

namespace lumo {

class TLumoDFeReport;

inline QString Q(const std::string& texto) {
    return QString::fromStdString(texto);
}

inline TFonte Fonte(double pontos, bool negrito = false) {
    return TFonte{"DejaVu Sans", pontos, negrito};
}
inline TFonte FonteFixa(double pontos) {
    return TFonte{"DejaVu Sans Mono", pontos, false};
}

inline constexpr int kEsquerdaTopo = Qt::AlignLeft | Qt::AlignTop;

// Margens das configurações de impressão.
void CopiarMargens(TRelatorio& relatorio, const TLumoDFeReport& config);

// Moldura com a legenda pequena no alto; devolve a área do valor.
QRectF Quadro(TBanda& banda, QRectF area, const QString& legenda, QColor fundo = Qt::transparent);

// A fonte, diminuída de meio em meio ponto (até 5 pt), até o texto caber na largura.
TFonte FonteQueCabe(const QString& texto, double largura, TFonte fonte);

// Quadro com o valor dentro.
void Campo(TBanda& banda, QRectF area, const QString& legenda, const QString& valor, TFonte fonte = Fonte(9, true),
           int alinhamento = Qt::AlignCenter, QColor fundo = Qt::transparent);

}  // namespace lumo
