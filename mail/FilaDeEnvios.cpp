#include "mail/FilaDeEnvios.h"

#include <stdexcept>

namespace lumo::mail {

TFilaDeEnvios::TFilaDeEnvios(TDespachante despachante)
    : FDespachante(std::move(despachante)), FFio([this] { Trabalhar(); }) {}

TFilaDeEnvios::~TFilaDeEnvios() {
    FAberta->store(false);
    {
        std::lock_guard trava(FTrava);
        FFim = true;
    }
    FMudou.notify_all();
    FFio.join();
}

void TFilaDeEnvios::Enfileirar(std::function<void()> trabalho) {
    {
        std::lock_guard trava(FTrava);
        if (FFim) throw std::logic_error("Fila de envios de e-mail encerrada");
        FTrabalhos.push_back(std::move(trabalho));
    }
    FMudou.notify_all();
}

void TFilaDeEnvios::Avisar(std::function<void()> aviso) {
    if (!FAberta->load()) return;
    if (!FDespachante) return aviso();
    FDespachante([aberta = FAberta, aviso = std::move(aviso)] {
        if (aberta->load()) aviso();
    });
}

void TFilaDeEnvios::Aguardar() {
    std::unique_lock trava(FTrava);
    FMudou.wait(trava, [this] { return FTrabalhos.empty() && !FOcupado; });
}

// O que já está na fila quando ela é desfeita ainda é enviado: nada se perde ao fechar.
void TFilaDeEnvios::Trabalhar() {
    for (;;) {
        std::function<void()> trabalho;
        {
            std::unique_lock trava(FTrava);
            FMudou.wait(trava, [this] { return FFim || !FTrabalhos.empty(); });
            if (FTrabalhos.empty()) return;
            trabalho = std::move(FTrabalhos.front());
            FTrabalhos.pop_front();
            FOcupado = true;
        }
        trabalho();
        {
            std::lock_guard trava(FTrava);
            FOcupado = false;
        }
        FMudou.notify_all();
    }
}

}  // namespace lumo::mail
