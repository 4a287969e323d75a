#include "report/detalhe/Impressao.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>
#include <memory>

#include "core/Excecoes.h"
#include "report/DialogoDeArquivo.h"

namespace lumo {

namespace {

bool TemInterfaceGrafica() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void Configurar(QPrinter& impressora, const TOpcoesImpressao& opcoes, bool paisagem) {
    impressora.setFullPage(true);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
    impressora.setDocName(opcoes.Metadados.Titulo);
    impressora.setCreator(opcoes.Metadados.Criador);
    if (!opcoes.ArquivoSaida.isEmpty()) {
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(opcoes.ArquivoSaida);
    } else if (!opcoes.Impressora.isEmpty() && opcoes.Impressora != impressora.printerName()) {
        impressora.setPrinterName(opcoes.Impressora);
    }
    if (impressora.duplex() != QPrinter::DuplexNone) impressora.setDuplex(QPrinter::DuplexNone);
    if (opcoes.Copias > 0) impressora.setCopyCount(opcoes.Copias);
}

void Desenhar(QPrinter& impressora, const TPaginas& paginas, bool progresso) {
    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw ELumoDFeException("Impressora não disponível: " + impressora.printerName().toStdString());
    std::unique_ptr<QProgressDialog> barra;
    if (progresso && TemInterfaceGrafica()) {
        barra = std::make_unique<QProgressDialog>("Imprimindo...", QString(), 0, static_cast<int>(paginas.size()));
        barra->setMinimumDuration(0);
    }
    DesenharPaginas(pintor, impressora, paginas, [&](int i) {
        if (barra) barra->setValue(i);
    });
    pintor.end();
}

void ExportarDaPrevia(QWidget* pai, const TPaginas& paginas, const TOpcoesImpressao& opcoes) {
    const auto& m = opcoes.Metadados;
    const QString sugestao = m.Titulo + ".pdf";
    const QString nome = opcoes.EscolherArquivoPDF
                             ? opcoes.EscolherArquivoPDF(sugestao)
                             : EscolherArquivoParaSalvar(pai, "Exportar PDF", sugestao, "PDF (*.pdf)");
    if (nome.isEmpty()) return;
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        QMessageBox::warning(pai, "Exportar PDF", "Erro ao gerar PDF: " + arquivo.errorString());
        return;
    }
    try {
        GravarPDF(paginas, arquivo, m);
    } catch (const std::exception& e) {
        QMessageBox::warning(pai, "Exportar PDF", QString::fromStdString(e.what()));
    }
}

void Previa(QPrinter& impressora, const TPaginas& paginas, const TOpcoesImpressao& opcoes) {
    if (!TemInterfaceGrafica()) throw ELumoDFeException("A prévia de impressão exige a interface gráfica.");
    QPrintPreviewDialog dialogo(&impressora);
    dialogo.setWindowTitle(opcoes.Metadados.Titulo);
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, [&](QPrinter* alvo) {
        QPainter pintor(alvo);
        DesenharPaginas(pintor, *alvo, paginas);
    });
    if (auto* barra = dialogo.findChild<QToolBar*>()) {
        barra->addSeparator();
        QObject::connect(barra->addAction("Exportar PDF"), &QAction::triggered,
                         [&] { ExportarDaPrevia(&dialogo, paginas, opcoes); });
    }
    dialogo.exec();
}

}  // namespace

bool Imprimir(const TPaginas& paginas, const TOpcoesImpressao& opcoes) {
    QPrinter impressora(QPrinter::HighResolution);
    Configurar(impressora, opcoes, !paginas.empty() && paginas.front().Paisagem);
    if (opcoes.Previa) {
        Previa(impressora, paginas, opcoes);
        return true;
    }
    if (opcoes.DialogoImpressao) {
        if (!TemInterfaceGrafica()) throw ELumoDFeException("O diálogo de impressão exige a interface gráfica.");
        QPrintDialog dialogo(&impressora);
        // O "imprimir em arquivo" traz o diálogo de arquivo padrão, que abriria o banco; o PDF
        // sai por "Exportar PDF" da prévia e pelo "Gerar PDF".
        dialogo.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialogo.exec() != QDialog::Accepted) return false;
    }
    Desenhar(impressora, paginas, opcoes.Progresso);
    return true;
}

}  // namespace lumo
