#include "app/Teclas.h"

#include <QCoreApplication>

namespace lumo::app {

bool ReenviarComTexto(QObject* alvo, const QKeyEvent& tecla, const QString& texto) {
    if (texto == tecla.text()) return false;
    QKeyEvent outra(QEvent::KeyPress, tecla.key(), tecla.modifiers() | Qt::ShiftModifier, texto, tecla.isAutoRepeat(),
                    static_cast<ushort>(tecla.count()));
    QCoreApplication::sendEvent(alvo, &outra);
    return true;
}

}  // namespace lumo::app
