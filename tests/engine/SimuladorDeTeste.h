#pragma once

// Motor de teste apontado para o simulador da autoridade em HTTPS no loopback: todos os
// serviços do MDF-e do PR em homologação vão para ele.

#include <fstream>
#include <memory>
#include <vector>

#include "ServidorTls.h"
#include "Simulador.h"
#include "engine/MotorDeTeste.h"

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
        if (opcoes.pastaSchemas.empty()) opcoes.pastaSchemas = schemas.string();
        simulador = std::make_unique<sim::TSimuladorSefaz>(std::move(opcoes));
        servidor = std::make_unique<sim::TServidorTls>(
            Certificado("servidor.crt").string(), Certificado("servidor.key").string(),
            Certificado("ca.crt").string(), [this](const sim::TPedidoHttp& p) {
                pedidos.push_back(p);
                return simulador->Atender(p);
            });
        const std::filesystem::path ini = pasta / "servicos.ini";
        std::ofstream arquivo(ini);
        arquivo << "[MDFe_PR_H]\n";
        for (const char* servico : {"MDFeStatusServico", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao",
                                    "MDFeConsultaProtocolo", "RecepcaoEvento", "MDFeConsNaoEnc"})
            arquivo << servico << "_3.00=" << servidor->Url(std::string("/ws/") + servico) << "\n";
        arquivo << "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n"
                << "URL-ConsultaMDFe=https://dfe-portal.svrs.rs.gov.br/MDFe/consulta\n";
        arquivo.close();
        motor.Configuracoes().Arquivos().SetIniServicos(ini.string());
    }

    std::unique_ptr<sim::TSimuladorSefaz> simulador;
    std::unique_ptr<sim::TServidorTls> servidor;
    std::vector<sim::TPedidoHttp> pedidos;
};

}  // namespace lumo::teste
