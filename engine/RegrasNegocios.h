#pragma once

// Regras de rejeição da autoridade que dá para conferir antes do envio: ambiente, UF,
// código numérico, chave, tipo de transportador e os documentos vinculados; e conferências
// locais que evitam uma rejeição de schema ou um manifesto incoerente. Nunca lança.
// A lista, com as fontes, está em docs/regras-de-negocio.md.

#include <string>
#include <vector>

#include "document/MDFe.h"
#include "engine/Configuracoes.h"

namespace lumo {

// Verdadeiro sem violação. Senão `relatorio` traz o cabeçalho com o número e uma linha
// (terminada por CR LF) por regra violada, na ordem das regras.
bool ValidarRegrasdeNegocios(const TMDFe& mdfe, const TConfiguracoesMDFe& conf, std::string& relatorio);

struct TViolacao {
    int cStat;
    std::string xMotivo;
};

// As regras dos CT-e, NF-e e MDF-e vinculados, como a autoridade as aplica na recepção:
// chave válida e do modelo certo (601, 604, 649) e não mais de seis meses anterior à
// emissão (518, 519, 520). Uma violação por documento, na ordem do manifesto.
std::vector<TViolacao> RegrasDosDocumentosVinculados(const TMDFe& mdfe);

}  // namespace lumo
