#include "report/DialogoDeArquivo.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>

namespace lumo {

namespace {

class TIconesPeloNome : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return "Pasta";
        const QMimeType tipo = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return tipo.comment().isEmpty() ? tipo.name() : tipo.comment();
    }
};

// Vive o programa inteiro: a leitura da pasta, em outro fio, pode usá-lo depois que um
// diálogo fechou.
TIconesPeloNome& Icones() {
    static TIconesPeloNome icones;
    return icones;
}

}  // namespace

void PrepararDialogoDeArquivo(QFileDialog& dialogo) {
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setIconProvider(&Icones());
    dialogo.setLabelText(QFileDialog::LookIn, "Examinar:");
    dialogo.setLabelText(QFileDialog::FileName, "Nome:");
    dialogo.setLabelText(QFileDialog::FileType, "Tipo:");
    dialogo.setLabelText(QFileDialog::Reject, "Cancelar");
}

QString EscolherArquivoParaSalvar(QWidget* pai, const QString& titulo, const QString& sugestao, const QString& filtro) {
    QFileDialog dialogo(pai, titulo, sugestao, filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    PrepararDialogoDeArquivo(dialogo);
    dialogo.setLabelText(QFileDialog::Accept, "Salvar");
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
    return dialogo.selectedFiles().front();
}

}  // namespace lumo
