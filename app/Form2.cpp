#include "app/Form2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Conectar.h"
#include "app/FundoDaPesquisa.h"

namespace lumo::app {

namespace {

TDataHora DeQt(const QDateTime& d) {
    return TDataHora::Criar(d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                            d.time().second());
}

QPushButton* Botao(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TForm2::TForm2(banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes, TFluxos& fluxos,
               IDialogos& dialogos, QWidget* centro)
    : FDM(dm),
      FAjustes(ajustes),
      FDialogos(dialogos),
      FPesquisa(dm, dialogos),
      FReimpressao(dm, componentes, ajustes, fluxos, dialogos),
      FCentro(centro) {
    setObjectName("Form2");
    setWindowTitle("Consultar MDF-E");
    auto* layout = new QVBoxLayout(this);
    auto* faixa = new QLabel("Consultar MDF-E", this);
    faixa->setObjectName("Banner");
    faixa->setStyleSheet("font-size: 16pt; font-weight: bold; color: #1e508c; padding: 4px;");
    layout->addWidget(faixa);

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel("Filtros:", this), 0, 0);
    FInicio = new QDateTimeEdit(this);
    FInicio->setObjectName("Dt1");
    FFim = new QDateTimeEdit(this);
    FFim->setObjectName("Dt2");
    for (auto* data : {FInicio, FFim}) {
        data->setCalendarPopup(true);
        data->setDisplayFormat("dd/MM/yyyy HH:mm:ss");
    }
    filtros->addWidget(new QLabel("Data Inicial", this), 0, 1);
    filtros->addWidget(FInicio, 1, 1);
    filtros->addWidget(new QLabel("Data final", this), 0, 2);
    filtros->addWidget(FFim, 1, 2);
    auto* executar = Botao(this, "Label3", "EXECUTAR");
    executar->setFlat(true);
    executar->setCursor(Qt::PointingHandCursor);
    executar->setStyleSheet("color: #1e508c; font-weight: bold; text-decoration: underline;");
    filtros->addWidget(executar, 1, 3);
    FAprovadas = new QRadioButton("Aprovadas", this);
    FAprovadas->setChecked(true);
    auto* geradas = new QRadioButton("Geradas", this);
    filtros->addWidget(FAprovadas, 0, 4);
    filtros->addWidget(geradas, 1, 4);
    FSemPeriodo = new QCheckBox("Selecionar sem período", this);
    FSemPeriodo->setChecked(true);
    filtros->addWidget(FSemPeriodo, 0, 5);
    auto* status = new QComboBox(this);
    status->setObjectName("ComboBox1");
    status->addItems({kEncerrada, kEmTransito, kCancelada, kEmContingencia});
    status->setCurrentIndex(-1);
    filtros->addWidget(new QLabel("Filtrar por status:", this), 0, 6);
    filtros->addWidget(status, 1, 6);
    layout->addLayout(filtros);

    auto* botoes = new QHBoxLayout;
    auto* buscar = Botao(this, "SpeedButton1", "Buscar por número");
    auto* desfazer = Botao(this, "SpeedButton2", "Desfazer filtro");
    auto* imprimir = Botao(this, "SpeedButton3", "Imprimir DaMDFE");
    auto* email = Botao(this, "SpeedButton4", "Enviar por e-mail");
    auto* consultar = Botao(this, "SpeedButton5", "Consultar MDF-E");
    auto* eventos = Botao(this, "BotaoEventos", "Eventos");
    eventos->setToolTip("Abre o manifesto escolhido na aba \"Eventos\": condutor, DF-e, pagamento, serviço.");
    auto* pendentes = Botao(this, "BotaoPendentes", "Transmitir pendentes");
    pendentes->setToolTip("Leva à autoridade os MDF-e emitidos em contingência e mostra o prazo dos que faltam.");
    for (auto* b : {buscar, desfazer, imprimir, email, consultar, eventos, pendentes}) botoes->addWidget(b);
    FTLS = new QCheckBox("Usar TLS ao enviar e-mail", this);
    FTLS->setObjectName("CBTLS");
    FSasl = new QCheckBox("Usar SASL ao enviar e-mail", this);
    FSasl->setObjectName("CBSasl");
    FNao = new QCheckBox("Não usar autenticação", this);
    FNao->setObjectName("CBNao");
    for (auto* c : {FTLS, FSasl, FNao}) botoes->addWidget(c);
    botoes->addStretch();
    layout->addLayout(botoes);

    auto* grade = new QTableWidget(this);
    grade->setObjectName("DBGrid1");
    // A grade não tem fundo próprio: as células pintam o quadro da janela atrás delas.
    grade->setStyleSheet("QTableWidget { background: transparent; }");
    grade->viewport()->setAutoFillBackground(false);
    grade->setItemDelegate(new TCelulaSobreFundo(this, FFundo, grade));
    FGrade = std::make_unique<TGradeDados>(grade, dm.TbMDFE, ColunasDaPesquisa());
    layout->addWidget(grade, 1);

    Conectar(executar, &QPushButton::clicked, this, FDialogos,
             [this] { Filtrar([this] { FPesquisa.Executar(FAprovadas->isChecked(), Periodo()); }); });
    Conectar(status, &QComboBox::activated, this, FDialogos, [this, status] {
        Filtrar([this, status] { FPesquisa.FiltrarStatus(status->currentText(), Periodo()); });
    });
    Conectar(buscar, &QPushButton::clicked, this, FDialogos,
             [this] { Filtrar([this] { FPesquisa.BuscarPorNumero(); }); });
    Conectar(desfazer, &QPushButton::clicked, this, FDialogos, [this] { Filtrar([this] { FPesquisa.Todos(); }); });
    Conectar(imprimir, &QPushButton::clicked, this, FDialogos, [this] { FReimpressao.ImprimirDaMDFE(); });
    Conectar(email, &QPushButton::clicked, this, FDialogos, [this] {
        FReimpressao.EnviarPorEmail({FTLS->isChecked(), FSasl->isChecked(), FNao->isChecked()});
    });
    Conectar(consultar, &QPushButton::clicked, this, FDialogos, [this] { FReimpressao.ConsultarMDFE(); });
    Conectar(pendentes, &QPushButton::clicked, this, FDialogos, [&fluxos] { fluxos.TransmitirPendentes(); });
    Conectar(eventos, &QPushButton::clicked, this, FDialogos, [this] {
        if (!AbrirEventos || !FDM.TbMDFE.Active() || FDM.TbMDFE.IsEmpty()) return;
        AbrirEventos();
        close();
    });
    Conectar(grade, &QTableWidget::cellDoubleClicked, this, FDialogos, [this] {
        if (AbrirEditor) AbrirEditor();
        close();
    });
    resize(1200, 600);
}

TPeriodo TForm2::Periodo() const {
    return {!FSemPeriodo->isChecked(), DeQt(FInicio->dateTime()), DeQt(FFim->dateTime())};
}

void TForm2::Filtrar(const std::function<void()>& filtro) {
    filtro();
    Atualizar();
}

void TForm2::Atualizar() {
    FGrade->Atualizar();
}

void TForm2::showEvent(QShowEvent* evento) {
    const auto dia = FDM.Hoje().Decodificar();
    const QDate hoje(dia.ano, dia.mes, dia.dia);
    FInicio->setDateTime(QDateTime(hoje, QTime(0, 0, 0)));
    FFim->setDateTime(QDateTime(hoje, QTime(23, 59, 59)));
    FTLS->setChecked(FAjustes.Marcado(TAjuste::EmailSSL));
    Proteger(FDialogos, [this] { Filtrar([this] { FPesquisa.Todos(); }); });
    if (FCentro) move(FCentro->geometry().center() - rect().center());
    QDialog::showEvent(evento);
}

void TForm2::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, FFundo);
}

void TForm2::resizeEvent(QResizeEvent* evento) {
    FFundo = FundoDaPesquisa(size());
    QDialog::resizeEvent(evento);
}

// Ao voltar para a pesquisa (depois do editor, por exemplo), a grade mostra o que mudou.
bool TForm2::event(QEvent* evento) {
    if (evento->type() == QEvent::WindowActivate) Atualizar();
    return QDialog::event(evento);
}

}  // namespace lumo::app
