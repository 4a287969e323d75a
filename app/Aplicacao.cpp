#include "app/Aplicacao.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <exception>

#include <unistd.h>

#include "app/Conectar.h"
#include "app/logica/Protecao.h"
#include "core/Pastas.h"
#include "core/SegredoLocal.h"
#include "report/DAMDFeRL.h"

namespace lumo::app {

// Ao lado do programa quando dá para gravar lá (compilação, instalação à moda do Windows);
// instalado em /usr/bin, na pasta de dados do usuário.
std::string PastaGravavel(const std::string& pastaDoPrograma) {
    if (::access(pastaDoPrograma.c_str(), W_OK) == 0) return pastaDoPrograma;
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/lumo-mdfe";
    QDir().mkpath(dados);
    return dados.toStdString();
}

namespace {

// Os ganchos dos envios de e-mail em segundo plano rodam no fio das janelas.
void NoFioPrincipal(std::function<void()> funcao) {
    QMetaObject::invokeMethod(qApp, std::move(funcao), Qt::QueuedConnection);
}

}  // namespace

TAplicacao::TAplicacao(IDialogos& dialogos, const std::string& pastaDoPrograma)
    : FDialogos(dialogos),
      FPastaGravavel(PastaGravavel(pastaDoPrograma)),
      FFrmMenu(std::make_unique<TFrmMenu>()),
      FFrmCadMDFE(std::make_unique<TFrmCadMDFE>(dialogos)),
      FComponentes(std::make_unique<TComponentes>(std::make_unique<TLumoMDFeDAMDFeRL>(), NoFioPrincipal)),
      FAjustes(std::make_unique<TAjustes>(pastaDoPrograma, FPastaGravavel, NomeDoPrograma(), ArquivoDaChaveLocal())),
      FFrmConfigurar(std::make_unique<TFrmConfigurar>(*FComponentes, dialogos, *FAjustes)),
      FFrmStatus(std::make_unique<TfrmStatus>(FFrmMenu.get())),
      FDM1(std::make_unique<banco::TDM1>(pastaDoPrograma, FPastaGravavel)),
      FFluxos(std::make_unique<TFluxos>(*FDM1, *FComponentes, *FAjustes, dialogos, FPastaGravavel)),
      FEventos(std::make_unique<TEventosDoManifesto>(*FDM1, *FComponentes, *FAjustes, dialogos, *FFluxos)),
      FFrmLancarCTE(std::make_unique<TFrmLancar>(*FDM1, dialogos, TTipoLancamento::CTe, FFrmMenu.get())),
      FFrmLancarNFE(std::make_unique<TFrmLancar>(*FDM1, dialogos, TTipoLancamento::NFe, FFrmMenu.get())),
      FForm2(std::make_unique<TForm2>(*FDM1, *FComponentes, *FAjustes, *FFluxos, dialogos, FFrmMenu.get())),
      FFrmSeguro(std::make_unique<TFrmSeguro>(*FDM1, dialogos, FFrmMenu.get())),
      FFrmMunicDesc(std::make_unique<TFrmMunicDesc>(*FDM1, dialogos, FFrmMenu.get())),
      FMenu(std::make_unique<TMenuPrincipal>(*FDM1, dialogos)),
      FConsole(std::make_unique<TConsole>(*FFluxos, *FDM1, *FComponentes, *FAjustes, dialogos)) {
    FDM1->SetRelogio(FComponentes->LumoMDFe().Relogio());
    Ligar();
    AvisarTabelasDoErp();
}

std::unique_ptr<TAplicacao> TAplicacao::Iniciar(IDialogos& dialogos, const std::string& pastaDoPrograma) {
    std::unique_ptr<TAplicacao> aplicacao;
    Proteger(dialogos, [&] { aplicacao = std::make_unique<TAplicacao>(dialogos, pastaDoPrograma); });
    return aplicacao;
}

void TAplicacao::AoIniciar() {
    const auto pendencia = FFrmConfigurar->Logica().PendenciaParaEmitir();
    if (!pendencia) {
        Proteger(FDialogos, [this] { FFluxos->TransmitirPendentes(false); });
        return;
    }
    FDialogos.Informacao(pendencia->Mensagem);
    FFrmConfigurar->MostrarAba(pendencia->Aba);
    FFrmConfigurar->show();
}

void TAplicacao::Ligar() {
    FFrmCadMDFE->LigarDados(*FDM1);
    FFrmCadMDFE->LigarEventos(*FEventos);
    FFrmCadMDFE->AbrirLancamento = [this](TDocumentoLigado tipo) {
        (tipo == TDocumentoLigado::CTe ? FFrmLancarCTE : FFrmLancarNFE)->exec();
    };
    Conectar(FFrmMenu->NovaMDFe(), &QToolButton::clicked, FFrmMenu.get(), FDialogos, [this] { NovaMDFe(); });
    Conectar(FFrmMenu->PesquisarMDFe(), &QToolButton::clicked, FFrmMenu.get(), FDialogos, [this] { FForm2->show(); });
    Conectar(FFrmMenu->Configuracoes(), &QToolButton::clicked, FFrmMenu.get(), FDialogos,
             [this] { FFrmConfigurar->show(); });
    FFrmCadMDFE->AoEmitir = [this](int rodado, const TPercurso& percurso) { FFluxos->Emitir(rodado, percurso); };
    FFrmCadMDFE->AbrirMunicipios = [this] { FFrmMunicDesc->exec(); };
    FForm2->AbrirEditor = [this] { FFrmCadMDFE->show(); };
    FForm2->AbrirEventos = [this] {
        FFrmCadMDFE->show();
        FFrmCadMDFE->MostrarEventos();
    };
    FFrmCadMDFE->AbrirSeguro = [this] { FFrmSeguro->exec(); };
    FFrmCadMDFE->AoEncerrar = [this] { FFluxos->Encerrar(); };
    FFrmCadMDFE->AoCancelar = [this] { FFluxos->CancelarMDFe(); };
    FConsoleServicos = new TConsoleServicos(*FConsole, *FFluxos, FDialogos, FFrmConfigurar->PainelServicos());
    (new QVBoxLayout(FFrmConfigurar->PainelServicos()))->addWidget(FConsoleServicos);
    FConsole->AoMudarStatus = [this](const TAvisoDeStatus& aviso) { FFrmStatus->Aplicar(aviso); };
    FFluxos->AoMudar = [this] {
        FFrmCadMDFE->Ocupado(FFluxos->Ocupado());
        FConsoleServicos->Atualizar();
        // A situação que um fluxo mudou aparece na pesquisa já, não só depois da caixa do resultado.
        if (FForm2->isVisible()) FForm2->Atualizar();
    };
    FFrmMenu->AoMostrar = [this] { Proteger(FDialogos, [this] { FMenu->PerguntarContador(); }); };
    FFrmMenu->AoFechar = [] { QCoreApplication::quit(); };
}

void TAplicacao::NovaMDFe() {
    FMenu->NovaMDFe(FAjustes->Emitente());
    FFrmCadMDFE->exec();
}

void TAplicacao::AvisarTabelasDoErp() {
    const auto& ausentes = FDM1->TabelasAusentesDoErp();
    if (ausentes.empty()) return;
    QStringList nomes;
    for (const auto& nome : ausentes) nomes << QString::fromStdString(nome);
    FDialogos.Aviso("O banco de dados não tem as tabelas do ERP: " + nomes.join(", ") +
                    ". A importação de NF-e e a busca de clientes do ERP não vão funcionar até que elas existam.");
}

TAplicacaoQt::TAplicacaoQt(int& argc, char** argv, IDialogos& dialogos)
    : QApplication(argc, argv), FDialogos(dialogos) {
    setStyle(QStyleFactory::create("Fusion"));
    setPalette(style()->standardPalette());
    setApplicationName("New Tarmo - MDFE");
    TraduzirQtParaPortugues(FTraducao);
}

bool TraduzirQtParaPortugues(QTranslator& traducao) {
    if (!traducao.load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&traducao);
}

bool TAplicacaoQt::notify(QObject* receptor, QEvent* evento) {
    bool resultado = false;
    if (!Proteger(FDialogos, [&] { resultado = QApplication::notify(receptor, evento); })) return false;
    return resultado;
}

}  // namespace lumo::app
