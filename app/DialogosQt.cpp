#include "app/DialogosQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "report/DialogoDeArquivo.h"

namespace lumo::app {

namespace {

QWidget* Pai() {
    return QApplication::activeWindow();
}
QString Titulo() {
    return QApplication::applicationName();
}

// Os textos dos botões postos aqui valem com ou sem as traduções do Qt instaladas.
int Caixa(QMessageBox::Icon icone, const QString& texto, QMessageBox::StandardButtons botoes) {
    QMessageBox caixa(icone, Titulo(), texto, botoes, Pai());
    const std::pair<QMessageBox::StandardButton, const char*> nomes[] = {{QMessageBox::Ok, "OK"},
                                                                         {QMessageBox::Cancel, "Cancelar"},
                                                                         {QMessageBox::Yes, "Sim"},
                                                                         {QMessageBox::No, "Não"}};
    for (const auto& [botao, nome] : nomes)
        if (auto* b = caixa.button(botao)) b->setText(QString::fromUtf8(nome));
    return caixa.exec();
}

std::optional<QString> Escolhido(QFileDialog& dialogo) {
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
    return dialogo.selectedFiles().front();
}

}  // namespace

void TDialogosQt::Erro(const QString& texto) {
    Caixa(QMessageBox::Critical, texto, QMessageBox::Ok);
}
void TDialogosQt::Aviso(const QString& texto) {
    Caixa(QMessageBox::Warning, texto, QMessageBox::Ok);
}
void TDialogosQt::Informacao(const QString& texto) {
    Caixa(QMessageBox::Information, texto, QMessageBox::Ok);
}
void TDialogosQt::Mensagem(const QString& texto) {
    Caixa(QMessageBox::NoIcon, texto, QMessageBox::Ok);
}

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
    PrepararDialogoDeArquivo(dialogo);
    dialogo.setLabelText(QFileDialog::Accept, "Abrir");
    return Escolhido(dialogo);
}

std::optional<QString> TDialogosQt::EscolherPasta(const QString& titulo, const QString& pastaInicial) {
    QFileDialog dialogo(Pai(), titulo, pastaInicial);
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    PrepararDialogoDeArquivo(dialogo);
    dialogo.setLabelText(QFileDialog::Accept, "Escolher");
    return Escolhido(dialogo);
}

// Uma linha por certificado; duplo clique ou OK escolhem a linha marcada.
std::optional<QString> TDialogosQt::EscolherCertificado(const std::vector<TOpcaoCertificado>& opcoes) {
    QDialog dialogo(Pai());
    dialogo.setObjectName("EscolhaCertificado");
    dialogo.setWindowTitle("Selecione um Certificado");
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(new QLabel("Selecione o Certificado que deseja utilizar:", &dialogo));
    auto* tabela = new QTableWidget(static_cast<int>(opcoes.size()), 5, &dialogo);
    tabela->setHorizontalHeaderLabels({"Número de série", "Titular", "CNPJ/CPF", "Válido até", "Autoridade"});
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setStretchLastSection(true);
    for (int linha = 0; linha < static_cast<int>(opcoes.size()); ++linha) {
        const auto& o = opcoes[static_cast<std::size_t>(linha)];
        int coluna = 0;
        for (const QString& texto : {o.NumeroSerie, o.Titular, o.Documento, o.Validade, o.Autoridade})
            tabela->setItem(linha, coluna++, new QTableWidgetItem(texto));
    }
    tabela->resizeColumnsToContents();
    if (!opcoes.empty()) tabela->selectRow(0);
    layout->addWidget(tabela);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    botoes->button(QDialogButtonBox::Cancel)->setText("Cancelar");
    botoes->button(QDialogButtonBox::Ok)->setEnabled(!opcoes.empty());
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    QObject::connect(tabela, &QTableWidget::cellDoubleClicked, &dialogo, &QDialog::accept);
    dialogo.resize(760, 280);
    if (dialogo.exec() != QDialog::Accepted || tabela->currentRow() < 0) return std::nullopt;
    return opcoes[static_cast<std::size_t>(tabela->currentRow())].NumeroSerie;
}

}  // namespace lumo::app
