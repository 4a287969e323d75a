// Testes com janelas (relatório, aplicação) rodam numa QApplication na plataforma sem tela,
// a menos que MDFE_TELA peça a de verdade (as figuras do manual, numa tela virtual).

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("MDFE_TELA")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    return RUN_ALL_TESTS();
}
