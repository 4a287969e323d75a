#pragma once

// Provedor de certificado sobre a OpenSSL 3: certificado A1 de PFX (arquivo ou bytes),
// resumos e assinatura RSA PKCS #1 v1.5.

#include "security/CryptClass.h"
#include "security/Posse.h"

namespace lumo {

class TDFeOpenSSL : public TDFeSSLCryptClass {
  public:
    using TDFeSSLCryptClass::TDFeSSLCryptClass;

    std::string NomeClasse() const override { return "TDFeOpenSSL"; }
    void DescarregarCertificado() override;
    bool CarregarCertificadoPublico(const std::string& dadosX509Base64) override;
    std::string CalcHash(const std::string& dados, TSSLDgst digest, bool assina) override;
    bool ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado) override;

    // O certificado e a chave carregados (nulos quando não há).
    X509* Certificado() const { return FCertificado.get(); }
    EVP_PKEY* ChavePrivada() const { return FChave.get(); }
    std::shared_ptr<const TCredencial> Credencial() const override { return FCredencial; }

  protected:
    void CarregarCertificadoDeDadosPFX() override;
    void LerDadosCertificado() override;
    // O par carregado (e a credencial do TLS, que o divide); `dono` é o que a chave usa.
    void Definir(ossl::Certificado certificado, ossl::Chave chave, ossl::PilhaCertificados cadeia,
                 std::shared_ptr<const void> dono);

  private:
    ossl::Certificado FCertificado;
    ossl::Chave FChave;
    std::shared_ptr<const TCredencial> FCredencial;
};

// Dados de um X509 da OpenSSL (sem o tipo A1/A3, que é do provedor).
void LerDadosDoX509(X509* certificado, TDadosCertificado& dados);

// Resumo dos bytes, em binário; não precisa de certificado.
std::string ResumoOpenSsl(const std::string& dados, TSSLDgst digest);
// A assinatura RSA dos bytes confere com a chave pública do certificado.
bool AssinaturaConfere(X509* certificado, const std::string& dados, TSSLDgst digest, const std::string& assinatura);

}  // namespace lumo
