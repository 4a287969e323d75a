#include "app/FrmMunicDesc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Conectar.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

void Centralizar(QWidget& janela, QWidget* centro) {
    if (centro) janela.move(centro->geometry().center() - janela.rect().center());
}

}  // namespace

TFrmMunicDesc::TFrmMunicDesc(banco::TDM1& dm, IDialogos& dialogos, QWidget* centro)
    : FDM(dm), FDialogos(dialogos), FLogica(dm, dialogos), FCentro(centro) {
    setObjectName("FrmMunicDesc");
    setWindowTitle("Adicionar municipios de descarregamento");
    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    auto* entrada = new QHBoxLayout;
    FCodigo = new QLineEdit(this);
    FCodigo->setObjectName("Edit2");
    FNome = new QLineEdit(this);
    FNome->setObjectName("Edit3");
    auto* buscar = new QToolButton(this);
    buscar->setObjectName("SpeedButton1");
    buscar->setText("...");
    auto* incluir = Botao(this, "Button2", "Incluir");
    entrada->addWidget(new QLabel("Cód. Mun.:", this));
    entrada->addWidget(FCodigo);
    entrada->addWidget(new QLabel("Mun. Descarga", this));
    entrada->addWidget(FNome, 1);
    entrada->addWidget(buscar);
    entrada->addWidget(incluir);
    esquerda->addLayout(entrada);
    auto* grade = new QTableWidget(this);
    grade->setObjectName("DBGrid1");
    FGrade = std::make_unique<TGradeDados>(
        grade, dm.TabMunicDesc,
        std::vector<std::pair<std::string, QString>>{{coluna::CodMunDescarga, "CodMunDescarga"},
                                                     {coluna::MunDescarga, "MunDescarga"},
                                                     {coluna::IDCte, "IDCte"},
                                                     {coluna::IDNFe, "IDNFe"}});
    esquerda->addWidget(grade, 1);
    auto* excluir = Botao(this, "DBNavigator1", "Excluir");
    esquerda->addWidget(excluir, 0, Qt::AlignLeft);
    FBusca = Painel("PainelBusca", "Edit4", "Button4", FTextoBusca, FGradeBusca,
                    {{coluna::UF, "UF"}, {coluna::Codigo, "Codigo"}, {coluna::Cidade, "Cidade"}});
    esquerda->addWidget(FBusca);
    layout->addLayout(esquerda, 3);

    auto* direita = new QVBoxLayout;
    FFinal = std::make_unique<TLigacaoDados>(
        dm.TbMDFE, [] { return true; }, [this](const QString& erro) { FDialogos.Erro(erro); });
    for (const auto& [rotulo, coluna] :
         {std::pair{"Cód. Mun.:", coluna::CodMunDescarga}, {"Mun. FINAL Descarga", coluna::MunDescarga}}) {
        auto* campo = new QLineEdit(this);
        campo->setObjectName(QString("Final") + coluna);
        FFinal->Ligar(campo, coluna);
        direita->addWidget(new QLabel(rotulo, this));
        direita->addWidget(campo);
    }
    auto* seletor = new QToolButton(this);
    seletor->setObjectName("SpeedButton2");
    seletor->setText("...");
    direita->addWidget(seletor, 0, Qt::AlignLeft);
    FSeletorFinal = Painel("SeletorFinal", "Edit1", "Button3", FTextoFinal, FGradeFinal,
                           {{coluna::UF, "UF"}, {coluna::Cidade, "Cidade"}});
    direita->addWidget(FSeletorFinal, 1);
    direita->addStretch();
    auto* ok = Botao(this, "Button1", "OK");
    direita->addWidget(ok);
    layout->addLayout(direita, 2);

    Conectar(incluir, &QPushButton::clicked, this, FDialogos, [this] {
        FLogica.Incluir(FCodigo->text(), FNome->text());
        Atualizar();
    });
    Conectar(excluir, &QPushButton::clicked, this, FDialogos, [this] {
        if (!FDM.TabMunicDesc.IsEmpty() && FDialogos.Confirmar("Excluir o registro?")) FDM.TabMunicDesc.Delete();
        Atualizar();
    });
    Conectar(buscar, &QToolButton::clicked, this, FDialogos, [this] {
        if (FBusca->isVisible()) {
            FDM.CidadesTodas();
            FBusca->hide();
            return;
        }
        FBusca->show();
        FCodigo->setEnabled(false);
        FNome->setEnabled(false);
        FTextoBusca->setFocus();
    });
    Conectar(seletor, &QToolButton::clicked, this, FDialogos, [this] {
        if (FSeletorFinal->isVisible()) {
            FDM.CidadesTodas();
            FSeletorFinal->hide();
            return;
        }
        FGradeFinal->Atualizar();
        FSeletorFinal->show();
    });
    const auto busca = [this](QLineEdit* caixa, std::function<void(const QString&)> consultar, TGradeDados* grade) {
        Conectar(caixa, &QLineEdit::textEdited, this, FDialogos, [caixa, consultar, grade] {
            consultar(caixa->text());
            grade->Atualizar();
        });
    };
    busca(
        FTextoBusca, [this](const QString& t) { FLogica.BuscarNaEntrada(t); }, FGradeBusca.get());
    busca(
        FCodigo, [this](const QString& t) { FLogica.BuscarPorCodigo(t); }, FGradeBusca.get());
    busca(
        FNome, [this](const QString& t) { FLogica.BuscarPorNome(t); }, FGradeBusca.get());
    busca(
        FTextoFinal, [this](const QString& t) { FLogica.BuscarFinal(t); }, FGradeFinal.get());
    // Enter numa das caixas da entrada importa a cidade achada.
    for (auto* caixa : {FCodigo, FNome, FTextoBusca})
        Conectar(caixa, &QLineEdit::returnPressed, this, FDialogos, [this] { ImportarNaEntrada(); });
    Conectar(findChild<QPushButton*>("Button4"), &QPushButton::clicked, this, FDialogos,
             [this] { ImportarNaEntrada(); });
    Conectar(findChild<QPushButton*>("Button3"), &QPushButton::clicked, this, FDialogos, [this] {
        FSeletorFinal->hide();
        FLogica.ImportarFinal();
        Atualizar();
    });
    Conectar(ok, &QPushButton::clicked, this, FDialogos, [this] { accept(); });
    resize(900, 520);
}

QWidget* TFrmMunicDesc::Painel(const char* nome, const char* busca, const char* importar, QLineEdit*& campo,
                               std::unique_ptr<TGradeDados>& grade,
                               std::vector<std::pair<std::string, QString>> colunas) {
    auto* painel = new QFrame(this);
    painel->setObjectName(nome);
    painel->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(painel);
    auto* tabela = new QTableWidget(painel);
    tabela->setMaximumHeight(160);
    layout->addWidget(tabela);
    grade = std::make_unique<TGradeDados>(tabela, FDM.TabCidades, std::move(colunas));
    layout->addWidget(new QLabel("Busca de cidade", painel));
    campo = new QLineEdit(painel);
    campo->setObjectName(busca);
    layout->addWidget(campo);
    layout->addWidget(Botao(painel, importar, "Importar"));
    painel->hide();
    return painel;
}

void TFrmMunicDesc::ImportarNaEntrada() {
    const auto [codigo, nome] = FLogica.CidadeEscolhida();
    FCodigo->setText(codigo);
    FNome->setText(nome);
    FBusca->hide();
    FCodigo->setEnabled(true);
    FNome->setEnabled(true);
}

void TFrmMunicDesc::Atualizar() {
    FGrade->Atualizar();
    FFinal->Atualizar();
    if (FBusca->isVisible()) FGradeBusca->Atualizar();
}

void TFrmMunicDesc::showEvent(QShowEvent* evento) {
    Atualizar();
    Centralizar(*this, FCentro);
    QDialog::showEvent(evento);
}

TFrmSeguro::TFrmSeguro(banco::TDM1& dm, IDialogos& dialogos, QWidget* centro)
    : FDM(dm), FDialogos(dialogos), FLogica(dm, dialogos), FCentro(centro) {
    setObjectName("FrmSeguro");
    setWindowTitle("Informações de seguro");
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QGridLayout;
    FLigacao = std::make_unique<TLigacaoDados>(
        dm.TabSeguro, [] { return true; }, [this](const QString& erro) { FDialogos.Erro(erro); });
    auto* responsavel = new QComboBox(this);
    responsavel->setObjectName("RespSeguro");
    responsavel->addItems({"Emitente", "Tomador"});
    FLigacao->Ligar(responsavel, coluna::RespSeguro);
    campos->addWidget(new QLabel("Responsável pelo seguro", this), 0, 0);
    campos->addWidget(responsavel, 1, 0);
    int i = 1;
    for (const auto& [rotulo, coluna] : {std::pair{"Nome:", coluna::NomeSeguro},
                                         {"Apólice", coluna::SegApolice},
                                         {"CNPJ", coluna::SegCNPJ},
                                         {"Aver.:", coluna::Aver}}) {
        auto* campo = new QLineEdit(this);
        campo->setObjectName(coluna);
        FLigacao->Ligar(campo, coluna);
        campos->addWidget(new QLabel(rotulo, this), 0, i);
        campos->addWidget(campo, 1, i++);
    }
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    const std::tuple<const char*, const char*, std::function<void()>> acoes[] = {
        {"Button2", "Incluir", [this] { FLogica.Incluir(); }},
        {"Button1", "Salvar", [this] { FLogica.Salvar(); }},
        {"Button3", "Cancelar", [this] { FLogica.Cancelar(); }},
        {"Button4", "Excluir", [this] { FLogica.Excluir(); }},
    };
    for (const auto& [nome, texto, acao] : acoes) {
        auto* b = Botao(this, nome, texto);
        Conectar(b, &QPushButton::clicked, this, FDialogos, [this, acao] {
            acao();
            Atualizar();
        });
        botoes->addWidget(b);
    }
    botoes->addStretch();
    layout->addLayout(botoes);
    auto* grade = new QTableWidget(this);
    grade->setObjectName("DBGrid1");
    FGrade =
        std::make_unique<TGradeDados>(grade, dm.TabSeguro,
                                      std::vector<std::pair<std::string, QString>>{{coluna::Aver, "Aver"},
                                                                                   {coluna::RespSeguro, "RespSeguro"},
                                                                                   {coluna::NomeSeguro, "NomeSeguro"},
                                                                                   {coluna::SegApolice, "SegApolice"},
                                                                                   {coluna::SegCNPJ, "SegCNPJ"}});
    layout->addWidget(grade, 1);
    resize(800, 400);
}

void TFrmSeguro::Atualizar() {
    FLigacao->Atualizar();
    FGrade->Atualizar();
}

void TFrmSeguro::showEvent(QShowEvent* evento) {
    Atualizar();
    Centralizar(*this, FCentro);
    QDialog::showEvent(evento);
}

}  // namespace lumo::app
