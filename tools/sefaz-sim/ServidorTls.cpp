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
#include <charconv>
#include <chrono>
#include <stdexcept>

#include "core/Posse.h"
#include "security/DadosCertificado.h"
#include "security/OpenSSLCrypt.h"

namespace lumo::sim {

namespace {

std::string Minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

enum class TLeitura { completo, fechou, invalido, grandeDemais };

// Cabeçalhos e corpo, dentro dos limites; o prazo de cada leitura vem do socket.
TLeitura LerPedido(SSL* ssl, TPedidoHttp& pedido) {
    std::string dados;
    char buf[16384];
    std::size_t fimCabecalho;
    while ((fimCabecalho = dados.find("\r\n\r\n")) == std::string::npos) {
        if (dados.size() > TServidorTls::kMaximoCabecalho) return TLeitura::grandeDemais;
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return TLeitura::fechou;
        dados.append(buf, static_cast<std::size_t>(n));
    }
    const std::string cabecalho = dados.substr(0, fimCabecalho);
    std::size_t linha = cabecalho.find("\r\n");
    const std::string primeira = cabecalho.substr(0, linha);
    const auto espaco1 = primeira.find(' ');
    const auto espaco2 = primeira.find(' ', espaco1 + 1);
    if (espaco1 == std::string::npos || espaco2 == std::string::npos) return TLeitura::invalido;
    pedido.metodo = primeira.substr(0, espaco1);
    pedido.caminho = primeira.substr(espaco1 + 1, espaco2 - espaco1 - 1);
    while (linha != std::string::npos && linha < cabecalho.size()) {
        const std::size_t proxima = cabecalho.find("\r\n", linha + 2);
        const std::string l =
            cabecalho.substr(linha + 2, proxima == std::string::npos ? std::string::npos : proxima - linha - 2);
        if (const auto dp = l.find(':'); dp != std::string::npos) {
            std::string valor = l.substr(dp + 1);
            valor.erase(0, valor.find_first_not_of(' '));
            // Dois tamanhos (ou um corpo em pedaços) são ambíguos: quem está no meio pode ler outro
            // pedido que o servidor.
            const std::string nome = Minusculas(l.substr(0, dp));
            if (nome == "transfer-encoding" || !pedido.cabecalhos.emplace(nome, valor).second) {
                if (nome == "content-length" || nome == "transfer-encoding") return TLeitura::invalido;
                pedido.cabecalhos[nome] = valor;
            }
        }
        linha = proxima;
    }
    pedido.corpo = dados.substr(fimCabecalho + 4);
    std::size_t esperado = 0;
    if (const auto tamanho = pedido.cabecalhos.find("content-length"); tamanho != pedido.cabecalhos.end()) {
        const std::string& t = tamanho->second;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), esperado);
        if (t.empty() || r.ec == std::errc::result_out_of_range) return TLeitura::grandeDemais;
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return TLeitura::invalido;
    }
    if (esperado > TServidorTls::kMaximoCorpo) return TLeitura::grandeDemais;
    if (pedido.corpo.size() > esperado) return TLeitura::invalido;
    while (pedido.corpo.size() < esperado) {
        const int n = SSL_read(ssl, buf, static_cast<int>(std::min(sizeof buf, esperado - pedido.corpo.size())));
        if (n <= 0) return TLeitura::fechou;
        pedido.corpo.append(buf, static_cast<std::size_t>(n));
    }
    return TLeitura::completo;
}

std::string TextoStatus(int codigo) {
    switch (codigo) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 413:
            return "Content Too Large";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// A escrita tem prazo do socket; a leitura, o prazo do pedido inteiro, vigiado pelo servidor.
void DefinirPrazos(int socket) {
    timeval prazo{TServidorTls::kPrazoMs / 1000, (TServidorTls::kPrazoMs % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &prazo, sizeof prazo);
}

std::chrono::steady_clock::time_point PrazoDoPedido() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(TServidorTls::kPrazoMs);
}

}  // namespace

TServidorTls::TServidorTls(const std::string& certificado, const std::string& chave, const std::string& caCliente,
                           TTratador tratador, int porta, TConcorrencia concorrencia)
    : FContexto(SSL_CTX_new(TLS_server_method())),
      FSocket(::socket(AF_INET, SOCK_STREAM, 0)),
      FTratador(std::move(tratador)),
      FConcorrencia(concorrencia) {
    // Cliente que desiste no meio não pode derrubar o processo.
    ::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* ctx = FContexto.get();
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certificado.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, chave.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("sefaz-sim: certificado do servidor inválido");
    // Sem um contexto de sessão, a retomada de uma sessão com certificado do cliente falha.
    static const unsigned char kContexto[] = "sefaz-sim";
    SSL_CTX_set_session_id_context(ctx, kContexto, sizeof kContexto - 1);
    if (!caCliente.empty()) {
        if (SSL_CTX_load_verify_locations(ctx, caCliente.c_str(), nullptr) != 1)
            throw std::runtime_error("sefaz-sim: AC dos clientes inválida");
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(caCliente.c_str()));
    }
    const int sim = 1;
    ::setsockopt(FSocket.Valor(), SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    socklen_t tamanho = sizeof endereco;
    if (FSocket.Valor() < 0 || ::bind(FSocket.Valor(), reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(FSocket.Valor(), 256) != 0 ||
        ::getsockname(FSocket.Valor(), reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("sefaz-sim: não abriu a porta");
    FPorta = ntohs(endereco.sin_port);
    FThread = std::thread([this] { Atender(); });
}

TServidorTls::~TServidorTls() {
    Parar();
}

void TServidorTls::LiberaContexto::operator()(ssl_ctx_st* contexto) const noexcept {
    SSL_CTX_free(contexto);
}

void TServidorTls::Parar() {
    FParar = true;
    if (FThread.joinable()) FThread.join();
    {
        // Quem espera uma leitura acorda com a conexão desligada.
        std::lock_guard trava(FTravaConexoes);
        for (const auto& [socket, aberta] : FAbertas) ::shutdown(socket, SHUT_RDWR);
    }
    Recolher(true);
}

std::string TServidorTls::Url(const std::string& caminho) const {
    return "https://127.0.0.1:" + std::to_string(FPorta) + caminho;
}

void TServidorTls::Recolher(bool todos) {
    std::list<TFio> prontos;
    {
        std::lock_guard trava(FTravaConexoes);
        for (auto it = FFios.begin(); it != FFios.end();) {
            const auto atual = it++;
            if (todos || atual->terminou->load()) prontos.splice(prontos.end(), FFios, atual);
        }
    }
    for (auto& f : prontos) f.fio.join();
}

void TServidorTls::Atender() {
    while (!FParar) {
        Recolher(false);
        DesligarVencidas();
        pollfd p{FSocket.Valor(), POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int cliente = ::accept(FSocket.Valor(), nullptr, nullptr);
        if (cliente < 0) continue;
        std::lock_guard trava(FTravaConexoes);
        if (FAbertas.size() >= kMaximoConexoes && !DesocuparUma()) {
            ::close(cliente);
            continue;
        }
        FAbertas[cliente] = {PrazoDoPedido(), false, false};
        auto terminou = std::make_shared<std::atomic<bool>>(false);
        FFios.push_back({std::thread([this, cliente, terminou] {
                             AtenderConexao(cliente);
                             {
                                 std::lock_guard fim(FTravaConexoes);
                                 FAbertas.erase(cliente);
                             }
                             ::close(cliente);
                             *terminou = true;
                         }),
                         terminou});
    }
}

void TServidorTls::MarcarPrazo(int socket, bool tratando) {
    std::lock_guard trava(FTravaConexoes);
    auto& aberta = FAbertas[socket];
    aberta.tratando = tratando;
    aberta.prazo = PrazoDoPedido();
}

void TServidorTls::DesligarVencidas() {
    const auto agora = std::chrono::steady_clock::now();
    std::lock_guard trava(FTravaConexoes);
    for (auto& [socket, aberta] : FAbertas) {
        if (aberta.tratando || aberta.desligada || aberta.prazo > agora) continue;
        aberta.desligada = true;
        ::shutdown(socket, SHUT_RDWR);
    }
}

bool TServidorTls::DesocuparUma() {
    auto maisAntiga = FAbertas.end();
    for (auto it = FAbertas.begin(); it != FAbertas.end(); ++it)
        if (!it->second.tratando && !it->second.desligada &&
            (maisAntiga == FAbertas.end() || it->second.prazo < maisAntiga->second.prazo))
            maisAntiga = it;
    if (maisAntiga == FAbertas.end()) return false;
    maisAntiga->second.desligada = true;
    ::shutdown(maisAntiga->first, SHUT_RDWR);
    return true;
}

// Vários pedidos por conexão enquanto o cliente não pede para fechar: o cliente reaproveita
// a conexão e a sessão TLS, como faria com a autoridade.
void TServidorTls::AtenderConexao(int socket) {
    DefinirPrazos(socket);
    const TPosse<SSL, SSL_free> dono(SSL_new(FContexto.get()));
    SSL* ssl = dono.get();
    if (!ssl) return;
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) != 1) {
        ++FRecusas;
        ERR_clear_error();
        return;
    }
    ++FConexoes;
    TPedidoHttp cliente;
    cliente.versaoTls = SSL_get_version(ssl);
    if (X509* cert = SSL_get1_peer_certificate(ssl)) {
        char nome[512];
        X509_NAME_oneline(X509_get_subject_name(cert), nome, sizeof nome);
        cliente.titularCliente = nome;
        TDadosCertificado dados;
        LerDadosDoX509(cert, dados);
        cliente.cnpjCliente = dados.CNPJ;
        X509_free(cert);
    }
    for (bool manter = true; manter;) {
        TPedidoHttp pedido = cliente;
        switch (LerPedido(ssl, pedido)) {
            case TLeitura::fechou:
                return;
            case TLeitura::invalido:
                return Responder(ssl, {400, "text/plain", {}, "pedido HTTP invalido"}, false);
            case TLeitura::grandeDemais:
                return Responder(ssl, {413, "text/plain", {}, "pedido grande demais"}, false);
            case TLeitura::completo:
                break;
        }
        ++FPedidos;
        MarcarPrazo(socket, true);
        TRespostaHttp resposta;
        if (FConcorrencia == TConcorrencia::paralela) {
            resposta = FTratador(pedido);
        } else {
            std::lock_guard trava(FTravaTratador);
            resposta = FTratador(pedido);
        }
        for (int esperado = 0; esperado < resposta.atrasoMs && !FParar; esperado += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (resposta.derrubar) return;
        const auto conexao = pedido.cabecalhos.find("connection");
        manter = !FParar && (conexao == pedido.cabecalhos.end() || Minusculas(conexao->second) != "close");
        Responder(ssl, resposta, manter);
        MarcarPrazo(socket, false);
    }
}

void TServidorTls::Responder(SSL* ssl, const TRespostaHttp& resposta, bool manter) {
    std::string texto = "HTTP/1.1 " + std::to_string(resposta.codigo) + " " + TextoStatus(resposta.codigo) +
                        "\r\nContent-Type: " + resposta.tipo +
                        "\r\nContent-Length: " + std::to_string(resposta.corpo.size()) +
                        "\r\nConnection: " + (manter ? "keep-alive" : "close") + "\r\n";
    for (const auto& [nome, valor] : resposta.cabecalhos) texto += nome + ": " + valor + "\r\n";
    texto += "\r\n" + resposta.corpo;
    SSL_write(ssl, texto.data(), static_cast<int>(texto.size()));
    if (!manter) SSL_shutdown(ssl);
}

}  // namespace lumo::sim
