#include "mail/SegundoPlano.h"

namespace lumo::mail {

TEnviosEmSegundoPlano& TEnviosEmSegundoPlano::Instancia() {
    static TEnviosEmSegundoPlano envios;
    return envios;
}

TEnviosEmSegundoPlano::~TEnviosEmSegundoPlano() { Aguardar(); }

void TEnviosEmSegundoPlano::Iniciar(std::function<void()> trabalho) {
    std::lock_guard trava(FFiosTrava);
    FFios.emplace_back([this, trabalho = std::move(trabalho)] {
        std::lock_guard umPorVez(FUmPorVez);
        trabalho();
    });
}

void TEnviosEmSegundoPlano::Aguardar() {
    std::vector<std::thread> fios;
    {
        std::lock_guard trava(FFiosTrava);
        fios.swap(FFios);
    }
    for (auto& fio : fios) fio.join();
}

void TEnviosEmSegundoPlano::DefinirDespachante(std::function<void(std::function<void()>)> despachante) {
    std::lock_guard trava(FDespachanteTrava);
    FDespachante = std::move(despachante);
}

void TEnviosEmSegundoPlano::Despachar(std::function<void()> funcao) {
    std::function<void(std::function<void()>)> despachante;
    {
        std::lock_guard trava(FDespachanteTrava);
        despachante = FDespachante;
    }
    if (despachante) despachante(std::move(funcao));
    else funcao();
}

}  // namespace lumo::mail
