#pragma once

// Grade só de leitura sobre o retrato de um conjunto. Desenhar lê as linhas sem mover a
// corrente (nenhum AfterScroll, nenhuma edição pendente gravada); escolher uma linha move o
// conjunto uma vez.

#include <QTableWidget>
#include <string>
#include <utility>
#include <vector>

#include "store/Dataset.h"

namespace lumo::app {

class TGradeDados {
  public:
    // Colunas: (coluna do conjunto, título).
    TGradeDados(QTableWidget* grade, banco::TDataset& dataset, std::vector<std::pair<std::string, QString>> colunas);
    void Atualizar();

  private:
    QTableWidget* FGrade;
    banco::TDataset& FDataset;
    std::vector<std::pair<std::string, QString>> FColunas;
};

}  // namespace lumo::app
