#pragma once

// As listas do rodoviário que o escritório preenche no editor: produto predominante,
// pagamentos (com componentes e parcelas do pagamento escolhido), CIOT, contratantes e
// vale-pedágio, com as colunas e os códigos do leiaute.

#include "app/logica/ListaDoManifesto.h"

namespace lumo::app {

struct TGruposDoRodoviario {
    TGruposDoRodoviario(banco::TDM1& dm, TEditorMDFe& editor, IDialogos& dialogos);

    TListaDoManifesto ProdutoPredominante, Pagamentos, Componentes, Parcelas, CIOT, Contratantes, ValePedagio;
};

}  // namespace lumo::app
