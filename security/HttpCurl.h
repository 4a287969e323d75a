#pragma once

// Transporte HTTPS sobre a libcurl: certificado do cliente a partir dos bytes PFX,
// versão do TLS pelo SSLType, servidor sempre verificado (raízes do sistema e,
// opcionalmente, um arquivo de AC), redirecionamentos seguidos aqui mesmo.

#include <atomic>

#include "security/HttpClass.h"

namespace lumo {

class TDFeHttpCurl : public TDFeSSLHttpClass {
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;

    std::unique_ptr<TDFeSSLHttpClass> NovoPedido(TFonteParametrosHttp fonte) const override;
    void Execute() override;
    void Abortar() override { FAbortado = true; }

    static constexpr int kMaxRedirecionamentos = 10;

private:
    struct TTroca;
    void ExecutarUma(const TTroca& troca);
    void Falhar(int codigo, const std::string& textoSistema);

    std::atomic<bool> FAbortado{false};
};

}  // namespace lumo
