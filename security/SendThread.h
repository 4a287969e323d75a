#pragma once

// Envio numa thread própria, para que quem chama possa desistir no prazo. A thread
// tem seu próprio pedido e cópias de todos os argumentos; abortada, termina no
// próximo passo do transporte.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "security/HttpClass.h"

namespace lumo {

struct TEnvioHttp {
    std::string ConteudoXML, URL, SoapAction, MimeType, AuthorizationHeader;
    bool ValidateReturnCode = true;
};

class TDFeSendThread {
  public:
    // trava: a trava de envio da fachada, que deve viver mais que a thread.
    TDFeSendThread(std::unique_ptr<TDFeSSLHttpClass> pedido, std::mutex& trava, TEnvioHttp envio);
    ~TDFeSendThread();  // espera a thread terminar
    TDFeSendThread(const TDFeSendThread&) = delete;
    TDFeSendThread& operator=(const TDFeSendThread&) = delete;

    bool Concluido() const;
    bool Terminada() const { return FTerminado; }
    std::string Response() const;
    std::string ExceptMessage() const;
    void Abortar();
    // Espera a thread terminar; depois disso Pedido() traz os resultados.
    void Aguardar();
    const TDFeSSLHttpClass& Pedido() const { return *FPedido; }

  private:
    void Executar();

    std::unique_ptr<TDFeSSLHttpClass> FPedido;
    std::mutex& FTrava;
    const TEnvioHttp FEnvio;
    mutable std::mutex FEstado;
    std::string FResponse, FExceptMessage;
    std::atomic<bool> FTerminado{false};
    std::atomic<bool> FAbortado{false};
    std::thread FThread;
};

}  // namespace lumo
