#pragma once

// Ligação de controles a colunas da linha corrente de um conjunto: o controle mostra o
// valor, e o que o usuário muda vai para o campo (o conjunto entra em edição). Números
// decimais entram e aparecem à brasileira ("1.234,56"). Um texto que a coluna não aceita
// vira erro ao fim da edição, e o controle volta ao valor do campo.

#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "store/Dataset.h"

namespace lumo::app {

class TLigacaoDados {
  public:
    // `podeAlterar` decide antes de cada mudança; `erro` recebe a falha de uma gravação.
    TLigacaoDados(banco::TDataset& dataset, std::function<bool()> podeAlterar,
                  std::function<void(const QString&)> erro);

    void Ligar(QLineEdit* campo, const std::string& coluna);
    void Ligar(QComboBox* lista, const std::string& coluna);
    // Do conjunto para os controles.
    void Atualizar();

  private:
    struct TLigado {
        QWidget* Controle;
        std::string Coluna;
    };
    // Falha de conversão só aparece com `avisar`.
    void Gravar(const std::string& coluna, const QString& valor, bool avisar);
    QString Valor(const std::string& coluna);

    banco::TDataset& FDataset;
    std::function<bool()> FPodeAlterar;
    std::function<void(const QString&)> FErro;
    std::vector<TLigado> FLigados;
    bool FAtualizando = false;
};

}  // namespace lumo::app
