#pragma once

// Relógio que não dorme: anota cada pausa pedida e anda o tempo por ela.

#include <chrono>
#include <vector>

#include "core/Relogio.h"

namespace lumo::teste {

class TRelogioDeTeste : public TRelogio {
  public:
    TDataHora Agora() const override { return FInicio.SomarMilissegundos(Decorrido().count()); }
    TDataHora AgoraUtc() const override { return FInicioUtc.SomarMilissegundos(Decorrido().count()); }
    void Esperar(std::chrono::milliseconds duracao) const override { Esperas.push_back(duracao); }

    std::chrono::milliseconds Decorrido() const {
        std::chrono::milliseconds soma{0};
        for (const auto espera : Esperas) soma += espera;
        return soma;
    }

    mutable std::vector<std::chrono::milliseconds> Esperas;

  private:
    TDataHora FInicio = TDataHora::Agora();
    TDataHora FInicioUtc = TRelogio::Real().AgoraUtc();
};

}  // namespace lumo::teste
