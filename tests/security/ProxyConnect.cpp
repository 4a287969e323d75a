#include "security/ProxyConnect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "core/Hash.h"

namespace lumo::teste {

namespace {

struct Descritor {
    int fd;
    ~Descritor() {
        if (fd >= 0) ::close(fd);
    }
};

void Escrever(int fd, const std::string& texto) {
    (void)::send(fd, texto.data(), texto.size(), MSG_NOSIGNAL);
}

int Conectar(int porta) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    destino.sin_port = htons(static_cast<uint16_t>(porta));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

TProxyConnect::TProxyConnect(const std::string& usuario, const std::string& senha)
    : FCredencial("Basic " + CodificarBase64(usuario + ":" + senha)) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(FSocket, 4) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("proxy de teste: não abriu a porta");
    FPorta = ntohs(endereco.sin_port);
    FThread = std::thread([this] { Atender(); });
}

TProxyConnect::~TProxyConnect() {
    FParar = true;
    if (FThread.joinable()) FThread.join();
    if (FSocket >= 0) ::close(FSocket);
}

void TProxyConnect::Atender() {
    while (!FParar) {
        pollfd p{FSocket, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const Descritor cliente{::accept(FSocket, nullptr, nullptr)};
        if (cliente.fd >= 0) Tunelar(cliente.fd);
    }
}

void TProxyConnect::Tunelar(int cliente) {
    std::string cabeca;
    char buf[16384];
    while (cabeca.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::recv(cliente, buf, sizeof buf, 0);
        if (n <= 0) return;
        cabeca.append(buf, static_cast<std::size_t>(n));
    }
    const auto doisPontos = cabeca.find(':', 8);
    const auto espaco = cabeca.find(' ', 8);
    if (cabeca.rfind("CONNECT ", 0) != 0 || doisPontos == std::string::npos || espaco < doisPontos) return;
    if (cabeca.find("Proxy-Authorization: " + FCredencial + "\r\n") == std::string::npos) {
        ++FRecusas;
        Escrever(cliente,
                 "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"t\"\r\n"
                 "Content-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const Descritor destino{Conectar(std::stoi(cabeca.substr(doisPontos + 1, espaco - doisPontos - 1)))};
    if (destino.fd < 0) {
        Escrever(cliente, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    ++FTuneis;
    Escrever(cliente, "HTTP/1.1 200 Connection established\r\n\r\n");
    pollfd pontas[2] = {{cliente, POLLIN, 0}, {destino.fd, POLLIN, 0}};
    while (!FParar) {
        if (::poll(pontas, 2, 50) < 0) return;
        for (int i = 0; i < 2; ++i) {
            if (!(pontas[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const auto n = ::recv(pontas[i].fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            if (::send(pontas[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
        }
    }
}

}  // namespace lumo::teste
