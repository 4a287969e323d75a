#include "security/FonteCertificado.h"

#include "core/Texto.h"

namespace lumo {

std::string NormalizarNumeroSerie(const std::string& valor) {
    std::string serie;
    for (const char c : valor)
        if (c != ' ') serie += c;
    return MaiusculasAscii(Aparar(serie));
}

bool TFonteCertificado::SetArquivoPFX(const std::string& valor) {
    if (valor == FArquivoPFX) return false;
    FArquivoPFX = valor;
    if (valor.empty()) return false;
    FNumeroSerie.clear();
    FDadosPFX.clear();
    return true;
}

bool TFonteCertificado::SetDadosPFX(const std::string& valor) {
    if (valor == FDadosPFX) return false;
    FDadosPFX = valor;
    if (valor.empty()) return false;
    FArquivoPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
    return true;
}

bool TFonteCertificado::SetURLPFX(const std::string& valor) {
    if (valor == FURLPFX) return false;
    FURLPFX = valor;
    if (valor.empty()) return false;
    FNumeroSerie.clear();
    FDadosPFX.clear();
    return true;
}

bool TFonteCertificado::SetNumeroSerie(const std::string& valor) {
    const std::string serie = NormalizarNumeroSerie(valor);
    if (serie == FNumeroSerie) return false;
    FNumeroSerie = serie;
    if (serie.empty()) return false;
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
    return true;
}

void TFonteCertificado::Clear() {
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
    FSenha.Definir("");
    ModuloPKCS11.clear();
}

}  // namespace lumo
