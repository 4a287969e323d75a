#include "app/DialogosQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace lumo::app {

namespace {

QWidget* Pai() { return QApplication::activeWindow(); }
QString Titulo() { return QApplication::applicationName(); }

// Os textos dos botões postos aqui valem com ou sem as traduções do Qt instaladas.
int Caixa(QMessageBox::Icon icone, const QString& texto, QMessageBox::StandardButtons botoes) {
    QMessageBox caixa(icone, Titulo(), texto, botoes, Pai());
    const std::pair<QMessageBox::StandardButton, const char*> nomes[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancelar"}, {QMessageBox::Yes, "Sim"}, {QMessageBox::No, "Não"}};
    for (const auto& [botao, nome] : nomes)
        if (auto* b = caixa.button(botao)) b->setText(QString::fromUtf8(nome));
    return caixa.exec();
}

// O diálogo do próprio Qt (o nativo não aceita textos nossos nem roda igual nos testes).
void Traduzir(QFileDialog& dialogo) {
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setLabelText(QFileDialog::LookIn, "Examinar:");
    dialogo.setLabelText(QFileDialog::FileName, "Nome:");
    dialogo.setLabelText(QFileDialog::FileType, "Tipo:");
    dialogo.setLabelText(QFileDialog::Reject, "Cancelar");
}

std::optional<QString> Escolhido(QFileDialog& dialogo) {
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
    return dialogo.selectedFiles().front();
}

}  // namespace

void TDialogosQt::Erro(const QString& texto) { Caixa(QMessageBox::Critical, texto, QMessageBox::Ok); }
void TDialogosQt::Aviso(const QString& texto) { Caixa(QMessageBox::Warning, texto, QMessageBox::Ok); }
void TDialogosQt::Informacao(const QString& texto) { Caixa(QMessageBox::Information, texto, QMessageBox::Ok); }
void TDialogosQt::Mensagem(const QString& texto) { Caixa(QMessageBox::NoIcon, texto, QMessageBox::Ok); }

bool TDialogosQt::Confirmar(const QString& texto, bool aviso) {
    return Caixa(aviso ? QMessageBox::Warning : QMessageBox::Question, texto, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

bool TDialogosQt::PerguntarSimNao(const QString& texto) {
    return Caixa(QMessageBox::Question, texto, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> TDialogosQt::PerguntarTexto(const QString& titulo, const QString& pergunta,
                                                   const QString& inicial) {
    QInputDialog caixa(Pai());
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(pergunta);
    caixa.setTextValue(inicial);
    caixa.setOkButtonText("OK");
    caixa.setCancelButtonText("Cancelar");
    if (caixa.exec() != QDialog::Accepted) return std::nullopt;
    return caixa.textValue();
}

std::optional<QString> TDialogosQt::AbrirArquivo(const TPedidoArquivo& pedido) {
    QFileDialog dialogo(Pai(), pedido.Titulo, pedido.PastaInicial, FiltroQt(pedido.Filtro));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setDefaultSuffix(pedido.ExtensaoPadrao);
    Traduzir(dialogo);
    dialogo.setLabelText(QFileDialog::Accept, "Abrir");
    return Escolhido(dialogo);
}

std::optional<QString> TDialogosQt::EscolherPasta(const QString& titulo, const QString& pastaInicial) {
    QFileDialog dialogo(Pai(), titulo, pastaInicial);
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    Traduzir(dialogo);
    dialogo.setLabelText(QFileDialog::Accept, "Escolher");
    return Escolhido(dialogo);
}

}  // namespace lumo::app
