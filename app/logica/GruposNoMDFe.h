#pragma once

// Os grupos do rodoviário que o escritório preencheu nas listas do manifesto corrente
// (produto predominante, pagamentos com componentes, parcelas e banco, CIOT, contratantes e
// vale-pedágio) levados ao documento do motor.

#include "document/MDFe.h"
#include "store/DM1.h"

namespace lumo::app {

// `leiaute300`: CIOT, contratantes, pagamentos e vale-pedágio ficam em infANTT; fora dele só
// o vale-pedágio do leiaute 1.00 existe. Um CIOT gravado no campo antigo do manifesto, sem a
// lista de CIOT, para a emissão pedindo a lista (o leiaute exige o responsável).
void PreencherGruposDoRodoviario(banco::TDM1& dm, TMDFe& mdfe, bool leiaute300);
// Os pagamentos das listas do manifesto corrente (também os dos eventos de pagamento).
void PreencherPagamentos(banco::TDM1& dm, TinfPagCollection& pagamentos);

}  // namespace lumo::app
