#pragma once

// Forma INI do modelo do MDF-e: uma seção por grupo do leiaute, chaves com os nomes
// dos campos. Lista completa de seções e chaves em docs/ini-manifesto.md.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "document/MDFe.h"

namespace lumo {

// Texto INI do modelo: campos vazios ou zerados ficam de fora; cada item de lista tem
// sua seção, mesmo vazia.
std::string GerarIniMDFe(const TMDFe& mdfe);
// O mesmo texto direto na saída (um manifesto grande não o monta inteiro na memória).
void GerarIniMDFe(const TMDFe& mdfe, std::ostream& saida);
// Preenche o modelo com as chaves presentes; as ausentes deixam o valor como estava.
// Devolve um alerta por valor que não se converte (a chave e o valor), que fica de fora.
std::vector<std::string> LerIniMDFe(std::string_view texto, TMDFe& mdfe);

}  // namespace lumo
