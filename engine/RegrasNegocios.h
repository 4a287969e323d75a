#pragma once

// A conferência antes do envio: as regras da autoridade em vigor (RegrasDaAutoridade.h) e
// conferências locais que evitam uma rejeição de schema ou um manifesto incoerente. Nunca
// lança. A lista, com as fontes, está em docs/regras-de-negocio.md.

#include <string>
#include <vector>

#include "document/MDFe.h"
#include "engine/Configuracoes.h"
#include "engine/RegrasDaAutoridade.h"

namespace lumo {

// As violações das regras em vigor no dia `referencia` e, com cStat 0, as das conferências
// locais, nessa ordem.
std::vector<TViolacao> ConferirAntesDoEnvio(const TMDFe& mdfe, const TConfiguracoesMDFe& conf,
                                            const TDataHora& referencia);

// Verdadeiro sem violação. Senão `relatorio` traz o cabeçalho com o número e uma linha
// (terminada por CR LF) por violação: "cStat-xMotivo" ou "Conferência local: ...".
bool ValidarRegrasdeNegocios(const TMDFe& mdfe, const TConfiguracoesMDFe& conf, const TDataHora& referencia,
                             std::string& relatorio);

}  // namespace lumo
