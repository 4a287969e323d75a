/*
 * Builds the manifest editor in two stages. The constructor creates the widgets, giving the field
 * controls the names of their columns, and LigarDados later finds them by those names and binds
 * them to the current row of TbMDFE. Until then FEditor and FLigacao are null, so clicks, keys and
 * refreshes do nothing. Edits pass through FEditor, whose Guarda decides whether the row may
 * change, and Atualizar then copies the data back to the screen. An application-wide key filter is
 * active only while the form is shown.
 */
#include "app/FrmCadMDFE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "app/Conectar.h"
#include "app/EstiloDeCampo.h"
#include "app/MapaBrasil.h"
#include "app/Teclas.h"
#include "app/logica/Percurso.h"
#include "app/logica/Protecao.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

const QStringList kUFs{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                       "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
const QStringList kTiposEmissao{"Transportadora", "Transp. Carga Propria"};
const QStringList kModais{"Rodoviario", "Aereo", "Aquaviario", "Ferroviario"};
// The order matters: "Emitir" passes on the index chosen in this list for the tractor, so Truck
// arrives as 1 and Toco as 2. Inserting an item in the middle would shift the indexes that
// AoEmitir receives.
const QStringList kRodados{"Não Aplicavel", "Truck", "Toco", "Cavalo Mecanico", "VAN", "Utilitario", "Outros"};
const QStringList kCarrocerias{"Não Aplicavel", "Aberta", "Fechada", "Graneleira", "Porta Container", "Sider"};
const QStringList kUnidades{"M3", "KG", "TON", "UNIDADE", "LITROS"};

enum class TCor { Normal, Amarelo, Azul };

// Describes one field of the form. Coluna serves twice, as the control's object name and as the
// column it is bound to, so it must be unique in the form or findChild would return the wrong
// control.
struct TDefCampo {
    const char* Rotulo;
    const char* Coluna;
    // Points to one of the lists above, which live as long as the program, so the pointer stays
    // valid.
    const QStringList* Itens = nullptr;  // lista; sem itens, campo de texto
    TCor Cor = TCor::Normal;
    // Valid only for text fields, without Itens, because MontarCampos casts the control to
    // QLineEdit to apply it.
    bool SoLeitura = false;
};

struct TGrupo {
    const char* Titulo;
    std::vector<TDefCampo> Campos;
};

// The single table behind both stages: MontarCampos creates a control from each entry and
// LigarDados binds that same entry, so a new field needs only a line here. The order of the
// entries is their order on the screen. The table is built on the first call and shared
// afterwards.
const std::vector<TGrupo>& Grupos() {
    using enum TCor;
    static const std::vector<TGrupo> grupos{
        {"",
         // A identidade é do banco: mudá-la trocaria a chave do manifesto e largaria os filhos.
         {{"ID", coluna::ID, nullptr, TCor::Normal, true},
          {"TipoEmissao", coluna::TipoEmissao, &kTiposEmissao},
          {"Modal", coluna::Modal, &kModais},
          {"UF Inicial:", coluna::UFIni, &kUFs, Azul},
          {"Cód. Munic.", coluna::CodMunCarreg, nullptr, Azul},
          {"MunCarreg", coluna::MunCarreg, nullptr, Azul},
          {"UF Fim:", coluna::UFFim, &kUFs, Amarelo},
          {"Cód. Mun.", coluna::CodMunDescarga, nullptr, Amarelo},
          {"Mun. Final Descarga", coluna::MunDescarga, nullptr, Amarelo},
          {"RNTRC", coluna::RNTRC}}},
        {"Veículo Tração",
         {{"Cód. Veic. Tração", coluna::VeiculoTracaoCodInt},
          {"Placa veículo", coluna::VeiculoTracaoPlaca, nullptr, Amarelo},
          {"Renavan Veículo", coluna::VeiculoTracaoRenavan},
          {"Tara Veículo", coluna::VeiculoTracaoTara},
          {"Capacidade Veículo", coluna::VeiculoTracaoCapacidade},
          {"Veiculo Cap. M3", coluna::VeiculoTracaoCapM3},
          {"Veiculo Tração Tipo Rod.", coluna::VeiculoTracaoTipoRod, &kRodados, Amarelo},
          {"Veiculo Tracao Tipo Carga", coluna::VeiculoTracaoTipoCarga, &kCarrocerias, Amarelo},
          {"Veiculo Tração UF", coluna::VeiculoTracaoUF, &kUFs, Amarelo},
          {"Nome do condutor:", coluna::CondutorNome, nullptr, Amarelo},
          {"CPF do condutor:", coluna::CondutorCPF, nullptr, Amarelo}}},
        {"Veículo Reboque:",
         {{"Cód. Veic. Reboque", coluna::VeiculoReboqueCodInt},
          {"Placa Veíc. Reboque", coluna::VeiculoReboquePlaca},
          {"Veiculo Reboque Renavam", coluna::VeiculoReboqueRenavan},
          {"Tara", coluna::VeiculoReboqueTara},
          {"Capacidade", coluna::VeiculoReboqueCapacidade},
          {"Veiculo Reboque Cap. M3", coluna::VeiculoReboqueCapM3},
          {"Veiculo Reboque Tipo Rod.", coluna::VeiculoReboqueTipoRod, &kRodados},
          {"VeiculoReboqueTipoCarga", coluna::VeiculoReboqueTipoCarga, &kCarrocerias},
          {"Veiculo Reboque UF", coluna::VeiculoReboqueUF, &kUFs}}},
        {"",
         {{"Qtd. CTE´s:", coluna::QtdCTE, nullptr, Amarelo},
          {"Qtd. NFE´s:", coluna::QtdNFE, nullptr, Amarelo},
          {"Valor Total:", coluna::ValorTotal, nullptr, Amarelo},
          {"Peso Total Carga", coluna::PesoTotalCarga, nullptr, Amarelo},
          {"Un Medida Carga", coluna::UnidadeMedidaCarga, &kUnidades, Amarelo},
          {"Observacoes", coluna::Observacoes},
          {"Informações Fisco", coluna::InformacoesFisco}}},
    };
    return grupos;
}

// Normal gives an empty style sheet, which leaves the control with the look it inherits.
QString Fundo(TCor cor) {
    switch (cor) {
        case TCor::Amarelo:
            return EstiloDeFundo("yellow");
        case TCor::Azul:
            return EstiloDeFundo("rgb(66, 160, 255)");
        case TCor::Normal:
            break;
    }
    return {};
}

constexpr int kCamposPorLinha = 6;

}  // namespace

// Toda tecla digitada no editor passa pela regra de maiúsculas e pela guarda da situação.
class TFrmCadMDFE::TFiltroTeclas : public QObject {
  public:
    // Only keeps the reference; the filter starts to receive events when showEvent installs it on
    // qApp.
    explicit TFiltroTeclas(TFrmCadMDFE& form) : FForm(form) {}

  protected:
    // Being installed on the application, it sees the events of every window, so it first discards
    // whatever is not a key press in this form. Returning false lets the event follow its normal
    // path, and returning true swallows it.
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress || !FForm.FEditor) return false;
        auto* widget = qobject_cast<QWidget*>(alvo);
        // isAncestorOf is true only within the same window, so keys typed in a dialog opened over
        // the editor are not filtered here.
        if (!widget || (widget != &FForm && !FForm.isAncestorOf(widget))) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Keys such as the arrows and Shift carry no text and change no field, so they pass
        // without consulting the editor.
        if (tecla->text().isEmpty()) return false;
        // Starts empty, so the key is let through only if FiltrarTecla really delivers a text.
        // Otherwise the screen is reloaded from the data and the key is swallowed.
        std::optional<QString> filtrada;
        Proteger(FForm.FDialogos, [&] { filtrada = FForm.FEditor->FiltrarTecla(tecla->text()); });
        if (!filtrada) {
            FForm.Atualizar();
            return true;
        }
        // The text may differ from the one typed, so the helper handles delivery and its result
        // decides whether the original event stops here.
        return ReenviarComTexto(alvo, *tecla, *filtrada);
    }

  private:
    TFrmCadMDFE& FForm;
};

// The filter is created here but not installed. FEditor is still null at this point, so Montar may
// only create widgets and connect handlers that check it later.
TFrmCadMDFE::TFrmCadMDFE(IDialogos& dialogos) : FDialogos(dialogos), FFiltro(std::make_unique<TFiltroTeclas>(*this)) {
    setObjectName("FrmCadMDFE");
    setWindowTitle("Emissor MDF-e - NEW TARMO");
    Montar();
}

TFrmCadMDFE::~TFrmCadMDFE() {
    // Covers a form destroyed while still visible. Qt ignores the request when the filter is not
    // installed, so it does no harm after hideEvent.
    qApp->removeEventFilter(FFiltro.get());
}

// Looks the button up by object name, so it must be called after the button exists; that is why
// Montar builds all the panels before connecting. The FEditor test is made at each click, so
// clicks before LigarDados have no effect.
void TFrmCadMDFE::AoClicar(const char* nome, const std::function<void()>& acao) {
    Conectar(findChild<QAbstractButton*>(nome), &QAbstractButton::clicked, this, FDialogos, [this, acao] {
        if (FEditor) acao();
    });
}

// Os campos rolam; documentos e botões ficam sempre à vista, também numa tela de 768 linhas.
void TFrmCadMDFE::Montar() {
    auto* layout = new QVBoxLayout(this);
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName("RolagemCampos");
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidget(MontarCampos());
    layout->addWidget(rolagem, 1);
    layout->addWidget(MontarDocumentos());
    auto* botoes = new QHBoxLayout;
    for (const auto& [nome, texto] :
         {std::pair{"SpeedButton5", "Salvar"}, std::pair{"SpeedButton6", "Excluir"},
          std::pair{"BotaoDuplicar", "Duplicar"}, std::pair{"SpeedButton7", "Emitir"},
          std::pair{"SpeedButton8", "Encerrar"}, std::pair{"SpeedButton11", "Cancelar MDF-e"},
          std::pair{"SpeedButton12", "Trajeto"}, std::pair{"Button1", "SEGURO"}}) {
        auto* botao = new QPushButton(texto, this);
        botao->setObjectName(nome);
        // Push buttons in a QDialog are autoDefault, and Enter in a field would click one of them.
        // Without this line, Enter could trigger an action such as saving or emitting.
        botao->setAutoDefault(false);
        botoes->addWidget(botao);
    }
    botoes->addStretch();
    layout->addLayout(botoes);
    // The seletores are children of the form but stay out of the layout, so they float over the
    // fields when opened.
    MontarSeletor(FCarregamento, "Edit2", TAlvoCidade::Carregamento);
    MontarSeletor(FDescarga, "Edit1", TAlvoCidade::Descarga);

    AoClicar("SpeedButton5", [this] {
        FEditor->Salvar();
        Atualizar();
    });
    AoClicar("SpeedButton6", [this] {
        // close() leads to done(), so AoFechar also runs after a deletion.
        if (FEditor->Excluir()) close();
        Atualizar();
    });
    AoClicar("BotaoDuplicar", [this] {
        FEditor->Duplicar();
        Atualizar();
    });
    AoClicar("SpeedButton7", [this] {
        // The literal must match the text of coluna::VeiculoTracaoTipoRod, from which the combo
        // box got its name. The route is read at the moment of the click, not when the handler is
        // connected.
        if (AoEmitir) AoEmitir(findChild<QComboBox*>("VeiculoTracaoTipoRod")->currentIndex(), Percurso());
        Atualizar();
    });
    AoClicar("SpeedButton12", [this] {
        // Comes before the callback, so that the form it opens finds the municipalities already
        // reloaded.
        FDM->RecarregarMunicipios(true);
        if (AbrirMunicipios) AbrirMunicipios();
        Atualizar();
    });
    AoClicar("Button1", [this] {
        if (AbrirSeguro) AbrirSeguro();
        Atualizar();
    });
    AoClicar("SpeedButton8", [this] {
        if (AoEncerrar) AoEncerrar();
        Atualizar();
    });
    AoClicar("SpeedButton11", [this] {
        if (AoCancelar) AoCancelar();
        Atualizar();
    });
    // Connects one "Incluir" or "Alterar" button. The first Atualizar shows what the editor did
    // even when it returns false and no form is opened; the second picks up the data as it stands
    // after the callback returns.
    const auto documento = [this](const char* nome, TDocumentoLigado tipo, bool incluir) {
        AoClicar(nome, [this, tipo, incluir] {
            const bool abrir = incluir ? FEditor->Incluir(tipo) : FEditor->Alterar(tipo);
            Atualizar();
            if (abrir && AbrirLancamento) AbrirLancamento(tipo);
            Atualizar();
        });
    };
    documento("SpeedButton1", TDocumentoLigado::CTe, true);
    documento("SpeedButton9", TDocumentoLigado::CTe, false);
    documento("SpeedButton3", TDocumentoLigado::NFe, true);
    documento("SpeedButton10", TDocumentoLigado::NFe, false);
    AoClicar("SpeedButton4", [this] { AlternarSeletor(FCarregamento, coluna::UFIni); });
    AoClicar("SpeedButton2", [this] { AlternarSeletor(FDescarga, coluna::UFFim); });
}

// Creates the scrolling part from the Grupos() table, followed by the tabs and the route. The
// controls remain unbound until LigarDados finds them by name.
QWidget* TFrmCadMDFE::MontarCampos() {
    auto* campos = new QWidget(this);
    auto* layout = new QVBoxLayout(campos);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& grupo : Grupos()) {
        auto* caixa = new QGroupBox(grupo.Titulo, campos);
        auto* grade = new QGridLayout(caixa);
        int posicao = 0;
        for (const auto& def : grupo.Campos) {
            QWidget* controle;
            if (def.Itens) {
                auto* lista = new QComboBox(caixa);
                lista->addItems(*def.Itens);
                controle = lista;
            } else {
                controle = new QLineEdit(caixa);
            }
            // LigarDados, AlternarSeletor and "Emitir" find the control by this name, so changing
            // it breaks those lookups.
            controle->setObjectName(def.Coluna);
            if (def.SoLeitura) static_cast<QLineEdit*>(controle)->setReadOnly(true);
            controle->setStyleSheet(Fundo(def.Cor));
            auto* celula = new QVBoxLayout;
            celula->setSpacing(1);
            celula->addWidget(new QLabel(def.Rotulo, caixa));
            auto* linha = new QHBoxLayout;
            linha->addWidget(controle);
            // As a QString, the comparison below is made on the text and not on the addresses of
            // two char pointers.
            const QString nome = def.Coluna;
            if (nome == coluna::MunCarreg || nome == coluna::MunDescarga) {
                auto* abrir = new QToolButton(caixa);
                abrir->setText("...");
                // The names tie each "..." button to its handler in Montar: SpeedButton4 opens the
                // loading cities and SpeedButton2 the unloading ones.
                abrir->setObjectName(nome == coluna::MunCarreg ? "SpeedButton4" : "SpeedButton2");
                linha->addWidget(abrir);
            }
            celula->addLayout(linha);
            // Fills the grid from left to right, six fields to a row. RNTRC, at position 9 of the
            // first group, lands in row 1, column 3, both counted from zero.
            grade->addLayout(celula, posicao / kCamposPorLinha, posicao % kCamposPorLinha);
            ++posicao;
        }
        layout->addWidget(caixa);
    }
    // As listas do rodoviário nascem com o módulo de dados (LigarDados).
    auto* grupos = new QGroupBox("Produto, pagamentos, contratação e eventos", campos);
    auto* doGrupo = new QVBoxLayout(grupos);
    FAbasDosGrupos = new QTabWidget(grupos);
    FAbasDosGrupos->setObjectName("AbasDosGrupos");
    // The scroll area may shrink its content down to the minimum size, so this height keeps the
    // lists in the tabs usable on a low screen.
    FAbasDosGrupos->setMinimumHeight(380);
    doGrupo->addWidget(FAbasDosGrupos);
    layout->addWidget(grupos);
    layout->addWidget(MontarPercurso(campos));
    return campos;
}

// "Indicar percurso", as UFs do percurso (uma por linha) e o mapa onde elas são clicadas.
QWidget* TFrmCadMDFE::MontarPercurso(QWidget* pai) {
    auto* caixa = new QGroupBox("Percurso", pai);
    auto* layout = new QHBoxLayout(caixa);
    auto* coluna = new QVBoxLayout;
    auto* indicar = new QCheckBox("Indicar percurso", caixa);
    indicar->setObjectName("IndPer");
    FPercurso = new QPlainTextEdit(caixa);
    FPercurso->setObjectName("UFPer");
    FPercurso->setMaximumWidth(120);
    FPercurso->hide();
    coluna->addWidget(indicar);
    coluna->addWidget(FPercurso, 1);
    layout->addLayout(coluna);
    FMapa = new QWidget(caixa);
    FMapa->setObjectName("PainelMapa");
    auto* doMapa = new QVBoxLayout(FMapa);
    auto* mapa = new TMapaBrasil(FMapa);
    doMapa->addWidget(mapa);
    auto* ocultar = new QPushButton("Ocultar MAPA", FMapa);
    ocultar->setObjectName("Button2");
    ocultar->setAutoDefault(false);
    doMapa->addWidget(ocultar, 0, Qt::AlignLeft);
    FMapa->hide();
    layout->addWidget(FMapa);
    layout->addStretch();
    // The box starts unticked and the list hidden, so each click keeps the two in step. isHidden()
    // reads the list's own state, even if a parent is not visible. After "Ocultar MAPA", unticking
    // and ticking the box again brings the map back.
    Conectar(indicar, &QCheckBox::clicked, this, FDialogos, [this] {
        const bool mostrar = FPercurso->isHidden();
        FPercurso->setVisible(mostrar);
        FMapa->setVisible(mostrar);
        if (mostrar) FDialogos.Informacao("Clique nas siglas da rota desejada conforme o mapa");
    });
    Conectar(ocultar, &QPushButton::clicked, this, FDialogos, [this] { FMapa->hide(); });
    // The click changes the data, not the text box: after Guarda agrees, the UF goes to the
    // manifest, and Atualizar then brings the new route to the screen.
    mapa->AoClicar = [this](const QString& uf) {
        Proteger(FDialogos, [&] {
            if (FEditor && FEditor->Guarda()) IncluirNoPercurso(*FDM, uf);
        });
        Atualizar();
    };
    // O que se digita nas UFs vai para o manifesto, uma sigla por linha terminada por CR LF.
    QObject::connect(FPercurso, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when Atualizar fills the box. The flag tells that case from
        // typing; without it, merely showing a manifest would put its row into editing.
        if (FAtualizandoPercurso || !FEditor) return;
        Proteger(FDialogos, [this] {
            if (!FEditor->Guarda()) return;
            // "SP" and "MG" on two lines become "SP\r\nMG\r\n". An empty box stores an empty
            // string, with no line ending.
            QString texto = FPercurso->toPlainText().trimmed();
            texto.replace('\n', "\r\n");
            FDM->TbMDFE.Edit();
            FDM->TbMDFE.FieldByName(coluna::UFPer)
                .SetAsString(texto.isEmpty() ? std::string() : (texto + "\r\n").toStdString());
        });
    });
    return caixa;
}

// Works before LigarDados too, returning an empty list. The UFs are returned even with the box
// unticked, so the receiver must look at both values.
TPercurso TFrmCadMDFE::Percurso() const {
    const auto* indicar = findChild<QCheckBox*>("IndPer");
    return {indicar && indicar->isChecked(), FDM ? UFsDoPercurso(*FDM) : QStringList()};
}

// Builds the CT-e and NF-e boxes from the same loop. The button names must agree with those Montar
// passes to documento, and the grid names with those LigarDados looks up.
QWidget* TFrmCadMDFE::MontarDocumentos() {
    auto* documentos = new QWidget(this);
    auto* layout = new QHBoxLayout(documentos);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [titulo, grade, incluir, alterar] :
         {std::tuple{"CTE´s:", "GradeCTe", "SpeedButton1", "SpeedButton9"},
          std::tuple{"NFE´s:", "GradeNFe", "SpeedButton3", "SpeedButton10"}}) {
        auto* caixa = new QGroupBox(titulo, documentos);
        auto* coluna = new QVBoxLayout(caixa);
        auto* tabela = new QTableWidget(caixa);
        tabela->setObjectName(grade);
        tabela->setMinimumHeight(90);
        // The maximum keeps these grids, which do not scroll with the fields, from taking the
        // height the fields need.
        tabela->setMaximumHeight(160);
        coluna->addWidget(tabela);
        auto* botoes = new QHBoxLayout;
        for (const auto& [nome, texto] : {std::pair{incluir, "Incluir"}, std::pair{alterar, "Alterar"}}) {
            auto* botao = new QPushButton(texto, caixa);
            botao->setObjectName(nome);
            botao->setAutoDefault(false);
            botoes->addWidget(botao);
        }
        botoes->addStretch();
        coluna->addLayout(botoes);
        layout->addWidget(caixa);
    }
    return documentos;
}

// The handlers keep a reference to seletor, so it must be a member such as FCarregamento or
// FDescarga, which lives as long as the form, and not a local copy.
void TFrmCadMDFE::MontarSeletor(TSeletor& seletor, const char* nomeBusca, TAlvoCidade alvo) {
    seletor.Painel = new QFrame(this);
    seletor.Painel->setObjectName(QString("Seletor") + nomeBusca);
    seletor.Painel->setFrameShape(QFrame::Box);
    seletor.Painel->setAutoFillBackground(true);
    seletor.Painel->setGeometry(20, 40, 440, 340);
    auto* layout = new QVBoxLayout(seletor.Painel);
    auto* grade = new QTableWidget(seletor.Painel);
    layout->addWidget(grade);
    layout->addWidget(new QLabel("Busca de cidade", seletor.Painel));
    seletor.Busca = new QLineEdit(seletor.Painel);
    seletor.Busca->setObjectName(nomeBusca);
    layout->addWidget(seletor.Busca);
    auto* importar = new QPushButton("Importar", seletor.Painel);
    importar->setObjectName(QString("Importar") + nomeBusca);
    importar->setAutoDefault(false);
    layout->addWidget(importar);
    seletor.Painel->hide();
    // A grade nasce quando o módulo de dados existe (LigarDados).
    connect(seletor.Busca, &QLineEdit::textEdited, this, [this, &seletor](const QString& texto) {
        // FEditor and Grade are both created in LigarDados, so testing FEditor also covers the use
        // of Grade below.
        if (!FEditor) return;
        Proteger(FDialogos, [&] { FEditor->CidadesPorNome(texto); });
        seletor.Grade->Atualizar();
    });
    connect(importar, &QPushButton::clicked, this, [this, &seletor, alvo] {
        if (!FEditor) return;
        Proteger(FDialogos, [&] { FEditor->ImportarCidade(alvo); });
        seletor.Painel->hide();
        Atualizar();
    });
}

// Called only through AoClicar, which has already checked FEditor, so it is used here without a
// test.
void TFrmCadMDFE::AlternarSeletor(TSeletor& seletor, const char* colunaUF) {
    if (seletor.Painel->isHidden()) {
        // Abre nas cidades da UF escolhida (sem UF, todas).
        FEditor->CidadesDaUF(findChild<QComboBox*>(colunaUF)->currentText());
        seletor.Grade->Atualizar();
        seletor.Painel->show();
        // Both panels occupy the same rectangle, so the one just opened must be brought in front
        // of the other.
        seletor.Painel->raise();
        return;
    }
    // Both seletores list the same TabCidades, so closing applies the UF again in place of a
    // search by name left by Busca.
    FEditor->CidadesDaUF(findChild<QComboBox*>(colunaUF)->currentText());
    seletor.Painel->hide();
}

// Must be called once: MontarGrupos adds tabs and grids without removing earlier ones. The order
// counts, since MontarGrupos uses FDM and FEditor. The module is kept by address and must outlive
// the form's use of it.
void TFrmCadMDFE::LigarDados(banco::TDM1& dm) {
    FDM = &dm;
    FEditor = std::make_unique<TEditorMDFe>(dm, FDialogos);
    FLigacao = std::make_unique<TLigacaoDados>(
        dm.TbMDFE, [this] { return FEditor->Guarda(); }, [this](const QString& erro) { FDialogos.Erro(erro); });
    for (const auto& grupo : Grupos())
        for (const auto& def : grupo.Campos) {
            // Must follow the same choice as MontarCampos, because findChild returns null when the
            // type asked for is not that of the control.
            if (def.Itens)
                FLigacao->Ligar(findChild<QComboBox*>(def.Coluna), def.Coluna);
            else
                FLigacao->Ligar(findChild<QLineEdit*>(def.Coluna), def.Coluna);
        }
    FGradeCTe = std::make_unique<TGradeDados>(
        findChild<QTableWidget*>("GradeCTe"), dm.TbMDFECTE,
        std::vector<std::pair<std::string, QString>>{{coluna::ChaveCTE, "ChaveCTE"}, {coluna::ValorCTE, "ValorCTE"}});
    FGradeNFe = std::make_unique<TGradeDados>(
        findChild<QTableWidget*>("GradeNFe"), dm.TbMDFENFE,
        std::vector<std::pair<std::string, QString>>{{coluna::ChaveNFE, "ChaveNFE"}, {coluna::ValorNFE, "ValorNFE"}});
    MontarGrupos();
    // The grid has no name; the lookup works because each panel holds just one QTableWidget.
    for (auto* seletor : {&FCarregamento, &FDescarga})
        seletor->Grade = std::make_unique<TGradeDados>(
            seletor->Painel->findChild<QTableWidget*>(), dm.TabCidades,
            std::vector<std::pair<std::string, QString>>{{coluna::UF, "UF"}, {coluna::Cidade, "Cidade"}});
}

// Fills the tabs that MontarCampos left empty. A change in a list also refreshes the bound fields,
// through AoMudar.
void TFrmCadMDFE::MontarGrupos() {
    FGrupos = std::make_unique<TGruposDoRodoviario>(*FDM, *FEditor, FDialogos);
    const auto grade = [this](TListaDoManifesto& lista, const char* nome, QWidget* pai) {
        auto* g = new TGradeDaLista(lista, FDialogos, nome, pai);
        g->AoMudar = [this] { FLigacao->Atualizar(); };
        // The tabs own these grids through Qt; the vector only lets Atualizar reach them and must
        // not delete them.
        FGradesDosGrupos.push_back(g);
        return g;
    };
    FAbasDosGrupos->addTab(grade(FGrupos->ProdutoPredominante, "ProdutoPredominante", FAbasDosGrupos),
                           "Produto predominante");
    auto* pagamentos = new QWidget(FAbasDosGrupos);
    auto* layout = new QVBoxLayout(pagamentos);
    auto* lista = grade(FGrupos->Pagamentos, "Pagamentos", pagamentos);
    layout->addWidget(lista, 1);
    auto* detalhes = new QHBoxLayout;
    auto* componentes = grade(FGrupos->Componentes, "Componentes", pagamentos);
    auto* parcelas = grade(FGrupos->Parcelas, "Parcelas", pagamentos);
    for (const auto& [titulo, g] :
         {std::pair<const char*, TGradeDaLista*>{"Componentes do pagamento escolhido:", componentes},
          {"Parcelas (a prazo):", parcelas}}) {
        auto* caixa = new QVBoxLayout;
        caixa->addWidget(new QLabel(titulo, pagamentos));
        caixa->addWidget(g, 1);
        detalhes->addLayout(caixa, 1);
    }
    layout->addLayout(detalhes, 1);
    // Replaces the handler set by the helper above, so it must repeat the refresh of the fields.
    // It adds the two detail grids, which depend on the payment chosen.
    lista->AoMudar = [this, componentes, parcelas] {
        FLigacao->Atualizar();
        componentes->Atualizar();
        parcelas->Atualizar();
    };
    FAbasDosGrupos->addTab(pagamentos, "Pagamentos");
    FAbasDosGrupos->addTab(grade(FGrupos->CIOT, "CIOT", FAbasDosGrupos), "CIOT");
    FAbasDosGrupos->addTab(grade(FGrupos->Contratantes, "Contratantes", FAbasDosGrupos), "Contratantes");
    FAbasDosGrupos->addTab(grade(FGrupos->ValePedagio, "ValePedagio", FAbasDosGrupos), "Vale-pedágio");
    // Must remain the last tab, because MostrarEventos finds it by position.
    FAbasDosGrupos->addTab(MontarEventos(FAbasDosGrupos), "Eventos");
}

// Os eventos registrados do manifesto e os que se enviam dele em viagem.
QWidget* TFrmCadMDFE::MontarEventos(QWidget* pai) {
    auto* painel = new QWidget(pai);
    auto* layout = new QVBoxLayout(painel);
    auto* tabela = new QTableWidget(painel);
    tabela->setObjectName("GradeEventos");
    layout->addWidget(tabela, 1);
    // Needs FDM already set, which holds because this runs from LigarDados by way of MontarGrupos.
    FGradeEventos = std::make_unique<TGradeDados>(
        tabela, FDM->TbEventos,
        std::vector<std::pair<std::string, QString>>{{coluna::tpEvento, "Tipo"},
                                                     {coluna::Descricao, "Evento"},
                                                     {coluna::nSeqEvento, "Sequência"},
                                                     {coluna::nProt, "Protocolo"},
                                                     {coluna::dhRegEvento, "Registrado em"},
                                                     {coluna::Arquivo, "Arquivo"}});
    auto* botoes = new QHBoxLayout;
    // Pairs each label with the method it runs, so a new event without arguments needs only
    // another entry. The label also forms the object name, as in "Evento Imprimir".
    const std::pair<const char*, void (TEventosDoManifesto::*)()> acoes[] = {
        {"Incluir Condutor", &TEventosDoManifesto::IncluirCondutor},
        {"Incluir DF-e", &TEventosDoManifesto::IncluirDFe},
        {"Pagamento da Operação", &TEventosDoManifesto::PagamentoDaOperacao},
        {"Confirmar Serviço", &TEventosDoManifesto::ConfirmarServico},
        {"Alterar Pagamento", &TEventosDoManifesto::AlterarPagamento},
        {"Imprimir", &TEventosDoManifesto::Imprimir},
        {"Enviar por E-mail", &TEventosDoManifesto::EnviarPorEmail}};
    for (const auto& [texto, acao] : acoes) {
        auto* botao = new QPushButton(texto, painel);
        botao->setObjectName(QString("Evento ") + texto);
        botao->setAutoDefault(false);
        Conectar(botao, &QPushButton::clicked, this, FDialogos, [this, acao] {
            // FEventos arrives separately, through LigarEventos; before that a click only
            // refreshes the screen.
            if (FEventos) (FEventos->*acao)();
            Atualizar();
        });
        botoes->addWidget(botao);
    }
    botoes->addStretch();
    layout->addLayout(botoes);
    return painel;
}

void TFrmCadMDFE::MostrarEventos() {
    // With six tabs this selects index 5, "Eventos". It requires LigarDados to have run, since the
    // tabs do not exist before it.
    FAbasDosGrupos->setCurrentIndex(FAbasDosGrupos->count() - 1);
    // Depois de mostrada a janela: antes disso a rolagem ainda não tem as medidas.
    QTimer::singleShot(0, this,
                       [this] { findChild<QScrollArea*>("RolagemCampos")->ensureWidgetVisible(FAbasDosGrupos, 0, 0); });
}

void TFrmCadMDFE::Ocupado(bool ocupado) {
    // These are "Emitir", "Encerrar" and "Cancelar MDF-e"; the other buttons are not touched.
    for (const char* nome : {"SpeedButton7", "SpeedButton8", "SpeedButton11"})
        findChild<QAbstractButton*>(nome)->setEnabled(!ocupado);
}

void TFrmCadMDFE::Atualizar() {
    // FLigacao is created in LigarDados, so an earlier call, such as one from showEvent, does
    // nothing.
    if (!FLigacao) return;
    FAtualizandoPercurso = true;
    QString percurso =
        QString::fromStdString(FDM->TbMDFE.Active() ? FDM->TbMDFE.FieldByName(coluna::UFPer).AsString() : "");
    percurso.replace("\r\n", "\n");
    // Text is replaced only when it differs, because setPlainText resets the cursor and the undo
    // history. Trimming both sides makes "SP\r\nMG\r\n" in the column equal to "SP" and "MG" on
    // the screen, so typing is not interrupted by the final line ending.
    if (FPercurso->toPlainText().trimmed() != percurso.trimmed()) FPercurso->setPlainText(percurso.trimmed());
    FAtualizandoPercurso = false;
    FLigacao->Atualizar();
    FGradeCTe->Atualizar();
    FGradeNFe->Atualizar();
    for (auto* grade : FGradesDosGrupos) grade->Atualizar();
    FGradeEventos->Atualizar();
}

void TFrmCadMDFE::showEvent(QShowEvent* evento) {
    if (const auto* tela = screen()) {
        const QRect livre = tela->availableGeometry();
        // The size is limited to the free area less 40 pixels each way: with 1366 x 728 available,
        // the form gets 1280 x 688. The move comes afterwards because it centres using the new
        // size.
        resize(QSize(1280, 900).boundedTo(livre.size() - QSize(40, 40)));
        move(livre.center() - rect().center());
    }
    // Installing the same filter again does not duplicate it in Qt, so repeated show events do not
    // process a key twice.
    qApp->installEventFilter(FFiltro.get());
    Atualizar();
    QDialog::showEvent(evento);
}

void TFrmCadMDFE::hideEvent(QHideEvent* evento) {
    // A hidden form has no keys to filter, so the rest of the application stops paying for this
    // check.
    qApp->removeEventFilter(FFiltro.get());
    QDialog::hideEvent(evento);
}

// Fechar, Esc e o fim da janela modal passam por aqui: pendências são perguntadas.
void TFrmCadMDFE::done(int resultado) {
    // AoFechar comes before QDialog::done, which hides the form and ends exec(). Atualizar in
    // between shows what the editor left in the data.
    if (FEditor) Proteger(FDialogos, [this] { FEditor->AoFechar(); });
    Atualizar();
    QDialog::done(resultado);
}

}  // namespace lumo::app
