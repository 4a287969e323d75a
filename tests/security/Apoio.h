#pragma once

// Apoio dos testes de segurança: certificados gerados, documentos de teste e a fachada
// já configurada.

#include <filesystem>
#include <memory>
#include <string>

#include "security/DFeSSL.h"
#include "support/Fixtures.h"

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

}  // namespace lumo::teste
