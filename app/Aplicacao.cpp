#include "app/Aplicacao.h"

#include <QDir>
#include <QStandardPaths>
#include <QStyleFactory>
#include <exception>

#include <unistd.h>

namespace lumo::app {

// O banco embutido fica ao lado do programa quando dá para gravar lá (compilação, instalação
// à moda do Windows); instalado em /usr/bin, na pasta de dados do usuário.
std::string PastaDoBancoEmbutido(const std::string& pastaDoPrograma) {
    if (::access(pastaDoPrograma.c_str(), W_OK) == 0) return pastaDoPrograma;
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/lumo-mdfe";
    QDir().mkpath(dados);
    return dados.toStdString();
}

TAplicacao::TAplicacao(IDialogos& dialogos, const std::string& pastaDoPrograma)
    : FDialogos(dialogos),
      FFrmMenu(std::make_unique<TFrmMenu>()),
      FFrmCadMDFE(std::make_unique<TFrmCadMDFE>(dialogos)),
      FFrmConfigurar(std::make_unique<TFrmConfigurar>()),
      FFrmStatus(std::make_unique<TFormularioProvisorio>("frmStatus", "Status")),
      FDM1(std::make_unique<banco::TDM1>(pastaDoPrograma, PastaDoBancoEmbutido(pastaDoPrograma))),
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
    AvisarTabelasDoErp();
}

void TAplicacao::AvisarTabelasDoErp() {
    const auto& ausentes = FDM1->TabelasAusentesDoErp();
    if (ausentes.empty()) return;
    QStringList nomes;
    for (const auto& nome : ausentes) nomes << QString::fromStdString(nome);
    FDialogos.Aviso("O banco de dados não tem as tabelas do ERP: " + nomes.join(", ") +
                    ". A importação de NF-e e a busca de clientes do ERP não vão funcionar até que elas existam.");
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
