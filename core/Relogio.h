#pragma once

// O tempo de quem espera pelo Fisco: a hora e as pausas passam por aqui. O relógio real é
// o padrão; os testes põem um que anota as pausas pedidas em vez de dormir.

#include <chrono>

#include "core/DataHora.h"

namespace lumo {

class TRelogio {
  public:
    virtual ~TRelogio() = default;
    // A hora local da máquina.
    virtual TDataHora Agora() const;
    // O mesmo instante em UTC (de onde sai a hora de cada UF).
    virtual TDataHora AgoraUtc() const;
    virtual void Esperar(std::chrono::milliseconds duracao) const;

    // O relógio do sistema, o mesmo para todo o processo.
    static const TRelogio& Real();
};

}  // namespace lumo
