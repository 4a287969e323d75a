#pragma once

// Servidor HTTPS mínimo sobre OpenSSL em 127.0.0.1: exige certificado de cliente
// emitido pela AC configurada e entrega cada pedido a um tratador. Base do simulador
// da autoridade e dos testes de transporte.
//
// Cada conexão tem seu fio, com prazo em toda leitura e escrita e tamanhos limitados:
// um cliente parado ou malicioso não segura os outros nem impede o servidor de parar.
// O tratador roda um pedido por vez.

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

struct ssl_ctx_st;
struct ssl_st;

namespace lumo::sim {

struct TPedidoHttp {
    std::string metodo;
    std::string caminho;
    std::map<std::string, std::string> cabecalhos;  // nomes em minúsculas
    std::string corpo;
    std::string titularCliente;  // subject do certificado do cliente
    std::string cnpjCliente;     // CNPJ/CPF do certificado do cliente (ICP-Brasil)
    std::string versaoTls;       // "TLSv1.2", "TLSv1.3"
};

struct TRespostaHttp {
    int codigo = 200;
    std::string tipo = "application/soap+xml; charset=utf-8";
    std::map<std::string, std::string> cabecalhos;
    std::string corpo;
    int atrasoMs = 0;       // espera antes de responder
    bool derrubar = false;  // fecha a conexão sem responder
};

using TTratador = std::function<TRespostaHttp(const TPedidoHttp&)>;

class TServidorTls {
  public:
    // porta 0: uma porta livre. caCliente vazio: não pede certificado do cliente.
    TServidorTls(const std::string& certificado, const std::string& chave, const std::string& caCliente,
                 TTratador tratador, int porta = 0);
    ~TServidorTls();
    TServidorTls(const TServidorTls&) = delete;
    TServidorTls& operator=(const TServidorTls&) = delete;

    int Porta() const { return FPorta; }
    std::string Url(const std::string& caminho = "/") const;
    int Pedidos() const { return FPedidos.load(); }
    // Conexões recusadas no aperto de mãos TLS (sem certificado ou de outra AC).
    int Recusas() const { return FRecusas.load(); }
    // Conexões aceitas (cada uma pode levar vários pedidos).
    int Conexoes() const { return FConexoes.load(); }
    void Parar();

    // Prazo de cada leitura ou escrita de uma conexão.
    static constexpr int kPrazoMs = 10000;
    static constexpr std::size_t kMaximoCabecalho = 64 * 1024;
    static constexpr std::size_t kMaximoCorpo = 32 * 1024 * 1024;
    static constexpr std::size_t kMaximoConexoes = 64;

  private:
    struct TFio {
        std::thread fio;
        std::shared_ptr<std::atomic<bool>> terminou;
    };

    void Atender();
    void AtenderConexao(int socket);
    void Responder(ssl_st* ssl, const TRespostaHttp& resposta, bool manter);
    // Junta os fios de conexões que já terminaram.
    void Recolher(bool todos);

    struct LiberaContexto {
        void operator()(ssl_ctx_st* contexto) const noexcept;
    };
    // Descritor de arquivo fechado na destruição.
    struct TDescritor {
        int fd = -1;
        explicit TDescritor(int f) : fd(f) {}
        ~TDescritor();
        TDescritor(const TDescritor&) = delete;
        TDescritor& operator=(const TDescritor&) = delete;
    };

    std::unique_ptr<ssl_ctx_st, LiberaContexto> FContexto;
    TDescritor FSocket;
    int FPorta = 0;
    TTratador FTratador;
    std::atomic<int> FPedidos{0};
    std::atomic<int> FRecusas{0};
    std::atomic<int> FConexoes{0};
    std::atomic<bool> FParar{false};
    std::mutex FTravaTratador;
    std::mutex FTravaConexoes;
    std::set<int> FAbertas;  // sockets das conexões em atendimento
    std::list<TFio> FFios;
    std::thread FThread;
};

}  // namespace lumo::sim
