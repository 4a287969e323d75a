#pragma once

// Os verbos que imprimem (DAMDFE, eventos) ou mandam e-mail; só o programa auxiliar
// mdfe-impressao os liga, com Qt, GMime e os códigos de barras.

#include <iosfwd>

#include "cli/Argumentos.h"
#include "cli/Verbos.h"

namespace lumo::cli {

int Pdf(const TArgumentos& args, std::ostream& saida, std::ostream& erros);
int PdfEvento(const TArgumentos& args, std::ostream& saida, std::ostream& erros);
int Email(const TArgumentos& args, std::ostream& saida, std::ostream& erros);

}  // namespace lumo::cli
