#pragma once

// Provedor de certificado do repositório do sistema: além dos PFX (como o da OpenSSL),
// certificados A3 em tokens e cartões pelo PKCS#11 (todos os módulos que o p11-kit conhece,
// ou o módulo do fabricante indicado). A chave nunca sai do dispositivo: assinar e o TLS
// pedem a operação ao token.

#include <memory>

#include "security/OpenSSLCrypt.h"

struct PKCS11_slot_st;

namespace lumo {

namespace pkcs11 {
class TModulo;
}

class TDFePKCS11 : public TDFeOpenSSL {
  public:
    using TDFeOpenSSL::TDFeOpenSSL;
    ~TDFePKCS11() override;

    std::string NomeClasse() const override { return "TDFePKCS11"; }
    void DescarregarCertificado() override;
    // Os certificados com chave de todos os tokens presentes (com o PIN, quando há).
    void LerCertificadosStore() override;
    // A escolha pela janela dada; "" quando cancelada.
    std::string SelecionarCertificado(const TEscolherCertificado& escolher) override;
    bool ChaveNoDispositivo() const override { return FModulo != nullptr; }

  protected:
    void CarregarCertificadoDeNumeroSerie() override;
    void LerDadosCertificado() override;

  private:
    void Entrar(pkcs11::TModulo& modulo, PKCS11_slot_st*& slot, bool reler);

    std::shared_ptr<pkcs11::TModulo> FModulo;  // só com um certificado de token carregado
};

}  // namespace lumo
