#pragma once

// Servidor HTTP mínimo em 127.0.0.1, numa thread: responde a todo pedido com o mesmo
// código e corpo e conta os pedidos. Para testes de download.

#include <atomic>
#include <string>
#include <thread>

namespace lumo::teste {

class TServidorHttp {
  public:
    TServidorHttp(int codigo, std::string corpo);
    ~TServidorHttp();
    std::string Url(const std::string& caminho = "/cert.pfx") const;
    int Pedidos() const { return FPedidos.load(); }

  private:
    void Atender();
    int FSocket = -1;
    int FPorta = 0;
    int FCodigo;
    std::string FCorpo;
    std::atomic<int> FPedidos{0};
    std::atomic<bool> FParar{false};
    std::thread FThread;
};

}  // namespace lumo::teste
