#include "fuzz/Alvos.h"

#include <array>

namespace lumo::fuzz {

std::span<const TAlvoNomeado> Alvos() {
    static constexpr std::array<TAlvoNomeado, 9> alvos{{
        {"leitor", Leitor},
        {"manifesto", Manifesto},
        {"retornos", Retornos},
        {"evento", Evento},
        {"inimanifesto", IniManifesto},
        {"inimotor", IniMotor},
        {"linkdados", LinkDados},
        {"respostasoap", RespostaSoap},
        {"canonico", Canonico},
    }};
    return alvos;
}

}  // namespace lumo::fuzz
