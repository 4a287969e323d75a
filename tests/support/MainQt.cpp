// Testes com janelas (relatório, aplicação) rodam numa QApplication na plataforma sem tela.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    return RUN_ALL_TESTS();
}
