#pragma once

// Grade só de leitura sobre o retrato de um conjunto; escolher uma linha move o conjunto.

#include <QTableWidget>
#include <string>
#include <utility>
#include <vector>

#include "store/Dataset.h"

namespace lumo::app {

// Move o conjunto para a linha `numero` (de 1).
void IrPara(banco::TDataset& dataset, int numero);

class TGradeDados {
public:
    // Colunas: (coluna do conjunto, título).
    TGradeDados(QTableWidget* grade, banco::TDataset& dataset,
                std::vector<std::pair<std::string, QString>> colunas);
    void Atualizar();

private:
    QTableWidget* FGrade;
    banco::TDataset& FDataset;
    std::vector<std::pair<std::string, QString>> FColunas;
};

}  // namespace lumo::app
