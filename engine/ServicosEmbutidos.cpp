#include "engine/ServicosEmbutidos.h"

#include "core/Texto.h"

namespace lumo {

namespace {

// Hosts públicos da autoridade virtual compartilhada (SVRS) e de seu portal de consulta.
constexpr const char* kHostProducao = "https://mdfe.svrs.rs.gov.br";
constexpr const char* kHostHomologacao = "https://mdfe-homologacao.svrs.rs.gov.br";
constexpr const char* kHostPortal = "https://dfe-portal.svrs.rs.gov.br";

constexpr const char* kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

struct Servico {
    const char* nome;
    const char* caminho;
    bool versao100;
};

constexpr Servico kServicos[] = {
    {"RecepcaoEvento", "/ws/mdferecepcaoevento/MDFeRecepcaoEvento.asmx", true},
    {"MDFeRecepcao", "/ws/mdferecepcao/MDFeRecepcao.asmx", true},
    {"MDFeRetRecepcao", "/ws/mdferetrecepcao/MDFeRetRecepcao.asmx", true},
    {"MDFeConsultaProtocolo", "/ws/mdfeconsulta/MDFeConsulta.asmx", true},
    {"MDFeStatusServico", "/ws/mdfestatusservico/MDFeStatusServico.asmx", true},
    {"MDFeConsNaoEnc", "/ws/mdfeconsnaoenc/MDFeConsNaoEnc.asmx", true},
    {"MDFeDistDFeInt", "/WS/MDFeDistribuicaoDFe/MDFeDistribuicaoDFe.asmx", true},
    {"MDFeRecepcaoSinc", "/ws/MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx", false},
};

std::string SecaoSVRS(const char* sufixo, const char* host) {
    std::string texto = std::string("[MDFe_SVRS_") + sufixo + "]\n";
    for (const auto& s : kServicos) {
        if (s.versao100) texto += std::string(s.nome) + "_1.00=" + host + s.caminho + "\n";
        texto += std::string(s.nome) + "_3.00=" + host + s.caminho + "\n";
    }
    texto += std::string("URL-QRCode=") + kHostPortal + "/mdfe/qrCode\n";
    texto += std::string("URL-ConsultaMDFe=") + kURLConsultaMDFe + "\n\n";
    return texto;
}

std::string TabelaMDFe() {
    std::string texto = ";;;;;;;;;;;;;; ENDERECOS DO MDFe ;;;;;;;;;;;;;;;;\n\n";
    for (const char* uf : kUFs) {
        texto += std::string("[MDFe_") + uf + "_P]\nUsar=MDFe_SVRS_P\n\n";
        texto += std::string("[MDFe_") + uf + "_H]\nUsar=MDFe_SVRS_H\n\n";
    }
    return texto + SecaoSVRS("P", kHostProducao) + SecaoSVRS("H", kHostHomologacao);
}

}  // namespace

std::string RecursoEmbutido(std::string_view nome) {
    if (IgualSemCaixa(nome, kRecursoServicosMDFe)) {
        static const std::string tabela = TabelaMDFe();
        return tabela;
    }
    return {};
}

}  // namespace lumo
