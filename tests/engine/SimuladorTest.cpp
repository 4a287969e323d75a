// O simulador como autoridade de teste e de treino: um cliente não consegue pará-lo.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Gzip.h"
#include "core/Hash.h"
#include "engine/EnvioWebService.h"
#include "engine/Manifestos.h"
#include "engine/RetRecepcao.h"
#include "engine/SimuladorDeTeste.h"
#include "engine/StatusServico.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

using Relogio = std::chrono::steady_clock;

// Conexão TCP ao loopback que não manda nada.
class ConexaoParada {
  public:
    explicit ConexaoParada(int porta) : FSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = htons(static_cast<uint16_t>(porta));
        Conectou = ::connect(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
    }
    ~ConexaoParada() { ::close(FSocket); }
    ConexaoParada(const ConexaoParada&) = delete;
    ConexaoParada& operator=(const ConexaoParada&) = delete;
    int Socket() const { return FSocket; }
    bool Conectou = false;

  private:
    int FSocket;
};

// Um pedido HTTP cru, com o certificado de cliente de teste; devolve a resposta inteira.
std::string PedidoCru(int porta, const std::string& pedido) {
    ConexaoParada conexao(porta);
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    SSL_CTX_use_certificate_file(ctx.get(), teste::Certificado("empresa.crt").c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx.get(), teste::Certificado("empresa.key").c_str(), SSL_FILETYPE_PEM);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
    SSL_set_fd(ssl.get(), conexao.Socket());
    if (!conexao.Conectou || SSL_connect(ssl.get()) != 1) return "sem conexão";
    SSL_write(ssl.get(), pedido.data(), static_cast<int>(pedido.size()));
    std::string resposta;
    char buf[4096];
    for (int n; (n = SSL_read(ssl.get(), buf, sizeof buf)) > 0;) resposta.append(buf, static_cast<std::size_t>(n));
    return resposta;
}

class Simulador : public teste::SimuladorDeTeste {};

TEST_F(Simulador, ConexaoParadaNaoSeguraOsOutros) {
    Simular();
    const ConexaoParada parada(servidor->Porta());
    ASSERT_TRUE(parada.Conectou);
    const auto inicio = Relogio::now();
    EXPECT_TRUE(motor.WebServices().StatusServico->Executar());
    EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(1));

    // Servidor parando com a conexão ainda aberta: não espera o prazo dela.
    const auto parando = Relogio::now();
    servidor->Parar();
    EXPECT_LT(Relogio::now() - parando, std::chrono::seconds(1));
}

TEST_F(Simulador, TamanhoDoCorpoInvalidoRecebe400EOServicoContinua) {
    Simular();
    const struct {
        const char* valor;
        const char* resposta;
    } casos[] = {
        {"abc", "HTTP/1.1 400 "},
        {"-1", "HTTP/1.1 400 "},
        {"99999999999999999999999", "HTTP/1.1 413 "},
        {"4294967296000", "HTTP/1.1 413 "},
    };
    for (const auto& c : casos) {
        const std::string r = PedidoCru(
            servidor->Porta(), "POST /ws HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::string(c.valor) + "\r\n\r\n");
        EXPECT_EQ(r.substr(0, 13), c.resposta) << c.valor << ": " << r;
    }
    EXPECT_EQ(PedidoCru(servidor->Porta(), "lixo\r\n\r\n").substr(0, 13), "HTTP/1.1 400 ");
    EXPECT_TRUE(motor.WebServices().StatusServico->Executar());
}

// Trezentas conexões paradas, setenta que mandam um byte de vez em quando, um cliente que manda
// um gzip de zeros que viraria gigabytes e um pedido com dois tamanhos: um cliente normal segue
// atendido em menos de um segundo, e a memória do processo fica limitada.
TEST_F(Simulador, ClientesParadosLentosEInfladoresNaoTiramOLugarDeUmNormal) {
    sim::TOpcoesSimulador opcoes;
    opcoes.hoje = teste::DiaDosExemplos();
    opcoes.pastaSchemas = schemas.string();
    simulador = std::make_unique<sim::TSimuladorSefaz>(opcoes);
    servidor = std::make_unique<sim::TServidorTls>(
        teste::Certificado("servidor.crt").string(), teste::Certificado("servidor.key").string(),
        teste::Certificado("ca.crt").string(), [this](const sim::TPedidoHttp& p) { return simulador->Atender(p); }, 0,
        sim::TConcorrencia::paralela);
    const std::filesystem::path ini = pasta / "servicos.ini";
    teste::GravarServicosDoSimulador(ini, [this](const std::string& c) { return servidor->Url(c); });
    motor.Configuracoes().Arquivos().SetIniServicos(ini.string());

    std::vector<std::unique_ptr<ConexaoParada>> paradas, lentas;
    for (int i = 0; i < 300; ++i) paradas.push_back(std::make_unique<ConexaoParada>(servidor->Porta()));
    for (int i = 0; i < 70; ++i) lentas.push_back(std::make_unique<ConexaoParada>(servidor->Porta()));
    std::atomic<bool> parar{false};
    std::thread gotejando([&] {
        while (!parar) {
            for (auto& l : lentas) ::send(l->Socket(), "\x16", 1, MSG_NOSIGNAL);
            for (int i = 0; i < 10 && !parar; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const std::string bomba = CodificarBase64(CompactarGzip(std::string(64u << 20, '0')));
    std::string respostaDaBomba;
    std::thread inflando([&] {
        const std::string corpo =
            "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
            "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoSinc\">" +
            bomba + "</mdfeDadosMsg></soap12:Body></soap12:Envelope>";
        respostaDaBomba = PedidoCru(servidor->Porta(),
                                    "POST /ws/MDFeRecepcaoSinc HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                    "Content-Length: " +
                                        std::to_string(corpo.size()) + "\r\n\r\n" + corpo);
    });
    const std::string duplo = PedidoCru(
        servidor->Porta(), "POST /ws HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 0\r\n\r\nab");
    for (int vez = 0; vez < 3; ++vez) {
        const auto inicio = Relogio::now();
        EXPECT_TRUE(motor.WebServices().StatusServico->Executar());
        EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(1)) << "vez " << vez;
    }
    inflando.join();
    parar = true;
    gotejando.join();
    EXPECT_EQ(duplo.substr(0, 13), "HTTP/1.1 400 ") << duplo;
    // Como a autoridade: a área de dados que não se descompacta (nos limites) é a rejeição 244.
    EXPECT_NE(respostaDaBomba.find("<cStat>244</cStat>"), std::string::npos) << respostaDaBomba.substr(0, 600);
    std::ifstream status("/proc/self/status");
    long picoKiB = 0;
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind("VmHWM:", 0) == 0) picoKiB = std::stol(linha.substr(6));
    EXPECT_LT(picoKiB, 600L * 1024) << "pico de memória";
}

TEST_F(Simulador, LoteComMarcaNumComentarioEhLidoPelaArvore) {
    Simular(teste::ComLotes());
    TManifesto& item = teste::CarregarRodoviario(motor, 140);
    item.Assinar();
    const std::string& assinado = item.XMLAssinado();
    const std::string mdfe = assinado.substr(assinado.find("<MDFe"));
    auto& generico = *motor.WebServices().EnvioWebService;
    generico.XMLEnvio = std::string("<enviMDFe xmlns=\"") + kNameSpaceMDFe + "\" versao=\"3.00\"><idLote>9</idLote>" +
                        mdfe + "<!--<MDFe--></enviMDFe>";
    generico.URLEnvio = servidor->Url("/ws/MDFeRecepcao");
    generico.SoapActionEnvio = std::string(kNameSpaceMDFe) + "/wsdl/MDFeRecepcao";
    ASSERT_TRUE(generico.Executar());
    EXPECT_NE(generico.RetWS().find("<cStat>103</cStat>"), std::string::npos) << generico.RetWS();
    ASSERT_TRUE(simulador->Estado().Buscar(item.NumID()));
}

// O executável, do jeito que se usa em treino: termina no prazo e com SIGTERM mesmo com um
// cliente parado.
class Processo {
  public:
    explicit Processo(const std::string& duracao) {
        int tubo[2];
        if (::pipe(tubo) != 0) return;
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(tubo[1], 1);
            ::close(tubo[0]);
            ::execl(MDFE_SEFAZ_SIM, "sefaz-sim", "--certificado", teste::Certificado("servidor.crt").c_str(), "--chave",
                    teste::Certificado("servidor.key").c_str(), "--ac-clientes", teste::Certificado("ca.crt").c_str(),
                    "--duracao", duracao.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(tubo[1]);
        FSaida = ::fdopen(tubo[0], "r");
        if (FSaida && std::fscanf(FSaida, "porta %d", &Porta) != 1) Porta = 0;
    }
    ~Processo() {
        if (FPid > 0 && !FTerminou) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        if (FSaida) std::fclose(FSaida);
    }
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    // Espera o fim até o prazo; verdadeiro quando terminou sozinho com código 0.
    bool Terminou(std::chrono::milliseconds prazo) {
        for (const auto fim = Relogio::now() + prazo; Relogio::now() < fim;) {
            int estado = 0;
            if (::waitpid(FPid, &estado, WNOHANG) == FPid) {
                FTerminou = true;
                return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
            }
            ::usleep(20000);
        }
        return false;
    }
    void Sinal(int sinal) { ::kill(FPid, sinal); }
    int Porta = 0;

  private:
    pid_t FPid = -1;
    FILE* FSaida = nullptr;
    bool FTerminou = false;
};

TEST(SimuladorProcesso, TerminaNoPrazoENoSinalMesmoComClienteParado) {
    {
        Processo sim("1");
        ASSERT_GT(sim.Porta, 0);
        const ConexaoParada parada(sim.Porta);
        ASSERT_TRUE(parada.Conectou);
        EXPECT_TRUE(sim.Terminou(std::chrono::milliseconds(2500)));
    }
    Processo sim("600");
    ASSERT_GT(sim.Porta, 0);
    const ConexaoParada parada(sim.Porta);
    ASSERT_TRUE(parada.Conectou);
    ::usleep(100000);
    sim.Sinal(SIGTERM);
    EXPECT_TRUE(sim.Terminou(std::chrono::milliseconds(1500)));
}

}  // namespace
}  // namespace lumo
