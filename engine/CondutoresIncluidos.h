#pragma once

// Os condutores que eventos de inclusão registrados pela autoridade juntaram ao manifesto,
// lidos dos eventos processados guardados: a reimpressão do DAMDFE os mostra.

#include <string>
#include <vector>

#include "document/MDFe.h"

namespace lumo {

class TDFeSSL;

struct TCondutoresIncluidos {
    std::vector<TcondutorCollectionItem> Condutores;
    // Um por arquivo recusado: o arquivo e o motivo (assinatura, outra chave, não registrado).
    std::vector<std::string> Recusados;
};

// Só vale o evento de inclusão de condutor (110114) da chave dada, com a assinatura de
// infEvento conferida e o registro da autoridade (135 ou 136) para a mesma chave.
TCondutoresIncluidos LerCondutoresIncluidos(TDFeSSL& ssl, const std::string& chave,
                                            const std::vector<std::string>& arquivos);

}  // namespace lumo
