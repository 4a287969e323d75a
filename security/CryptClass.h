#pragma once

// Base dos provedores de certificado e criptografia da fachada. Sem provedor
// (cryNone), cada operação responde com seu nome, "não suportado" e o nome da classe.

#include <functional>
#include <memory>
#include <string>

#include "security/DadosCertificado.h"
#include "security/FonteCertificado.h"
#include "security/TiposSSL.h"

namespace lumo {

struct TCredencial;

// Baixa um PFX sem apresentar certificado do cliente; devolve os bytes e o código HTTP.
using TBaixarCertificado = std::function<std::string(const std::string& url, int& codigoHttp)>;
// A janela que escolhe um certificado da lista; devolve o número de série ("" cancela).
using TEscolherCertificado = std::function<std::string(const TListaCertificados&)>;

class TDFeSSLCryptClass {
  public:
    TDFeSSLCryptClass(TFonteCertificado& fonte, TBaixarCertificado baixar)
        : FFonte(fonte), FBaixar(std::move(baixar)) {}
    virtual ~TDFeSSLCryptClass() = default;
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual std::string NomeClasse() const { return "TDFeSSLCryptClass"; }

    // Descarrega, limpa e carrega da primeira fonte configurada (URL, dados PFX,
    // arquivo PFX, número de série); depois lê os dados do certificado.
    void CarregarCertificado();
    void CarregarCertificadoSeNecessario() {
        if (!CertificadoLido) CarregarCertificado();
    }
    virtual void DescarregarCertificado();
    virtual std::string SelecionarCertificado(const TEscolherCertificado& escolher);
    virtual void LerCertificadosStore();
    // Certificado só público, do DER em Base64; verdadeiro quando o titular foi lido.
    virtual bool CarregarCertificadoPublico(const std::string& dadosX509Base64);
    // Resumo (ou, com assina, a assinatura RSA do resumo) dos bytes, em binário.
    virtual std::string CalcHash(const std::string& dados, TSSLDgst digest, bool assina);
    virtual bool ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado);
    // Certificado e chave carregados, para o TLS e os assinadores (nula sem chave privada).
    virtual std::shared_ptr<const TCredencial> Credencial() const { return nullptr; }
    // A chave está num token ou cartão: assina lá e nunca sai.
    virtual bool ChaveNoDispositivo() const { return false; }

    void Clear();
    TDadosCertificado DadosCertificado;
    TListaCertificados ListaCertificados;
    bool CertificadoLido = false;

  protected:
    virtual void CarregarCertificadoDoArquivo();
    virtual void CarregarCertificadoDaURL();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerDadosCertificado() {}

    [[noreturn]] void NaoSuportado(const char* operacao) const;
    TFonteCertificado& FFonte;
    // Os bytes PFX da carga corrente, de onde vieram (dados, arquivo ou URL). Ficam aqui e
    // não nos dados PFX da fonte: o arquivo continua sendo a fonte, e um certificado
    // renovado no mesmo caminho é lido de novo na próxima carga.
    std::string FPFX;

  private:
    TBaixarCertificado FBaixar;
};

}  // namespace lumo
