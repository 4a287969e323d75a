#include "app/Grade.h"

#include <QHeaderView>

namespace lumo::app {

void IrPara(banco::TDataset& dataset, int numero) {
    dataset.First();
    while (dataset.RecNo() < numero && !dataset.Eof()) dataset.Next();
}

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
    QObject::connect(FGrade, &QTableWidget::currentCellChanged, FGrade, [this](int linha, int, int, int) {
        if (linha >= 0 && FDataset.Active()) IrPara(FDataset, linha + 1);
    });
}

void TGradeDados::Atualizar() {
    const QSignalBlocker bloqueio(FGrade);
    FGrade->setRowCount(0);
    if (!FDataset.Active() || FDataset.IsEmpty()) return;
    const int atual = FDataset.RecNo();
    FGrade->setRowCount(FDataset.RecordCount());
    int linha = 0;
    for (FDataset.First(); !FDataset.Eof(); FDataset.Next(), ++linha)
        for (int c = 0; c < static_cast<int>(FColunas.size()); ++c)
            FGrade->setItem(linha, c,
                            new QTableWidgetItem(QString::fromStdString(FDataset.FieldByName(FColunas[c].first).AsString())));
    FGrade->resizeColumnsToContents();
    IrPara(FDataset, atual);
    FGrade->setCurrentCell(atual - 1, 0);
}

}  // namespace lumo::app
