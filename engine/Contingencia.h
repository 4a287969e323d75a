#pragma once

// Manifestos emitidos em contingência, que valem sem protocolo só até serem transmitidos:
// a autoridade dá 168 horas desde a emissão.

#include <string>
#include <vector>

#include "core/DataHora.h"

namespace lumo {

class TLumoMDFe;
struct TMDFe;

inline constexpr int kHorasParaTransmitir = 168;
// Abaixo disto, quem emite é avisado.
inline constexpr int kHorasDeAviso = 24;

struct TPendenteDeTransmissao {
    std::string Arquivo, Chave;
    TDataHora Emissao;
    double HorasRestantes = 0;  // negativas: o prazo passou
};

// As horas que faltam (negativas: passadas) para transmitir um manifesto emitido em contingência.
double HorasParaTransmitir(const TMDFe& mdfe, const TDataHora& agora);

// Os manifestos em contingência ainda sem protocolo entre os XML da pasta, do prazo mais
// curto ao mais longo; os arquivos que não são manifestos ficam de fora.
std::vector<TPendenteDeTransmissao> PendentesDeTransmissao(TLumoMDFe& motor, const std::string& pasta,
                                                           const TDataHora& agora);

}  // namespace lumo
