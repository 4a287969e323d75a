#include "app/MapaBrasil.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/logica/Percurso.h"

namespace lumo::app {

namespace {

// Uma cor clara por região do país.
QColor CorDaRegiao(const QString& uf) {
    static const QStringList norte{"AM", "AC", "RO", "RR", "PA", "AP", "TO"};
    static const QStringList nordeste{"MA", "PI", "CE", "RN", "PB", "PE", "AL", "SE", "BA"};
    static const QStringList centroOeste{"MT", "MS", "GO", "DF"};
    static const QStringList sudeste{"SP", "MG", "RJ", "ES"};
    if (norte.contains(uf)) return {190, 225, 180};
    if (nordeste.contains(uf)) return {245, 220, 170};
    if (centroOeste.contains(uf)) return {235, 200, 180};
    if (sudeste.contains(uf)) return {200, 210, 240};
    return {225, 200, 235};  // Sul
}

// O ponto do widget nas coordenadas do mapa (o desenho é esticado sobre o widget).
QPoint NoMapa(const QWidget& w, QPointF ponto) {
    return {static_cast<int>(ponto.x() * kLarguraDoMapa / w.width()),
            static_cast<int>(ponto.y() * kAlturaDoMapa / w.height())};
}

}  // namespace

TMapaBrasil::TMapaBrasil(QWidget* pai) : QWidget(pai) {
    setObjectName("MapaBrasil");
    setMouseTracking(true);
    setFixedSize(kLarguraDoMapa, kAlturaDoMapa);
}

QSize TMapaBrasil::sizeHint() const {
    return {kLarguraDoMapa, kAlturaDoMapa};
}

void TMapaBrasil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(static_cast<double>(width()) / kLarguraDoMapa, static_cast<double>(height()) / kAlturaDoMapa);
    p.fillRect(QRect(0, 0, kLarguraDoMapa, kAlturaDoMapa), QColor(215, 235, 250));  // o oceano
    // O território: a união dos estados, com uma margem arredondada.
    QPainterPath pais;
    pais.setFillRule(Qt::WindingFill);  // as sobreposições somam, e simplified() dá o contorno único
    for (const auto& r : RegioesDoMapa()) pais.addRoundedRect(QRectF(r.Area).adjusted(-14, -14, 14, 14), 18, 18);
    p.setPen(QPen(QColor(120, 140, 120), 1.5));
    p.setBrush(QColor(245, 240, 225));
    p.drawPath(pais.simplified());
    QFont fonte = font();
    fonte.setBold(true);
    fonte.setPointSize(9);
    p.setFont(fonte);
    for (const auto& r : RegioesDoMapa()) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(CorDaRegiao(r.UF));
        p.drawRoundedRect(QRectF(r.Area).adjusted(1, 1, -1, -1), 6, 6);
        p.setPen(QColor(40, 40, 40));
        p.drawText(r.Area, Qt::AlignCenter, r.UF);
    }
}

void TMapaBrasil::mousePressEvent(QMouseEvent* evento) {
    if (evento->button() != Qt::LeftButton) return;
    if (const auto uf = UFNoPonto(NoMapa(*this, evento->position())); uf && AoClicar) AoClicar(*uf);
}

void TMapaBrasil::mouseMoveEvent(QMouseEvent* evento) {
    setCursor(UFNoPonto(NoMapa(*this, evento->position())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

}  // namespace lumo::app
