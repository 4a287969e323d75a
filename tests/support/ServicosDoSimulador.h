#pragma once

// A tabela de endereços (o arquivo IniServicos) que aponta todos os serviços do MDF-e do PR
// em homologação para o simulador: `url` dá o endereço de um caminho no servidor de teste.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace lumo::teste {

inline void GravarServicosDoSimulador(const std::filesystem::path& arquivo,
                                      const std::function<std::string(const std::string&)>& url) {
    std::ofstream ini(arquivo);
    ini << "[MDFe_PR_H]\n";
    for (const char* servico : {"MDFeStatusServico", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao",
                                "MDFeConsultaProtocolo", "RecepcaoEvento", "MDFeConsNaoEnc"})
        ini << servico << "_3.00=" << url(std::string("/ws/") + servico) << "\n";
    ini << "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n"
        << "URL-ConsultaMDFe=https://dfe-portal.svrs.rs.gov.br/MDFe/consulta\n";
}

}  // namespace lumo::teste
