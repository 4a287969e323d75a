#include "security/ServidorHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace lumo::teste {

TServidorHttp::TServidorHttp(int codigo, std::string corpo) : FCodigo(codigo), FCorpo(std::move(corpo)) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(FSocket, 8) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("servidor de teste não abriu");
    FPorta = ntohs(endereco.sin_port);
    FThread = std::thread([this] { Atender(); });
}

TServidorHttp::~TServidorHttp() {
    FParar = true;
    FThread.join();
    ::close(FSocket);
}

std::string TServidorHttp::Url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(FPorta) + caminho;
}

void TServidorHttp::Atender() {
    while (!FParar) {
        pollfd p{FSocket, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int cliente = ::accept(FSocket, nullptr, nullptr);
        if (cliente < 0) continue;
        std::string pedido;
        char buf[4096];
        while (pedido.find("\r\n\r\n") == std::string::npos) {
            const auto n = ::recv(cliente, buf, sizeof buf, 0);
            if (n <= 0) break;
            pedido.append(buf, static_cast<std::size_t>(n));
        }
        ++FPedidos;
        const std::string resposta = "HTTP/1.1 " + std::to_string(FCodigo) +
                                     " X\r\nContent-Length: " + std::to_string(FCorpo.size()) +
                                     "\r\nConnection: close\r\n\r\n" + FCorpo;
        ::send(cliente, resposta.data(), resposta.size(), MSG_NOSIGNAL);
        ::close(cliente);
    }
}

}  // namespace lumo::teste
