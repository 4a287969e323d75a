#include "app/Grade.h"

#include <QHeaderView>

#include "app/logica/Numeros.h"

namespace lumo::app {

TGradeDados::TGradeDados(QTableWidget* grade, banco::TDataset& dataset,
                         std::vector<std::pair<std::string, QString>> colunas)
    : FGrade(grade), FDataset(dataset), FColunas(std::move(colunas)) {
    FGrade->setColumnCount(static_cast<int>(FColunas.size()));
    QStringList titulos;
    for (const auto& [coluna, titulo] : FColunas) titulos << titulo;
    FGrade->setHorizontalHeaderLabels(titulos);
    FGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->horizontalHeader()->setStretchLastSection(true);
    FGrade->verticalHeader()->hide();
    QObject::connect(FGrade, &QTableWidget::currentCellChanged, FGrade, [this](int linha, int, int anterior, int) {
        if (linha >= 0 && linha != anterior && FDataset.Active() && linha + 1 != FDataset.RecNo())
            FDataset.SetRecNo(linha + 1);
    });
}

void TGradeDados::Atualizar() {
    const QSignalBlocker bloqueio(FGrade);
    FGrade->setRowCount(0);
    if (!FDataset.Active() || FDataset.IsEmpty()) return;
    FGrade->setRowCount(FDataset.RecordCount());
    std::vector<int> posicoes;
    for (const auto& [coluna, titulo] : FColunas) posicoes.push_back(FDataset.Coluna(coluna));
    for (int linha = 0; linha < FDataset.RecordCount(); ++linha)
        for (int c = 0; c < static_cast<int>(posicoes.size()); ++c) {
            const auto campo = FDataset.CampoDaLinha(linha, posicoes[static_cast<std::size_t>(c)]);
            FGrade->setItem(linha, c, new QTableWidgetItem(TextoDoCampo(campo)));
        }
    FGrade->resizeColumnsToContents();
    FGrade->setCurrentCell(FDataset.RecNo() - 1, 0);
}

}  // namespace lumo::app
