/*
 * Lets the user enter CT-e or NF-e documents through an input panel, an editable grid and a
 * floating city picker, with an ERP panel and a context menu added for NF-e only. User actions
 * mostly pass through Acao, which runs a TLancamento method and then has Atualizar redraw the
 * screen from the logic and its datasets. FAtualizando keeps the grid's own signals quiet during
 * that redraw. An application-wide event filter adds the focus and upper-case handling.
 */
#include "app/FrmLancar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Conectar.h"
#include "app/EstiloDeCampo.h"
#include "app/Teclas.h"
#include "app/logica/Numeros.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

const QStringList kUnidadesTransporte{"Rodo. Tracao", "Rodo. Reboque", "Navio", "Balsa", "Aeronave", "Vagao", "Outros"};
const QStringList kUnidadesCarga{"Container", "ULD", "Pallet", "Outros"};
const QColor kVerdeClaro(200, 240, 200);

// As colunas da grade: (coluna, título, sombreada).
struct TColunaGrade {
    const char* Coluna;
    const char* Titulo;
    bool Verde;
};

// The headings, the cell filling and the edit handler all index this one list, so grid column n is
// entry n everywhere; reordering it here is enough. The key column uses its database name as
// title, and that name depends on the document type.
std::vector<TColunaGrade> ColunasDaGrade(const TLancamento& l) {
    return {{l.ColunaChave(), l.ColunaChave(), false},
            {l.ColunaValor(), "Valor", true},
            {coluna::TipoUnTransporte, "TipoUnTransporte", false},
            {coluna::PlacaUnTransporte, "PlacaUnTransporte", true},
            {coluna::Lacre, "Lacre", false},
            {coluna::NumLacre, "NumLacre", true},
            {coluna::TipoUnCarga, "TipoUnCarga", false},
            {coluna::IdUnCarga, "IdUnCarga", true},
            {coluna::LacreUnCarga, "LacreUnCarga", false}};
}

}  // namespace

// The build order matters: the context menu attaches to FPainel and FGrade, so it comes after
// both. The city picker is not added to the layout, since it floats over the other widgets.
TFrmLancar::TFrmLancar(banco::TDM1& dm, IDialogos& dialogos, TTipoLancamento tipo, QWidget* centro)
    : FDM(dm), FDialogos(dialogos), FLogica(std::make_unique<TLancamento>(dm, dialogos, tipo)), FCentro(centro) {
    const bool nfe = tipo == TTipoLancamento::NFe;
    setObjectName(nfe ? "FrmLancarNFE" : "FrmLancarCTE");
    setWindowTitle(nfe ? "Lançar NFE´s" : "Lançar CTE´s");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MontarPainel());
    auto* botoes = new QHBoxLayout;
    const auto botao = [&](const char* nome, const char* texto, std::function<void()> acao) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        Conectar(b, &QPushButton::clicked, this, FDialogos, [this, acao] { Acao(acao); });
        botoes->addWidget(b);
    };
    // Object names depend on the document type: SpeedButton1 is include/save for CT-e but the ERP
    // import for NF-e, so a lookup by name must take the type into account.
    botao(nfe ? "SpeedButton3" : "SpeedButton1", "Incluir/Salvar", [this] { FLogica->IncluirSalvar(); });
    botao(nfe ? "SpeedButton4" : "SpeedButton2", "Excluir / Cancelar", [this] { FLogica->ExcluirCancelar(); });
    if (nfe) botao("SpeedButton1", "Importar ERP (New Tarmo / Delvo)", [this] { FLogica->ImportarErp(); });
    botoes->addStretch();
    layout->addLayout(botoes);
    if (nfe) layout->addWidget(MontarErp());
    layout->addWidget(MontarGrade(), 1);
    if (nfe) MontarMenuDasNotas();
    MontarSeletor();
    // Depois de a tela refletir a lógica: um campo do painel ainda desabilitado não recebe o cursor.
    FLogica->Foco = [this](const char* campo) {
        // A name other than "chave" or "tipoTransporte" means the ERP notes grid, which exists
        // only in the NF-e form; the logic should ask for it only there.
        QWidget* alvo = std::string_view(campo) == "chave"            ? FChave
                        : std::string_view(campo) == "tipoTransporte" ? findChild<QWidget*>("TipoUnTransporte")
                                                                      : findChild<QWidget*>("gradeNotas");
        QTimer::singleShot(0, alvo, [alvo] { alvo->setFocus(); });
    };
    resize(900, 620);
    // Installed on the application rather than on each field, so one filter sees the events of
    // every widget, including those created later; eventFilter has to narrow them down itself.
    qApp->installEventFilter(this);
}

TFrmLancar::~TFrmLancar() {
    // Runs before the members are destroyed, so no event can reach eventFilter once FLogica is
    // gone.
    qApp->removeEventFilter(this);
}

// The refresh follows even when Proteger has reported an error, so the screen shows what the logic
// actually holds rather than what the action was meant to do.
void TFrmLancar::Acao(const std::function<void()>& acao) {
    Proteger(FDialogos, acao);
    Atualizar();
}

QWidget* TFrmLancar::MontarPainel() {
    FPainel = new QWidget(this);
    FPainel->setObjectName("PainelEntrada");
    auto* grade = new QGridLayout(FPainel);
    // Has to exist before the loop below, which binds each control to its dataset column through
    // it.
    FLigacao = std::make_unique<TLigacaoDados>(
        FLogica->Documentos(), [] { return true; }, [this](const QString& erro) { FDialogos.Erro(erro); });
    const bool nfe = FLogica->Tipo() == TTipoLancamento::NFe;
    // Describes the panel fields in display order. A non-null Itens makes the field a combo box,
    // otherwise it is a line edit; Coluna serves both as the bound column and as the object name.
    const struct {
        const char* Rotulo;
        const char* Coluna;
        const QStringList* Itens;
        bool Amarelo;
    } campos[] = {
        {nfe ? "Chave NFE:" : "Chave CTE:", FLogica->ColunaChave(), nullptr, false},
        {"Tipo Un. Transp.:", coluna::TipoUnTransporte, &kUnidadesTransporte, false},
        {"Placa:", coluna::PlacaUnTransporte, nullptr, false},
        {"Lacre:", coluna::NumLacre, nullptr, false},
        {"Tipo Un. Carga:", coluna::TipoUnCarga, &kUnidadesCarga, false},
        {"Id. Un.:", coluna::LacreUnCarga, nullptr, false},
        {"Lacre Carga:", coluna::IdUnCarga, nullptr, false},
        {"Valor:", FLogica->ColunaValor(), nullptr, false},
        {"Segundo código de barras:", coluna::ChSegCodBarras, nullptr, false},
        {"Cód. Mun. Desc.", coluna::CodMunDescarga, nullptr, true},
        {"Mun. Descarga", coluna::MunDescarga, nullptr, true},
    };
    int i = 0;
    for (const auto& c : campos) {
        QWidget* controle;
        if (c.Itens) {
            auto* lista = new QComboBox(FPainel);
            lista->addItems(*c.Itens);
            FLigacao->Ligar(lista, c.Coluna);
            controle = lista;
        } else {
            auto* campo = new QLineEdit(FPainel);
            FLigacao->Ligar(campo, c.Coluna);
            controle = campo;
        }
        controle->setObjectName(c.Coluna);
        if (c.Amarelo) controle->setStyleSheet(EstiloDeFundo("yellow"));
        // Three fields fit side by side, each with its label above the control. Field 4, for
        // example, gets its label at row 4 / 3 * 2 = 2, column 4 % 3 = 1, and its control in row 3
        // of the same column.
        grade->addWidget(new QLabel(c.Rotulo, FPainel), i / 3 * 2, i % 3);
        grade->addWidget(controle, i / 3 * 2 + 1, i % 3);
        ++i;
    }
    // Both pointers are found by the object name the loop took from the column, and eventFilter
    // compares against them to recognise focus entering these fields.
    FChave = findChild<QLineEdit*>(FLogica->ColunaChave());
    FSegundoCodigo = findChild<QLineEdit*>("ChSegCodBarras");
    // editingFinished fires on Enter as well as when focus leaves the field.
    Conectar(FChave, &QLineEdit::editingFinished, this, FDialogos,
             [this] { Acao([this] { FLogica->SairDaChave(); }); });
    auto* cidade = new QToolButton(FPainel);
    cidade->setObjectName("SpeedButton3Cidade");
    cidade->setText("...");
    // The button works as a toggle. With the picker closed it reloads the city grid and brings the
    // picker to the front; with it open it calls TodasAsCidades and closes it without importing a
    // city.
    Conectar(cidade, &QToolButton::clicked, this, FDialogos, [this] {
        if (FSeletor->isHidden()) {
            FCidades->Atualizar();
            FSeletor->show();
            FSeletor->raise();
            return;
        }
        FLogica->TodasAsCidades();
        FSeletor->hide();
    });
    // After the loop i is 11, so the last field has index 10 and its control sits in row 10 / 3 *
    // 2 + 1 = 7. Column 3 lies just right of the three field columns.
    grade->addWidget(cidade, (i - 1) / 3 * 2 + 1, 3);
    FAvisoDaChave = new QLabel(FPainel);
    FAvisoDaChave->setObjectName("lblAvisoChave");
    FAvisoDaChave->setStyleSheet("color: rgb(200, 90, 0); font-weight: bold;");
    grade->addWidget(FAvisoDaChave, 0, 3);
    FNaoIdentificada = new QLabel("Chave não identificada no sistema ERP", FPainel);
    FNaoIdentificada->setObjectName("lblNaoIdentificada");
    FNaoIdentificada->setStyleSheet("color: red; font-weight: bold;");
    FNaoIdentificada->hide();
    grade->addWidget(FNaoIdentificada, 1, 3);
    return FPainel;
}

// O menu das NF-e no painel e na lista: o painel fica desabilitado fora da edição, e um
// controle desabilitado não abre menu; a lista sempre abre.
void TFrmLancar::MontarMenuDasNotas() {
    auto* menu = new QMenu(this);
    Conectar(menu->addAction("Verificar município na NF-E"), &QAction::triggered, this, FDialogos,
             [this] { Acao([this] { FLogica->VerificarMunicipios(); }); });
    Conectar(menu->addAction("Incluir nos descarregamentos"), &QAction::triggered, this, FDialogos,
             [this] { Acao([this] { FLogica->IncluirNosDescarregamentos(); }); });
    // The casts give both entries the same type, which the braced list needs for its element type
    // to be deduced.
    for (QWidget* origem : {static_cast<QWidget*>(FPainel), static_cast<QWidget*>(FGrade)}) {
        origem->setContextMenuPolicy(Qt::CustomContextMenu);
        // Numa lista, a posição vem na área de rolagem.
        auto* area = qobject_cast<QAbstractScrollArea*>(origem);
        QWidget* base = area ? area->viewport() : origem;
        QObject::connect(origem, &QWidget::customContextMenuRequested, menu,
                         [menu, base](const QPoint& p) { menu->popup(base->mapToGlobal(p)); });
    }
}

QWidget* TFrmLancar::MontarGrade() {
    FGrade = new QTableWidget(this);
    FGrade->setObjectName("DBGrid1");
    const auto colunas = ColunasDaGrade(*FLogica);
    FGrade->setColumnCount(static_cast<int>(colunas.size()));
    QStringList titulos;
    for (const auto& c : colunas) titulos << c.Titulo;
    FGrade->setHorizontalHeaderLabels(titulos);
    FGrade->verticalHeader()->hide();
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Escolher uma linha a faz corrente; editar uma célula grava na linha dela.
    QObject::connect(FGrade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (FAtualizando) return;
        Acao([this, linha] { FLogica->EscolherLinha(linha); });
    });
    QObject::connect(FGrade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FAtualizando) return;
        const auto coluna = ColunasDaGrade(*FLogica)[static_cast<std::size_t>(item->column())].Coluna;
        // Capturing by reference works because Acao runs the lambda at once. The item must not be
        // used after that call: the refresh replaces the grid's items and deletes the old ones.
        Acao([&] { FLogica->EditarCelula(item->row(), coluna, item->text()); });
    });
    return FGrade;
}

QWidget* TFrmLancar::MontarErp() {
    // Stays null in the CT-e form, which never calls this method; Atualizar tests for that.
    FErp = new QWidget(this);
    FErp->setObjectName("PainelErp");
    auto* layout = new QVBoxLayout(FErp);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* notas = new QTableWidget(FErp);
    notas->setObjectName("gradeNotas");
    notas->setMaximumHeight(150);
    layout->addWidget(notas);
    FNotas =
        std::make_unique<TGradeDados>(notas, FLogica->Notas(),
                                      std::vector<std::pair<std::string, QString>>{{coluna::numnfe, "NumNFE"},
                                                                                   {coluna::cliente, "Cliente"},
                                                                                   {coluna::totalgeral, "TotalGeral"},
                                                                                   {coluna::data, "Data"},
                                                                                   {coluna::chavenfe, "ChaveNFE"}});
    auto* importar = new QPushButton("Importar a chave e valor", FErp);
    importar->setObjectName("Button1");
    importar->setAutoDefault(false);
    Conectar(importar, &QPushButton::clicked, this, FDialogos,
             [this] { Acao([this] { FLogica->ImportarChaveEValor(); }); });
    layout->addWidget(importar);
    // Hidden until Atualizar sees PainelErpVisivel() return true.
    FErp->hide();
    return FErp;
}

QWidget* TFrmLancar::MontarSeletor() {
    FSeletor = new QFrame(this);
    FSeletor->setObjectName("SeletorCidade");
    static_cast<QFrame*>(FSeletor)->setFrameShape(QFrame::Box);
    // The picker lies on top of the panel and grid at a fixed position, so it needs an opaque
    // background to keep them from showing through.
    FSeletor->setAutoFillBackground(true);
    FSeletor->setGeometry(20, 40, 440, 340);
    auto* layout = new QVBoxLayout(FSeletor);
    auto* grade = new QTableWidget(FSeletor);
    layout->addWidget(grade);
    FCidades = std::make_unique<TGradeDados>(
        grade, FDM.TabCidades,
        std::vector<std::pair<std::string, QString>>{{coluna::UF, "UF"}, {coluna::Cidade, "Cidade"}});
    layout->addWidget(new QLabel("Busca de cidade", FSeletor));
    auto* busca = new QLineEdit(FSeletor);
    busca->setObjectName("Edit1");
    layout->addWidget(busca);
    auto* importar = new QPushButton("Importar", FSeletor);
    importar->setObjectName("Button3");
    importar->setAutoDefault(false);
    layout->addWidget(importar);
    // Each keystroke narrows the cities and redraws only the picker's grid; the rest of the form
    // is left alone until a city is imported.
    Conectar(busca, &QLineEdit::textEdited, this, FDialogos, [this, busca] {
        FLogica->CidadesPorNome(busca->text());
        FCidades->Atualizar();
    });
    Conectar(importar, &QPushButton::clicked, this, FDialogos, [this] {
        FSeletor->hide();
        Acao([this] { FLogica->ImportarCidade(); });
    });
    // A child widget would otherwise appear together with the dialog.
    FSeletor->hide();
    return FSeletor;
}

void TFrmLancar::AtualizarGrade() {
    // setItem and setCurrentCell emit the same signals as a user's edit or selection; with the
    // flag set, the handlers from MontarGrade ignore them.
    FAtualizando = true;
    const auto colunas = ColunasDaGrade(*FLogica);
    auto& d = FLogica->Documentos();
    // A closed dataset counts as empty, so the grid is cleared instead of reading from it.
    const int linhas = d.Active() ? d.RecordCount() : 0;
    FGrade->setRowCount(linhas);
    for (int linha = 0; linha < linhas; ++linha)
        for (int c = 0; c < static_cast<int>(colunas.size()); ++c) {
            auto* item =
                new QTableWidgetItem(TextoDoCampo(d.CampoDaLinha(linha, colunas[static_cast<std::size_t>(c)].Coluna)));
            if (colunas[static_cast<std::size_t>(c)].Verde) item->setBackground(kVerdeClaro);
            // The table takes ownership of the item and deletes the one it replaces.
            FGrade->setItem(linha, c, item);
        }
    FGrade->resizeColumnsToContents();
    // RecNo counts from 1 and grid rows from 0, so record 3 selects row 2. This happens only while
    // browsing; during an insert or edit the selection is left as it is. The current column is
    // kept, or column 0 used when there is none (-1).
    if (linhas > 0 && d.State() == banco::TEstadoDataset::dsBrowse)
        FGrade->setCurrentCell(d.RecNo() - 1, FGrade->currentColumn() < 0 ? 0 : FGrade->currentColumn());
    FAtualizando = false;
}

void TFrmLancar::Atualizar() {
    FLigacao->Atualizar();
    FPainel->setEnabled(FLogica->PainelHabilitado());
    FNaoIdentificada->setVisible(FLogica->ChaveNaoIdentificada());
    FAvisoDaChave->setText(FLogica->AvisoDaChave());
    if (FErp) {
        FErp->setVisible(FLogica->PainelErpVisivel());
        // isVisible is also false while the dialog itself is hidden, so the notes are reloaded
        // only when they can be seen.
        if (FErp->isVisible()) FNotas->Atualizar();
    }
    AtualizarGrade();
}

void TFrmLancar::showEvent(QShowEvent* evento) {
    // Runs each time the dialog is shown, so a form object that is reused goes through AoMostrar
    // and a full refresh again.
    Proteger(FDialogos, [this] { FLogica->AoMostrar(); });
    Atualizar();
    // Centers the dialog on FCentro, if given. For a 1000x700 window at (100, 100) the center is
    // (599, 449); subtracting this 900x620 dialog's own center (449, 309) puts it at (150, 140).
    if (FCentro) move(FCentro->geometry().center() - rect().center());
    QDialog::showEvent(evento);
}

// Entrar na chave ou no segundo código grava a entrada digitada; toda letra vira maiúscula.
bool TFrmLancar::eventFilter(QObject* alvo, QEvent* evento) {
    // The filter is called for events of the whole application, so a hidden form must let them
    // through untouched.
    if (!isVisible()) return false;
    if (evento->type() == QEvent::FocusIn && (alvo == FChave || alvo == FSegundoCodigo)) {
        Proteger(FDialogos, [this] { FLogica->EntrarNaChave(); });
        Atualizar();
        // Returning false lets the field receive its focus event as usual; the call above is only
        // a side effect.
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(alvo);
    // Limits the upper-casing to widgets inside this window; keys typed in other dialogs keep
    // their case.
    if (!widget || !isAncestorOf(widget)) return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    // Typing "a" resends the key with the text "A", and a true result swallows the original so
    // that it is not entered twice. Keys without text, such as the arrows, pass through.
    return !tecla->text().isEmpty() && ReenviarComTexto(alvo, *tecla, tecla->text().toUpper());
}

}  // namespace lumo::app
