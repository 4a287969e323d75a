/*
 * Shows the main menu window: a row of large buttons over a painted background, centered on the
 * primary screen. It does no work itself: the buttons are exposed through accessors for the caller
 * to connect, and the AoMostrar and AoFechar callbacks report when the window appears and closes.
 */
#include "app/FrmMenu.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace lumo::app {

TFrmMenu::TFrmMenu() {
    setObjectName("FrmMenu");
    setWindowTitle("Emissor MDF-e  - NEW TARMO");
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    // With stretch 1 above and 2 below, the buttons sit about a third of the way down the free
    // height.
    layout->addStretch(1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    FNova = Botao("SpeedButton1", "Nova MDF-e", QStyle::SP_FileIcon);
    FPesquisar = Botao("SpeedButton3", "Pesquisar MDF-e", QStyle::SP_FileDialogContentsView);
    FConfigurar = Botao("SpeedButton2", "Configurações", QStyle::SP_FileDialogDetailedView);
    for (auto* botao : {FNova, FPesquisar, FConfigurar}) botoes->addWidget(botao);
    botoes->addStretch();
    layout->addLayout(botoes);
    layout->addStretch(2);
    // Needs the resize above, since rect() supplies the window's own center. Without a primary
    // screen the position is left to the system.
    if (const auto* tela = QGuiApplication::primaryScreen()) move(tela->availableGeometry().center() - rect().center());
}

QToolButton* TFrmMenu::Botao(const char* nome, const QString& texto, QStyle::StandardPixmap icone) {
    auto* botao = new QToolButton(this);
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setIcon(style()->standardIcon(icone));
    botao->setIconSize(QSize(48, 48));
    botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    botao->setAutoRaise(true);
    botao->setFixedSize(170, 120);
    QFont fonte = botao->font();
    fonte.setPointSize(12);
    fonte.setBold(true);
    botao->setFont(fonte);
    return botao;
}

// Depois de a janela aparecer: a pergunta do contador fica sobre o menu.
void TFrmMenu::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Passing this as context cancels the pending call if the menu is destroyed first. The
    // callback is tested when it runs, so it may be left unset.
    QTimer::singleShot(0, this, [this] {
        if (AoMostrar) AoMostrar();
    });
}

void TFrmMenu::closeEvent(QCloseEvent* evento) {
    QWidget::closeEvent(evento);
    if (AoFechar) AoFechar();
}

// Fundo branco com um degradê leve e a marca no canto de baixo, à direita.
void TFrmMenu::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    QLinearGradient degrade(rect().topLeft(), rect().bottomLeft());
    degrade.setColorAt(0, Qt::white);
    degrade.setColorAt(1, QColor(225, 235, 245));
    pintor.fillRect(rect(), degrade);
    QFont fonte = font();
    fonte.setPointSize(16);
    fonte.setBold(true);
    pintor.setFont(fonte);
    pintor.setPen(QColor(30, 80, 140));
    // Shrinking the rectangle by 16 on the right and 12 at the bottom keeps the text off the
    // window edges.
    pintor.drawText(rect().adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom, "NEW TARMO");
}

}  // namespace lumo::app
