#include "ServidorTls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace lumo::sim {

namespace {

struct LiberaSsl {
    void operator()(SSL* ssl) const noexcept { SSL_free(ssl); }
};

std::string Minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool LerPedido(SSL* ssl, TPedidoHttp& pedido) {
    std::string dados;
    char buf[16384];
    std::size_t fimCabecalho;
    while ((fimCabecalho = dados.find("\r\n\r\n")) == std::string::npos) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return false;
        dados.append(buf, static_cast<std::size_t>(n));
    }
    const std::string cabecalho = dados.substr(0, fimCabecalho);
    std::size_t linha = cabecalho.find("\r\n");
    const std::string primeira = cabecalho.substr(0, linha);
    const auto espaco1 = primeira.find(' ');
    const auto espaco2 = primeira.find(' ', espaco1 + 1);
    pedido.metodo = primeira.substr(0, espaco1);
    pedido.caminho = primeira.substr(espaco1 + 1, espaco2 - espaco1 - 1);
    while (linha != std::string::npos && linha < cabecalho.size()) {
        const std::size_t proxima = cabecalho.find("\r\n", linha + 2);
        const std::string l = cabecalho.substr(linha + 2, proxima == std::string::npos ? std::string::npos : proxima - linha - 2);
        if (const auto dp = l.find(':'); dp != std::string::npos) {
            std::string valor = l.substr(dp + 1);
            valor.erase(0, valor.find_first_not_of(' '));
            pedido.cabecalhos[Minusculas(l.substr(0, dp))] = valor;
        }
        linha = proxima;
    }
    pedido.corpo = dados.substr(fimCabecalho + 4);
    const auto tamanho = pedido.cabecalhos.find("content-length");
    const std::size_t esperado = tamanho == pedido.cabecalhos.end() ? 0 : std::stoul(tamanho->second);
    while (pedido.corpo.size() < esperado) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return false;
        pedido.corpo.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

std::string TextoStatus(int codigo) {
    switch (codigo) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

TServidorTls::TServidorTls(const std::string& certificado, const std::string& chave, const std::string& caCliente,
                           TTratador tratador, int porta)
    : FContexto(SSL_CTX_new(TLS_server_method())), FSocket(::socket(AF_INET, SOCK_STREAM, 0)),
      FTratador(std::move(tratador)) {
    // Cliente que desiste no meio não pode derrubar o processo.
    ::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* ctx = FContexto.get();
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certificado.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, chave.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("sefaz-sim: certificado do servidor inválido");
    if (!caCliente.empty()) {
        if (SSL_CTX_load_verify_locations(ctx, caCliente.c_str(), nullptr) != 1)
            throw std::runtime_error("sefaz-sim: AC dos clientes inválida");
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(caCliente.c_str()));
    }
    const int sim = 1;
    ::setsockopt(FSocket.fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    socklen_t tamanho = sizeof endereco;
    if (FSocket.fd < 0 || ::bind(FSocket.fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(FSocket.fd, 16) != 0 || ::getsockname(FSocket.fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("sefaz-sim: não abriu a porta");
    FPorta = ntohs(endereco.sin_port);
    FThread = std::thread([this] { Atender(); });
}

TServidorTls::~TServidorTls() { Parar(); }

void TServidorTls::LiberaContexto::operator()(ssl_ctx_st* contexto) const noexcept { SSL_CTX_free(contexto); }

TServidorTls::TDescritor::~TDescritor() {
    if (fd >= 0) ::close(fd);
}

void TServidorTls::Parar() {
    FParar = true;
    if (FThread.joinable()) FThread.join();
}

std::string TServidorTls::Url(const std::string& caminho) const {
    return "https://127.0.0.1:" + std::to_string(FPorta) + caminho;
}

void TServidorTls::Atender() {
    while (!FParar) {
        pollfd p{FSocket.fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const TDescritor cliente(::accept(FSocket.fd, nullptr, nullptr));
        if (cliente.fd >= 0) AtenderConexao(cliente.fd);
    }
}

void TServidorTls::AtenderConexao(int socket) {
    const std::unique_ptr<SSL, LiberaSsl> dono(SSL_new(FContexto.get()));
    SSL* ssl = dono.get();
    if (!ssl) return;
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) != 1) {
        ++FRecusas;
        ERR_clear_error();
        return;
    }
    TPedidoHttp pedido;
    pedido.versaoTls = SSL_get_version(ssl);
    if (X509* cert = SSL_get1_peer_certificate(ssl)) {
        char nome[512];
        X509_NAME_oneline(X509_get_subject_name(cert), nome, sizeof nome);
        pedido.titularCliente = nome;
        X509_free(cert);
    }
    if (LerPedido(ssl, pedido)) {
        ++FPedidos;
        const TRespostaHttp resposta = FTratador(pedido);
        for (int esperado = 0; esperado < resposta.atrasoMs && !FParar; esperado += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!resposta.derrubar) {
            std::string texto = "HTTP/1.1 " + std::to_string(resposta.codigo) + " " + TextoStatus(resposta.codigo) +
                                "\r\nContent-Type: " + resposta.tipo + "\r\nContent-Length: " +
                                std::to_string(resposta.corpo.size()) + "\r\nConnection: close\r\n";
            for (const auto& [nome, valor] : resposta.cabecalhos) texto += nome + ": " + valor + "\r\n";
            texto += "\r\n" + resposta.corpo;
            SSL_write(ssl, texto.data(), static_cast<int>(texto.size()));
            SSL_shutdown(ssl);
        }
    }
}

}  // namespace lumo::sim
