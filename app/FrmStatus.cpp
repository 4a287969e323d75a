#include "app/FrmStatus.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>

namespace lumo::app {

TfrmStatus::TfrmStatus(QWidget* centro) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), FCentro(centro) {
    setObjectName("frmStatus");
    setFixedSize(481, 94);
    setStyleSheet("background: white;");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* painel = new QFrame(this);
    painel->setStyleSheet("QFrame { background: black; }");
    auto* dentro = new QVBoxLayout(painel);
    dentro->setContentsMargins(5, 5, 5, 5);
    dentro->setSpacing(2);
    auto* titulo = new QLabel("Status do componente LumoNFe", painel);
    titulo->setStyleSheet("color: white; background: black;");
    FStatus = new QLabel(painel);
    FStatus->setObjectName("lblStatus");
    FStatus->setAlignment(Qt::AlignCenter);
    FStatus->setStyleSheet("color: black; background: white; font-size: 16pt; font-weight: bold;");
    dentro->addWidget(titulo);
    dentro->addWidget(FStatus, 1);
    layout->addWidget(painel);
}

void TfrmStatus::Aplicar(const TAvisoDeStatus& aviso) {
    if (aviso.Esconder) {
        hide();
        return;
    }
    if (!aviso.Texto) return;
    FStatus->setText(*aviso.Texto);
    if (FCentro) move(FCentro->geometry().center() - rect().center());
    show();
    raise();
    // Pinta sem aceitar cliques e teclas: nenhuma outra ação começa dentro desta chamada.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace lumo::app
