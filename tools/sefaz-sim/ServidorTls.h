#pragma once

// Servidor HTTPS mínimo sobre OpenSSL em 127.0.0.1: exige certificado de cliente
// emitido pela AC configurada e entrega cada pedido a um tratador. Base do simulador
// da autoridade e dos testes de transporte.
//
// Cada conexão tem seu fio e tamanhos limitados. O pedido inteiro (aperto de mãos, cabeçalhos
// e corpo) tem um prazo, e a espera pelo próximo pedido da mesma conexão outro: um cliente que
// manda um byte de vez em quando não passa dele. Cheio o servidor, quem chega toma o lugar da
// conexão que espera há mais tempo por um pedido: conexões paradas ou lentas não tiram o lugar
// de um cliente normal. Um cliente parado ou malicioso não segura os outros nem impede o
// servidor de parar.

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/Posse.h"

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

enum class TConcorrencia {
    umPorVez,  // o tratador roda um pedido por vez (pode guardar estado sem travas)
    paralela,  // pedidos de conexões diferentes ao mesmo tempo (o tratador se cuida)
};

class TServidorTls {
  public:
    // porta 0: uma porta livre. caCliente vazio: não pede certificado do cliente.
    TServidorTls(const std::string& certificado, const std::string& chave, const std::string& caCliente,
                 TTratador tratador, int porta = 0, TConcorrencia concorrencia = TConcorrencia::umPorVez);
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

    // Prazo de cada escrita, de um pedido inteiro desde a conexão ou desde a resposta anterior.
    static constexpr int kPrazoMs = 10000;
    static constexpr std::size_t kMaximoCabecalho = 64 * 1024;
    static constexpr std::size_t kMaximoCorpo = 32 * 1024 * 1024;
    static constexpr std::size_t kMaximoConexoes = 64;

  private:
    struct TFio {
        std::thread fio;
        std::shared_ptr<std::atomic<bool>> terminou;
    };

    // Uma conexão aberta: quando o pedido que ela espera tem de ter chegado; sem prazo enquanto
    // o tratador trabalha nela.
    struct TAberta {
        std::chrono::steady_clock::time_point prazo;
        bool tratando = false;
        bool desligada = false;
    };

    void Atender();
    void AtenderConexao(int socket);
    // O próximo pedido da conexão tem até agora + kPrazoMs; `tratando` tira o prazo.
    void MarcarPrazo(int socket, bool tratando);
    // Desliga as conexões cujo pedido passou do prazo.
    void DesligarVencidas();
    // Desliga a conexão que espera há mais tempo por um pedido; falso quando todas estão em
    // atendimento. Com FTravaConexoes.
    bool DesocuparUma();
    void Responder(ssl_st* ssl, const TRespostaHttp& resposta, bool manter);
    // Junta os fios de conexões que já terminaram.
    void Recolher(bool todos);

    struct LiberaContexto {
        void operator()(ssl_ctx_st* contexto) const noexcept;
    };
    std::unique_ptr<ssl_ctx_st, LiberaContexto> FContexto;
    TDescritor FSocket;
    int FPorta = 0;
    TTratador FTratador;
    std::atomic<int> FPedidos{0};
    std::atomic<int> FRecusas{0};
    std::atomic<int> FConexoes{0};
    std::atomic<bool> FParar{false};
    TConcorrencia FConcorrencia;
    std::mutex FTravaTratador;
    std::mutex FTravaConexoes;
    std::map<int, TAberta> FAbertas;  // pelo socket
    std::list<TFio> FFios;
    std::thread FThread;
};

}  // namespace lumo::sim
