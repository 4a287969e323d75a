#pragma once

// Transporte HTTPS sobre a libcurl: certificado do cliente como o provedor o tem (ou dos
// bytes PFX), versão do TLS pelo SSLType, servidor sempre verificado (raízes do sistema e,
// opcionalmente, um arquivo de AC), redirecionamentos seguidos aqui mesmo. O mesmo pedido
// reaproveita a conexão e a sessão TLS enquanto certificado, raízes e proxy não mudam.

#include <atomic>

#include "security/HttpClass.h"

namespace lumo {

class TDFeHttpCurl : public TDFeSSLHttpClass {
  public:
    explicit TDFeHttpCurl(TFonteParametrosHttp fonte);
    ~TDFeHttpCurl() override;

    std::unique_ptr<TDFeSSLHttpClass> NovoPedido(TFonteParametrosHttp fonte) const override;
    void Execute() override;
    void Abortar() override { FAbortado = true; }

    static constexpr int kMaxRedirecionamentos = 10;

  private:
    struct TTroca;
    struct TConexao;
    void ExecutarUma(const TTroca& troca);
    void Falhar(int codigo, const std::string& textoSistema);

    std::atomic<bool> FAbortado{false};
    std::unique_ptr<TConexao> FConexao;
};

}  // namespace lumo
