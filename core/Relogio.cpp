/*
 * Answers time queries and pauses from the system clock, with one shared constant instance as the
 * real clock.
 */
#include "core/Relogio.h"

#include <ctime>
#include <thread>

namespace lumo {

TDataHora TRelogio::Agora() const {
    return TDataHora::Agora();
}

TDataHora TRelogio::AgoraUtc() const {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return TDataHora::Criar(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

void TRelogio::Esperar(std::chrono::milliseconds duracao) const {
    std::this_thread::sleep_for(duracao);
}

const TRelogio& TRelogio::Real() {
    static const TRelogio real;
    return real;
}

}  // namespace lumo
