#include "core/Relogio.h"

#include <thread>

namespace lumo {

TDataHora TRelogio::Agora() const {
    return TDataHora::Agora();
}

void TRelogio::Esperar(std::chrono::milliseconds duracao) const {
    std::this_thread::sleep_for(duracao);
}

const TRelogio& TRelogio::Real() {
    static const TRelogio real;
    return real;
}

}  // namespace lumo
