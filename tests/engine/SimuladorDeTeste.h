#pragma once

// Motor de teste apontado para o simulador da autoridade em HTTPS no loopback: todos os
// serviços do MDF-e do PR em homologação vão para ele.

#include <memory>
#include <vector>

#include "ServidorTls.h"
#include "Simulador.h"
#include "engine/MotorDeTeste.h"
#include "support/ServicosDoSimulador.h"

namespace lumo::teste {

// O simulador com o serviço de lote antigo, que a autoridade desativou (996 por padrão).
inline sim::TOpcoesSimulador ComLotes() {
    sim::TOpcoesSimulador opcoes;
    opcoes.lotesAtivos = true;
    return opcoes;
}

class SimuladorDeTeste : public MotorDeTeste {
  protected:
    void SetUp() override {
        MotorDeTeste::SetUp();
        if (IsSkipped()) return;
        motor.Configuracoes().Certificados().SetArquivoCA(Certificado("ca.crt").string());
    }

    void Simular(sim::TOpcoesSimulador opcoes = {}) {
        if (!opcoes.hoje) opcoes.hoje = DiaDosExemplos();
        if (opcoes.pastaSchemas.empty()) opcoes.pastaSchemas = schemas.string();
        simulador = std::make_unique<sim::TSimuladorSefaz>(std::move(opcoes));
        servidor = std::make_unique<sim::TServidorTls>(
            Certificado("servidor.crt").string(), Certificado("servidor.key").string(), Certificado("ca.crt").string(),
            [this](const sim::TPedidoHttp& p) {
                pedidos.push_back(p);
                return simulador->Atender(p);
            });
        const std::filesystem::path ini = pasta / "servicos.ini";
        GravarServicosDoSimulador(ini, [this](const std::string& c) { return servidor->Url(c); });
        motor.Configuracoes().Arquivos().SetIniServicos(ini.string());
    }

    std::unique_ptr<sim::TSimuladorSefaz> simulador;
    std::unique_ptr<sim::TServidorTls> servidor;
    std::vector<sim::TPedidoHttp> pedidos;
};

}  // namespace lumo::teste
