#pragma once

// Os filtros da pesquisa de manifestos: cada um refaz TbMDFE (a grade da pesquisa, o editor
// e os fluxos passam a trabalhar sobre o conjunto filtrado), sempre pelo número. Datas e
// textos vão como parâmetros.

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logica/Dialogos.h"
#include "core/DataHora.h"
#include "store/DM1.h"

namespace lumo::app {

// O período dos seletores: início às 00:00:00, fim às 23:59:59. Sem uso, nenhum limite.
struct TPeriodo {
    bool Usar = false;
    TDataHora Inicio, Fim;
};

// As colunas da grade da pesquisa, na ordem da tela: (coluna, título).
std::vector<std::pair<std::string, QString>> ColunasDaPesquisa();

class TPesquisa {
  public:
    TPesquisa(banco::TDM1& dm, IDialogos& dialogos) : FDM(dm), FDialogos(dialogos) {}

    void Todos();
    // "Buscar por número": o número como padrão (um "%" no fim acha os que começam por ele);
    // resposta vazia ou cancelada deixa a lista como está.
    void BuscarPorNumero();
    // "EXECUTAR": aprovadas (com número) ou geradas (ainda sem número), no período ou não.
    void Executar(bool aprovadas, const TPeriodo& periodo);
    void FiltrarStatus(const QString& status, const TPeriodo& periodo);

  private:
    void Consultar(const std::string& condicao, std::vector<QVariant> valores, const TPeriodo& periodo);

    banco::TDM1& FDM;
    IDialogos& FDialogos;
};

}  // namespace lumo::app
