// Ponto de entrada do libFuzzer: o alvo desta compilação vem de MDFE_ALVO.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/Alvos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    lumo::fuzz::MDFE_ALVO(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
    return 0;
}
