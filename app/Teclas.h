#pragma once

// A tecla digitada com outro texto (as minúsculas a–z em maiúsculas), entregue ao mesmo
// controle pelo caminho normal dos eventos.

#include <QKeyEvent>
#include <QString>

namespace lumo::app {

// Entrega a tecla com `texto` no lugar do dela; verdadeiro quando o texto mudou e a tecla
// original deve ser descartada.
bool ReenviarComTexto(QObject* alvo, const QKeyEvent& tecla, const QString& texto);

}  // namespace lumo::app
