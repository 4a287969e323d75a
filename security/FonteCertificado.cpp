/*
 * Decides which certificate source applies: each keeps its value and the order in which it was
 * set, and a later exclusive source hides earlier ones without erasing them.
 */
#include "security/FonteCertificado.h"

#include "core/Texto.h"

namespace lumo {

namespace {

using enum TTipoFonte;

bool SeExcluem(TTipoFonte a, TTipoFonte b) {
    const bool arquivoEUrl = (a == ArquivoPFX && b == URLPFX) || (a == URLPFX && b == ArquivoPFX);
    return a != b && !arquivoEUrl;
}

}  // namespace

std::string NormalizarNumeroSerie(const std::string& valor) {
    std::string serie;
    for (const char c : valor)
        if (c != ' ') serie += c;
    return MaiusculasAscii(Aparar(serie));
}

bool TFonteCertificado::Definir(TTipoFonte tipo, const std::string& valor) {
    const std::string novo = tipo == TTipoFonte::NumeroSerie ? NormalizarNumeroSerie(valor) : valor;
    std::string& atual = FValores[Indice(tipo)];
    if (novo == atual) return false;
    atual = novo;
    // Zero marks an unset source. With a file set first (1) and a serial second (2), the serial
    // wins; emptying the serial returns it to 0 and the file applies again.
    FOrdem[Indice(tipo)] = novo.empty() ? 0 : ++FDefinicoes;
    return true;
}

const std::string& TFonteCertificado::EmVigor(TTipoFonte tipo) const {
    static const std::string kNenhuma;
    const std::size_t i = Indice(tipo);
    if (FValores[i].empty()) return kNenhuma;
    for (const TTipoFonte outra :
         {TTipoFonte::ArquivoPFX, TTipoFonte::DadosPFX, TTipoFonte::URLPFX, TTipoFonte::NumeroSerie})
        if (SeExcluem(tipo, outra) && FOrdem[Indice(outra)] > FOrdem[i]) return kNenhuma;
    return FValores[i];
}

void TFonteCertificado::Clear() {
    FValores = {};
    FOrdem = {};
    // The password goes too, so it cannot be paired with the next source.
    FSenha.Definir("");
    ModuloPKCS11.clear();
}

}  // namespace lumo
