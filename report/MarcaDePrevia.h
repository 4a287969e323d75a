#pragma once

// A marca de quem imprime o que a autoridade ainda não autorizou (ou registrou): em diagonal
// sobre cada página, para que a prévia não passe por um DAMDFE ou um evento de verdade.

#include "report/Paginas.h"

namespace lumo {

inline constexpr const char* kMarcaDePrevia = "SEM VALOR FISCAL – PRÉ-VISUALIZAÇÃO";

void MarcarComoPrevia(TPaginas& paginas);

}  // namespace lumo
