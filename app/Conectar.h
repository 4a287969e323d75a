#pragma once

// Todo tratador de sinal de um formulário passa pela fronteira de erros: o que escapa vira
// a caixa de erro com a mensagem, e o programa segue.

#include <QObject>
#include <functional>

#include "app/logica/Protecao.h"

namespace lumo::app {

template <class Emissor, class Sinal>
QMetaObject::Connection Conectar(Emissor* emissor, Sinal sinal, QObject* contexto, IDialogos& dialogos,
                                 std::function<void()> acao) {
    return QObject::connect(emissor, sinal, contexto,
                            [&dialogos, acao = std::move(acao)] { Proteger(dialogos, acao); });
}

}  // namespace lumo::app
