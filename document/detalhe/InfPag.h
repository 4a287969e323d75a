#pragma once

// Grupo infPag (pagamento do frete), comum ao manifesto e aos eventos de pagamento.

#include "document/Gerador.h"
#include "document/Leitor.h"
#include "document/MDFe.h"

namespace lumo {

struct TOpcoesInfPag {
    bool altoDesempenho = true;  // o manifesto grava indAltoDesemp; os eventos não
    bool alertarMaximos = true;  // alertas de máximo das listas Comp e infPrazo
};

// Um grupo infPag completo, do <infPag> ao </infPag>.
void GerarInfPag(TGerador& gerador, const TinfPagCollectionItem& pag, const TOpcoesInfPag& opcoes);

// Lê o grupo infPag que está em leitor.Grupo(); as listas internas são extraídas no nível
// `nivelFilhos`.
void LerInfPag(TLeitor& leitor, int nivelFilhos, TinfPagCollectionItem& pag, bool altoDesempenho);

}  // namespace lumo
