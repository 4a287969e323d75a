/*
 * Serves certificates held on PKCS#11 tokens through the OpenSSL provider it derives from. Loading
 * walks the module's tokens, logs in with the PIN from FFonte and hands a certificate copy and its
 * private key to Definir; listing takes the same walk but only collects certificate data. FModulo
 * keeps the module open for as long as the loaded key is in use.
 */
#include "security/detalhe/Pkcs11Crypt.h"

#include <openssl/crypto.h>

#include "core/Excecoes.h"
#include "security/detalhe/ModuloPkcs11.h"
#include "security/detalhe/P11SobDemanda.h"

namespace lumo {

namespace {

std::string Serie(X509* certificado) {
    TDadosCertificado dados;
    LerDadosDoX509(certificado, dados);
    return dados.NumeroSerie;
}

bool TemSerie(PKCS11_TOKEN* token, const std::string& serie) {
    PKCS11_CERT* certificados = nullptr;
    unsigned int n = 0;
    // A token whose certificates cannot be listed counts as not having the serial, so the search
    // moves on to the next one.
    if (p11::P11().enumerate_certs(token, &certificados, &n) != 0) return false;
    for (unsigned int i = 0; i < n; ++i)
        if (certificados[i].x509 && Serie(certificados[i].x509) == serie) return true;
    return false;
}

}  // namespace

// A chave do token vale só enquanto o módulo existe: é solta antes dele.
TDFePKCS11::~TDFePKCS11() {
    // Needed because FModulo is destroyed before the base class's FChave would be.
    DescarregarCertificado();
}

void TDFePKCS11::DescarregarCertificado() {
    TDFeOpenSSL::DescarregarCertificado();
    FModulo.reset();
}

// Um PIN recusado some da fonte: repeti-lo sozinho bloquearia o token.
void TDFePKCS11::Entrar(pkcs11::TModulo& modulo, PKCS11_SLOT*& slot, bool reler) {
    std::string pin = FFonte.Senha();
    try {
        modulo.Entrar(slot, pin, reler);
    } catch (...) {
        // The local copy of the PIN is wiped on both exits, here and after a successful login.
        OPENSSL_cleanse(pin.data(), pin.size());
        if (!pin.empty()) FFonte.SetSenha("");
        throw;
    }
    OPENSSL_cleanse(pin.data(), pin.size());
}

void TDFePKCS11::CarregarCertificadoDeNumeroSerie() {
    auto modulo = pkcs11::TModulo::Abrir(FFonte.ModuloPKCS11);
    const std::string serie = FFonte.NumeroSerie();
    for (PKCS11_SLOT* slot : modulo->Tokens()) {
        // Checked before the login, so the PIN is never tried on a token that lacks the
        // certificate.
        if (!TemSerie(slot->token, serie)) continue;
        // A use count of 1 means nobody else holds this module. Entrar takes slot by reference, so
        // slot->token is read again afterwards.
        Entrar(*modulo, slot, modulo.use_count() == 1);
        for (PKCS11_CERT* certificado : pkcs11::CertificadosComChave(slot->token)) {
            if (Serie(certificado->x509) != serie) continue;
            PKCS11_KEY* chave = p11::P11().find_key(certificado);
            ossl::Chave privada(chave ? p11::P11().get_private_key(chave) : nullptr);
            // A match without a usable private key does not end the search; if none is usable, the
            // exception below is thrown.
            if (!privada) continue;
            // The original belongs to libp11's own list, so the provider gets a copy it can free
            // by itself.
            ossl::Certificado copia(X509_dup(certificado->x509));
            if (!copia) throw std::bad_alloc();
            // Passes the module as the key's owner. This has to come before the move below, which
            // empties the local pointer.
            Definir(std::move(copia), std::move(privada), nullptr, modulo);
            FModulo = std::move(modulo);
            return;
        }
    }
    throw ELumoDFeException("Certificado Série: \"" + serie + "\", não encontrado!");
}

void TDFePKCS11::LerDadosCertificado() {
    TDFeOpenSSL::LerDadosCertificado();
    if (FModulo) DadosCertificado.Tipo = TSSLTipoCertificado::tpcA3;
}

void TDFePKCS11::LerCertificadosStore() {
    ListaCertificados.Clear();
    // With a certificate loaded, its module is reused; the count is then at least 2, so reler is
    // false below.
    auto modulo = FModulo ? FModulo : pkcs11::TModulo::Abrir(FFonte.ModuloPKCS11);
    for (PKCS11_SLOT* slot : modulo->Tokens()) {
        if (!FFonte.Senha().empty()) Entrar(*modulo, slot, modulo.use_count() == 1);
        for (PKCS11_CERT* certificado : pkcs11::CertificadosComChave(slot->token))
            LerDadosDoX509(certificado->x509, ListaCertificados.New());
    }
}

std::string TDFePKCS11::SelecionarCertificado(const TEscolherCertificado& escolher) {
    DescarregarCertificado();
    LerCertificadosStore();
    if (!escolher) throw ELumoDFeException("Nenhuma janela de escolha de certificado; informe o número de série");
    return escolher(ListaCertificados);
}

}  // namespace lumo
