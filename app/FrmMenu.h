#pragma once

// O menu principal: a janela do programa, com os três botões das áreas de trabalho.

#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace lumo::app {

class TFrmMenu : public QWidget {
  public:
    TFrmMenu();

    QToolButton* NovaMDFe() const { return FNova; }             // SpeedButton1
    QToolButton* PesquisarMDFe() const { return FPesquisar; }   // SpeedButton3
    QToolButton* Configuracoes() const { return FConfigurar; }  // SpeedButton2
    // Chamado a cada vez que o menu aparece.
    std::function<void()> AoMostrar;
    // Chamado quando o menu fecha: o programa termina, com outras janelas abertas ou não.
    std::function<void()> AoFechar;

  protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

  private:
    QToolButton* Botao(const char* nome, const QString& texto, QStyle::StandardPixmap icone);

    QToolButton* FNova;
    QToolButton* FPesquisar;
    QToolButton* FConfigurar;
};

}  // namespace lumo::app
