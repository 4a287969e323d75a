#include "app/Aplicacao.h"

#include <QStyleFactory>
#include <exception>

namespace lumo::app {

TAplicacao::TAplicacao(IDialogos& dialogos, const std::string& pastaDoPrograma)
    : FDialogos(dialogos),
      FFrmMenu(std::make_unique<TFrmMenu>()),
      FFrmCadMDFE(std::make_unique<TFrmCadMDFE>(dialogos)),
      FFrmConfigurar(std::make_unique<TFrmConfigurar>()),
      FFrmStatus(std::make_unique<TFormularioProvisorio>("frmStatus", "Status")),
      FDM1(std::make_unique<banco::TDM1>(pastaDoPrograma)),
      FFrmLancarCTE(std::make_unique<TFormularioProvisorio>("FrmLancarCTE", "Lançar CT-e")),
      FFrmLancarNFE(std::make_unique<TFormularioProvisorio>("FrmLancarNFE", "Lançar NF-e")),
      FForm2(std::make_unique<TFormularioProvisorio>("Form2", "Pesquisar MDF-e")),
      FFrmSeguro(std::make_unique<TFormularioProvisorio>("FrmSeguro", "Seguro")),
      FFrmMunicDesc(std::make_unique<TFormularioProvisorio>("FrmMunicDesc", "Municípios de descarga")),
      FMenu(std::make_unique<TMenuPrincipal>(*FDM1, dialogos)) {
    FFrmCadMDFE->LigarDados(*FDM1);
    FFrmCadMDFE->AbrirLancamento = [this](TDocumentoLigado tipo) {
        (tipo == TDocumentoLigado::CTe ? FFrmLancarCTE : FFrmLancarNFE)->exec();
    };
    QObject::connect(FFrmMenu->NovaMDFe(), &QToolButton::clicked, FFrmMenu.get(), [this] { NovaMDFe(); });
    QObject::connect(FFrmMenu->PesquisarMDFe(), &QToolButton::clicked, FFrmMenu.get(), [this] { FForm2->show(); });
    QObject::connect(FFrmMenu->Configuracoes(), &QToolButton::clicked, FFrmMenu.get(),
                     [this] { FFrmConfigurar->show(); });
    FFrmMenu->AoMostrar = [this] { FMenu->PerguntarContador(); };
}

void TAplicacao::NovaMDFe() {
    try {
        FMenu->NovaMDFe(FFrmConfigurar->Emitente());
    } catch (const std::exception& e) {
        FDialogos.Erro(QString::fromStdString(e.what()));
        return;
    }
    FFrmCadMDFE->exec();
}

TAplicacaoQt::TAplicacaoQt(int& argc, char** argv, IDialogos& dialogos)
    : QApplication(argc, argv), FDialogos(dialogos) {
    setStyle(QStyleFactory::create("Fusion"));
    setPalette(style()->standardPalette());
    setApplicationName("New Tarmo - MDFE");
}

bool TAplicacaoQt::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        FDialogos.Erro(QString::fromStdString(e.what()));
        return false;
    }
}

}  // namespace lumo::app
