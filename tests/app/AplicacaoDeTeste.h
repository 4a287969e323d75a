#pragma once

// Apoio dos testes com janelas: teclas digitadas pelo caminho dos eventos, diálogos
// roteirizados e a pasta do programa de cada teste.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "DialogosRoteiro.h"
#include "PastaDoTeste.h"

namespace lumo::app::teste {

// Digita o texto no controle, uma tecla por caractere (acentos incluídos), pelo caminho
// normal dos eventos: os filtros da aplicação veem cada tecla.
inline void Digitar(QWidget* controle, const QString& texto) {
    for (const QChar c : texto) {
        const int tecla = c.unicode() < 128 && c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0;
        QKeyEvent pressao(QEvent::KeyPress, tecla, Qt::NoModifier, c);
        QApplication::sendEvent(controle, &pressao);
        QKeyEvent soltura(QEvent::KeyRelease, tecla, Qt::NoModifier, c);
        QApplication::sendEvent(controle, &soltura);
    }
}

}  // namespace lumo::app::teste
