#include "app/GradeDaLista.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/logica/Protecao.h"

namespace lumo::app {

TGradeDaLista::TGradeDaLista(TListaDoManifesto& lista, IDialogos& dialogos, const QString& nome, QWidget* pai)
    : QWidget(pai), FLista(lista), FDialogos(dialogos), FGrade(new QTableWidget(this)) {
    setObjectName(nome);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrade->setObjectName("Grade" + nome);
    const auto& colunas = FLista.Definicao().Colunas;
    FGrade->setColumnCount(static_cast<int>(colunas.size()));
    for (int c = 0; c < static_cast<int>(colunas.size()); ++c) {
        const auto& def = colunas[static_cast<std::size_t>(c)];
        auto* titulo = new QTableWidgetItem(def.Titulo);
        if (def.Codigos) titulo->setToolTip(def.Codigos->join("\n"));
        FGrade->setHorizontalHeaderItem(c, titulo);
    }
    FGrade->verticalHeader()->hide();
    FGrade->horizontalHeader()->setStretchLastSection(true);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->setMinimumHeight(70);
    layout->addWidget(FGrade, 1);
    auto* botoes = new QHBoxLayout;
    for (const auto& [texto, acao] :
         {std::pair<QString, std::function<void()>>{"Incluir", [this] { FLista.Incluir(); }},
          {"Excluir", [this] { FLista.Excluir(FGrade->currentRow()); }}}) {
        auto* botao = new QPushButton(texto, this);
        botao->setObjectName(texto + nome);
        botao->setAutoDefault(false);
        connect(botao, &QPushButton::clicked, this, [this, acao] { Agir(acao); });
        botoes->addWidget(botao);
    }
    botoes->addStretch();
    layout->addLayout(botoes);
    connect(FGrade, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
        if (!FAtualizando && linha != anterior) Agir([this, linha] { FLista.Escolher(linha); });
    });
    connect(FGrade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FAtualizando) return;
        const int linha = item->row();
        const auto coluna = static_cast<std::size_t>(item->column());
        const QString texto = item->text();
        Agir([&] { FLista.EditarCelula(linha, coluna, texto); });
    });
}

void TGradeDaLista::Agir(const std::function<void()>& acao) {
    Proteger(FDialogos, acao);
    if (AoMudar) AoMudar();
    Atualizar();
}

void TGradeDaLista::Atualizar() {
    FAtualizando = true;
    FGrade->setRowCount(FLista.Linhas());
    for (int linha = 0; linha < FLista.Linhas(); ++linha)
        for (std::size_t c = 0; c < FLista.Definicao().Colunas.size(); ++c)
            FGrade->setItem(linha, static_cast<int>(c), new QTableWidgetItem(FLista.Texto(linha, c)));
    FGrade->resizeColumnsToContents();
    if (FLista.Corrente() >= 0) FGrade->setCurrentCell(FLista.Corrente(), std::max(FGrade->currentColumn(), 0));
    FAtualizando = false;
}

}  // namespace lumo::app
