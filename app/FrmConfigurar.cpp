/*
 * Builds the settings dialog from the CamposConfig() table and keeps its controls in step with the
 * TConfiguracoesApp object it owns. Montar creates a control per table entry and names it after
 * the entry, so later code can find it again by object name. What the user changes goes through
 * the handlers set in Ligar to FLogica; what the logic changes comes back through AoMudar, which
 * calls Atualizar. FAtualizando marks that return trip, so refilling a control is not taken for a
 * user edit.
 */
#include "app/FrmConfigurar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Conectar.h"

namespace lumo::app {

namespace {

using enum TTipoAjuste;

// Os seletores ao lado dos campos: (campo, botão, dica do botão).
struct TSeletor {
    const char* Campo;
    const char* Botao;
    const char* Dica;
};
// Montar matches Campo against the control name of each table entry; an entry without a match here
// gets no "..." button. Botao becomes the object name of the button.
constexpr TSeletor kSeletores[] = {
    {"edtCaminho", "sbtnCaminhoCert", "Escolher o arquivo do certificado"},
    {"edtNumSerie", "sbtnGetCert", "Escolher o certificado instalado"},
    {"edtLogoMarca", "sbtnLogoMarca", "Escolher o logo"},
    {"edtPathLogs", "sbtnPathSalvar", "Escolher a pasta"},
    {"edtPathMDFe", "sbPathMDFe", "Escolher a pasta"},
    {"edtPathEvento", "sbPathEvento", "Escolher a pasta"},
};

// A choice in one of these combo boxes goes to EscolherBiblioteca instead of the plain Definir;
// Ligar makes the distinction by name.
const char* const kListasDeBibliotecas[] = {"cbSSLLib", "cbCryptLib", "cbHttpLib", "cbXmlSignLib"};

// Os itens que não funcionam aqui ficam à vista, mas apagados e sem escolha.
void MarcarIndisponiveis(QComboBox* lista, const char* controle) {
    // The cast yields null for a model of another class; the items then still get the suffix in
    // their text but stay selectable.
    auto* modelo = qobject_cast<QStandardItemModel*>(lista->model());
    for (int i = 0; i < lista->count(); ++i) {
        if (TConfiguracoesApp::ItemDisponivel(controle, i)) continue;
        // Items are relabelled, not removed, because the state holds the item index: removing item
        // 1 would make the old item 2 answer to index 1.
        lista->setItemText(i, lista->itemText(i) + " (indisponível aqui)");
        if (modelo) modelo->item(i)->setEnabled(false);
    }
}

}  // namespace

TFrmConfigurar::TFrmConfigurar(TComponentes& componentes, IDialogos& dialogos, TAjustes& ajustes)
    : FComponentes(componentes),
      FDialogos(dialogos),
      FLogica(std::make_unique<TConfiguracoesApp>(componentes, dialogos, ajustes)) {
    setObjectName("FrmConfigurar");
    setWindowTitle("Configurações MDFe - NEW TARMO");
    Montar();
    // Set after Montar, because Atualizar looks up the controls that Montar creates, and before
    // FormCreate, so that changes announced while loading already have a receiver.
    FLogica->AoMudar = [this] { Atualizar(); };
    // Um arquivo com valor que não converte não impede a partida: o erro aparece e o resto segue.
    Proteger(dialogos, [this] { FLogica->FormCreate(); });
    // Called directly so the controls show the state even if FormCreate stopped halfway.
    Atualizar();
}

void TFrmConfigurar::Montar() {
    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    FAbas = new QTabWidget(this);
    FAbas->setObjectName("PageControl1");
    std::map<QString, QFormLayout*> formularios;
    for (const auto& campo : CamposConfig()) {
        // The reference points into the map: a title seen for the first time inserts a null
        // pointer, and filling it below registers the page for later fields with that title. Tabs
        // therefore appear in the order their titles first occur in the table, not in the map's
        // sorted order.
        QFormLayout*& form = formularios[campo.Aba];
        if (!form) {
            auto* rolagem = new QScrollArea(FAbas);
            rolagem->setWidgetResizable(true);
            rolagem->setFrameShape(QFrame::NoFrame);
            auto* pagina = new QWidget(rolagem);
            form = new QFormLayout(pagina);
            rolagem->setWidget(pagina);
            FAbas->addTab(rolagem, campo.Aba);
        }
        QWidget* controle = Controle(campo, form->parentWidget());
        Ligar(campo, controle);
        QWidget* linha = controle;
        for (const auto& s : kSeletores)
            if (std::string_view(s.Campo) == campo.Controle) {
                // The handler runs long after this loop has ended, so it carries its own copy of
                // the name.
                const std::string nome = campo.Controle;
                linha = ComSeletor(controle, s.Botao, s.Dica, [this, nome] {
                    if (nome == "edtCaminho")
                        FLogica->EscolherCertificado();
                    else if (nome == "edtNumSerie")
                        FLogica->EscolherCertificadoDaLoja();
                    else if (nome == "edtLogoMarca")
                        FLogica->EscolherLogo();
                    else
                        FLogica->EscolherPasta(nome);
                });
            }
        // A label such as "Porta" is shown as "Porta:", while "Porta:" stays as it is. Check boxes
        // carry their own text, so their row gets an empty label instead of repeating it.
        const QString rotulo = QString(campo.Rotulo).trimmed();
        if (campo.Ajuste().Tipo == Logico || rotulo.isEmpty())
            form->addRow(QString(), linha);
        else
            form->addRow(rotulo.endsWith(':') ? rotulo : rotulo + ":", linha);
    }
    esquerda->addWidget(FAbas, 1);

    auto* marcadores = new QHBoxLayout;
    auto* modoEnvio = new QCheckBox("Modificar modo de envio", this);
    modoEnvio->setObjectName("CHEnvio");
    auto* semBordas = new QCheckBox("Impresso sem bordas e valor", this);
    semBordas->setObjectName("CheckBox1");
    // clicked comes only from the user, unlike toggled, so the setChecked calls in Atualizar do
    // not run these handlers and need no guard.
    Conectar(modoEnvio, &QCheckBox::clicked, this, FDialogos,
             [this, modoEnvio] { FLogica->MarcarModoEnvio(modoEnvio->isChecked()); });
    Conectar(semBordas, &QCheckBox::clicked, this, FDialogos,
             [this, semBordas] { FLogica->MarcarSemBordas(semBordas->isChecked()); });
    marcadores->addWidget(modoEnvio);
    marcadores->addWidget(semBordas);
    marcadores->addStretch();
    esquerda->addLayout(marcadores);

    auto* salvar = new QPushButton("Salvar Configurações", this);
    salvar->setObjectName("btnSalvarConfig");
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
    // trigger a save.
    salvar->setAutoDefault(false);
    Conectar(salvar, &QPushButton::clicked, this, FDialogos, [this] { FLogica->SalvarConfiguracoes(); });
    esquerda->addWidget(salvar);
    layout->addLayout(esquerda, 3);

    // Left empty here and handed out through PainelServicos(). The stretch factors 3 and 2 give it
    // about two fifths of the width.
    FPainelServicos = new QFrame(this);
    FPainelServicos->setObjectName("PainelServicos");
    FPainelServicos->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(FPainelServicos, 2);
    resize(1200, 640);
}

void TFrmConfigurar::MostrarAba(const QString& aba) {
    // The title must match exactly; with no match the current tab stays.
    for (int i = 0; i < FAbas->count(); ++i)
        if (FAbas->tabText(i) == aba) FAbas->setCurrentIndex(i);
}

// Chooses the widget class from the setting's type. Ligar and Atualizar recover that class with
// qobject_cast, so a new kind of control needs a branch in both of them too.
QWidget* TFrmConfigurar::Controle(const TCampoConfig& campo, QWidget* pai) {
    const TDeclaracaoAjuste& ajuste = campo.Ajuste();
    QWidget* controle = nullptr;
    switch (ajuste.Tipo) {
        case TTipoAjuste::Texto:
        case Senha: {
            auto* edit = new QLineEdit(pai);
            if (ajuste.Tipo == Senha) edit->setEchoMode(QLineEdit::Password);
            controle = edit;
            break;
        }
        case Logico:
            controle = new QCheckBox(campo.Rotulo, pai);
            break;
        case Lista: {
            auto* lista = new QComboBox(pai);
            // Itens is dereferenced unchecked, so an entry of type Lista must point to a list of
            // items.
            lista->addItems(*ajuste.Itens);
            MarcarIndisponiveis(lista, campo.Controle);
            controle = lista;
            break;
        }
        case Numero: {
            auto* numero = new QSpinBox(pai);
            // QSpinBox clamps what it is given: with a range of 1 to 10, a stored 20 is displayed
            // as 10.
            numero->setRange(ajuste.Minimo, ajuste.Maximo);
            numero->setSingleStep(ajuste.Passo);
            controle = numero;
            break;
        }
        case Memo: {
            auto* memo = new QPlainTextEdit(pai);
            memo->setMinimumHeight(100);
            controle = memo;
            break;
        }
    }
    controle->setObjectName(campo.Controle);
    if (campo.Dica) controle->setToolTip(campo.Dica);
    return controle;
}

QWidget* TFrmConfigurar::ComSeletor(QWidget* controle, const char* nomeBotao, const char* dica,
                                    std::function<void()> acao) {
    // Adding the control to this layout reparents it from the page to the row widget. Atualizar
    // still finds it, because findChild searches descendants at any depth.
    auto* linha = new QWidget(controle->parentWidget());
    auto* layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controle, 1);
    auto* botao = new QToolButton(linha);
    botao->setObjectName(nomeBotao);
    botao->setText("...");
    botao->setToolTip(dica);
    layout->addWidget(botao);
    Conectar(botao, &QToolButton::clicked, this, FDialogos, std::move(acao));
    return linha;
}

// O que o usuário muda vai para o estado; as listas de bibliotecas e o SSLType têm seu
// tratador, porque mudam o motor na hora.
void TFrmConfigurar::Ligar(const TCampoConfig& campo, QWidget* controle) {
    const std::string nome = campo.Controle;
    // The guard matters for toggled, valueChanged and textChanged, which also fire when Atualizar
    // sets the value; textEdited reports typing only. Each connection below keeps its own copy of
    // this lambda and of the name.
    const auto definir = [this, nome](const QVariant& valor) {
        if (!FAtualizando) FLogica->Definir(nome, valor);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(controle))
        QObject::connect(edit, &QLineEdit::textEdited, this, [definir](const QString& t) { definir(t); });
    else if (auto* caixa = qobject_cast<QCheckBox*>(controle))
        QObject::connect(caixa, &QCheckBox::toggled, this, [definir](bool v) { definir(v); });
    else if (auto* numero = qobject_cast<QSpinBox*>(controle))
        QObject::connect(numero, &QSpinBox::valueChanged, this, [definir](int v) { definir(v); });
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(controle))
        QObject::connect(memo, &QPlainTextEdit::textChanged, this, [definir, memo] { definir(memo->toPlainText()); });
    else if (auto* lista = qobject_cast<QComboBox*>(controle)) {
        const bool biblioteca =
            std::find_if(std::begin(kListasDeBibliotecas), std::end(kListasDeBibliotecas),
                         [&](const char* n) { return nome == n; }) != std::end(kListasDeBibliotecas);
        // activated fires only when the user picks an item, so the library and SSLType branches,
        // which bypass definir and its guard, are not triggered by setCurrentIndex in Atualizar.
        Conectar(lista, &QComboBox::activated, this, FDialogos, [this, nome, lista, biblioteca, definir] {
            if (biblioteca)
                FLogica->EscolherBiblioteca(nome, lista->currentIndex());
            else if (nome == "cbSSLType")
                FLogica->EscolherSSLType(lista->currentIndex());
            else
                definir(lista->currentIndex());
        });
    }
}

void TFrmConfigurar::Atualizar() {
    // Must be set before the first control is touched: otherwise each refilled control would write
    // its value back into the state in the middle of the refresh.
    FAtualizando = true;
    for (const auto& campo : CamposConfig()) {
        auto* controle = findChild<QWidget*>(campo.Controle);
        const QVariant valor = FLogica->Valor(campo.Controle);
        if (auto* edit = qobject_cast<QLineEdit*>(controle)) {
            // Setting the text again would move the cursor to the end, which would disturb someone
            // typing when the logic announces a change; hence the comparison here and for the
            // memo.
            if (edit->text() != valor.toString()) edit->setText(valor.toString());
        } else if (auto* caixa = qobject_cast<QCheckBox*>(controle)) {
            caixa->setChecked(valor.toBool());
        } else if (auto* numero = qobject_cast<QSpinBox*>(controle)) {
            numero->setValue(valor.toInt());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(controle)) {
            if (memo->toPlainText() != valor.toString()) memo->setPlainText(valor.toString());
        } else if (auto* lista = qobject_cast<QComboBox*>(controle)) {
            lista->setCurrentIndex(valor.toInt());
        }
    }
    // These lookups are dereferenced directly, so the field table must keep an entry named
    // cbSSLType, and the two check boxes must keep the names given in Montar.
    findChild<QWidget*>("cbSSLType")->setEnabled(FLogica->SSLTypeHabilitado());
    findChild<QCheckBox*>("CHEnvio")->setChecked(FLogica->ModoEnvioMarcado());
    findChild<QCheckBox*>("CheckBox1")->setChecked(FLogica->SemBordasMarcado());
    FAtualizando = false;
}

}  // namespace lumo::app
