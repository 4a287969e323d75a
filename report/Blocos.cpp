#include "report/detalhe/Blocos.h"

#include "engine/DAMDFEClass.h"

namespace lumo {

void CopiarMargens(TRelatorio& relatorio, const TLumoDFeReport& config) {
    relatorio.MargemSuperior = config.MargemSuperior;
    relatorio.MargemInferior = config.MargemInferior;
    relatorio.MargemEsquerda = config.MargemEsquerda;
    relatorio.MargemDireita = config.MargemDireita;
}

QRectF Quadro(TBanda& banda, QRectF area, const QString& legenda, QColor fundo) {
    banda.Adicionar<TPainel>(area, fundo);
    banda.Adicionar<TRotulo>(QRectF(area.x() + 3, area.y() + 1, area.width() - 6, 11), legenda, Fonte(6),
                             kEsquerdaTopo);
    return QRectF(area.x() + 3, area.y() + 12, area.width() - 6, area.height() - 13);
}

TFonte FonteQueCabe(const QString& texto, double largura, TFonte fonte) {
    while (fonte.Pontos > 5 && LarguraTexto(fonte, texto) > largura) fonte.Pontos -= 0.5;
    return fonte;
}

void Campo(TBanda& banda, QRectF area, const QString& legenda, const QString& valor, TFonte fonte, int alinhamento,
           QColor fundo) {
    banda.Adicionar<TRotulo>(Quadro(banda, area, legenda, fundo), valor, std::move(fonte), alinhamento);
}

}  // namespace lumo
