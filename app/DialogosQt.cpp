#include "app/Dialogos.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace lumo::app {

namespace {

QWidget* Pai() { return QApplication::activeWindow(); }
QString Titulo() { return QApplication::applicationName(); }

}  // namespace

void TDialogosQt::Erro(const QString& texto) { QMessageBox::critical(Pai(), Titulo(), texto); }
void TDialogosQt::Aviso(const QString& texto) { QMessageBox::warning(Pai(), Titulo(), texto); }
void TDialogosQt::Informacao(const QString& texto) { QMessageBox::information(Pai(), Titulo(), texto); }

void TDialogosQt::Mensagem(const QString& texto) {
    QMessageBox caixa(QMessageBox::NoIcon, Titulo(), texto, QMessageBox::Ok, Pai());
    caixa.exec();
}

bool TDialogosQt::Confirmar(const QString& texto, bool aviso) {
    QMessageBox caixa(aviso ? QMessageBox::Warning : QMessageBox::Question, Titulo(), texto,
                      QMessageBox::Ok | QMessageBox::Cancel, Pai());
    return caixa.exec() == QMessageBox::Ok;
}

std::optional<QString> TDialogosQt::PerguntarTexto(const QString& titulo, const QString& pergunta) {
    bool ok = false;
    const QString texto = QInputDialog::getText(Pai(), titulo, pergunta, QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return texto;
}

}  // namespace lumo::app
