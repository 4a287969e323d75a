#pragma once

// Proxy HTTP mínimo em 127.0.0.1 que só faz túneis CONNECT e exige autenticação Basic.
// Atende uma conexão por vez, numa thread.

#include <atomic>
#include <string>
#include <thread>

namespace lumo::teste {

class TProxyConnect {
  public:
    TProxyConnect(const std::string& usuario, const std::string& senha);
    ~TProxyConnect();
    TProxyConnect(const TProxyConnect&) = delete;
    TProxyConnect& operator=(const TProxyConnect&) = delete;

    int Porta() const { return FPorta; }
    int Tuneis() const { return FTuneis.load(); }
    int Recusas() const { return FRecusas.load(); }

  private:
    void Atender();
    void Tunelar(int cliente);

    std::string FCredencial;  // valor esperado de Proxy-Authorization
    int FSocket = -1;
    int FPorta = 0;
    std::atomic<int> FTuneis{0}, FRecusas{0};
    std::atomic<bool> FParar{false};
    std::thread FThread;
};

}  // namespace lumo::teste
