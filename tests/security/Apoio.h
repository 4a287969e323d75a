#pragma once

// Apoio dos testes de segurança: certificados gerados, documentos de teste e a fachada
// já configurada.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "document/MDFeW.h"
#include "security/DFeSSL.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"

namespace lumo::teste {

inline std::filesystem::path Certificado(const std::string& nome) {
    return std::filesystem::path(MDFE_CERTS_DIR) / nome;
}

// Fachada com OpenSSL e o assinador pedido, carregando empresa.pfx.
inline std::unique_ptr<TDFeSSL> Fachada(TSSLXmlSignLib assinador, const std::string& pfx = "empresa.pfx") {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(assinador);
    ssl->SetArquivoPFX(Certificado(pfx).string());
    ssl->SetSenha("senha123");
    return ssl;
}

inline const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

inline std::string ManifestoParaAssinar() {
    TMDFe mdfe;
    teste::PreencherCompleto(mdfe, TModalMDFe::moRodoviario);
    TMDFeW w(mdfe);
    w.FusoHorario = {TTimeZoneModoDeteccao::tzKMR, ""};
    w.GerarXml();
    mdfe.infMDFeSupl.qrCodMDFe =
        "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + mdfe.infMDFe.Id.substr(4) + "&tpAmb=1";
    w.GerarXml();
    return kDeclaracao + w.Gerador.ArquivoFormatoXML;
}

inline std::string Campo(const std::string& xml, const std::string& tag) {
    std::smatch m;
    std::regex_search(xml, m, std::regex("<" + tag + ">([^<]*)</" + tag + ">"));
    return m.size() > 1 ? m[1].str() : std::string();
}

// A mensagem de erro da carga do certificado; "sem erro" quando carrega.
inline std::string ErroDeCarga(TDFeSSL& ssl) {
    try {
        ssl.CarregarCertificado();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "sem erro";
}

// O token A3 de teste (gerar-token.sh) no SoftHSM2, que lê a configuração do ambiente.
inline constexpr const char* kModuloSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";
inline constexpr const char* kSerieDoToken = "0A1B2C3D";

inline bool TemSoftHsm() {
    return std::filesystem::exists(kModuloSoftHsm);
}

// Fachada do repositório (tokens) com o certificado de empresa no token de teste.
inline std::unique_ptr<TDFeSSL> FachadaDoToken(TSSLXmlSignLib assinador, const std::string& pin = "1234",
                                               const std::string& modulo = kModuloSoftHsm) {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    ssl->SetSSLXmlSignLib(assinador);
    ssl->SetModuloPKCS11(modulo);
    ssl->SetNumeroSerie(kSerieDoToken);
    ssl->SetSenha(pin);
    return ssl;
}

}  // namespace lumo::teste
