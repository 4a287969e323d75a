// Transporte HTTPS pela fachada contra um servidor TLS local que exige certificado
// de cliente da AC de teste.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "ServidorTls.h"
#include "core/Excecoes.h"
#include "security/Apoio.h"
#include "security/HttpClass.h"
#include "security/ProxyConnect.h"
#include "support/Ferramentas.h"

namespace lumo {
namespace {

using sim::TPedidoHttp;
using sim::TRespostaHttp;
using teste::Certificado;

std::unique_ptr<sim::TServidorTls> Servidor(sim::TTratador tratador, const std::string& caCliente = "ca.crt") {
    return std::make_unique<sim::TServidorTls>(
        Certificado("servidor.crt").string(), Certificado("servidor.key").string(),
        caCliente.empty() ? "" : Certificado(caCliente).string(), std::move(tratador));
}

std::unique_ptr<TDFeSSL> Cliente(const std::string& pfx = "empresa.pfx") {
    auto ssl = teste::Fachada(TSSLXmlSignLib::xsNone, pfx);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
    ssl->ArquivoCA = Certificado("ca.crt").string();
    ssl->TimeOut = 5000;
    return ssl;
}

std::string Erro(TDFeSSL& ssl, const std::string& url, bool validar = true) {
    try {
        ssl.Enviar("<x/>", url, "urn:acao", "", "", validar);
    } catch (const ELumoDFeException& e) {
        return e.what();
    }
    return "sem erro";
}

TEST(Transporte, EnviaEnvelopeComCertificadoDoCliente) {
    TPedidoHttp visto;
    auto servidor = Servidor([&](const TPedidoHttp& p) {
        visto = p;
        return TRespostaHttp{200, "application/soap+xml", {}, "<resposta/>"};
    });
    auto ssl = Cliente();
    EXPECT_EQ(ssl->Enviar("<envelope>é</envelope>", servidor->Url("/ws/Status.asmx"), "urn:acao"), "<resposta/>");
    EXPECT_EQ(ssl->HTTPResultCode(), 200);
    EXPECT_EQ(visto.metodo, "POST");
    EXPECT_EQ(visto.caminho, "/ws/Status.asmx");
    EXPECT_EQ(visto.corpo, "<envelope>é</envelope>");
    EXPECT_EQ(visto.cabecalhos["content-type"], "application/soap+xml; charset=utf-8; charset=utf-8");
    EXPECT_EQ(visto.cabecalhos["soapaction"], "\"urn:acao\"");
    EXPECT_EQ(visto.cabecalhos["host"], "127.0.0.1:" + std::to_string(servidor->Porta()));
    EXPECT_NE(visto.titularCliente.find("EMPRESA TESTE LTDA"), std::string::npos);
    const auto& cabecalhos = ssl->SSLHttpClass().HeaderResp;
    EXPECT_EQ(cabecalhos.front(), "HTTP/1.1 200 OK");
    EXPECT_NE(std::find(cabecalhos.begin(), cabecalhos.end(), "Content-Type: application/soap+xml"), cabecalhos.end());
}

TEST(Transporte, VersaoDoTlsPeloSSLType) {
    std::string versao;
    auto servidor = Servidor([&](const TPedidoHttp& p) {
        versao = p.versaoTls;
        return TRespostaHttp{200, "text/plain", {}, "ok"};
    });
    auto ssl = Cliente();
    for (const auto& [tipo, esperado] : {std::pair{TSSLType::LT_TLSv1_2, "TLSv1.2"},
                                         {TSSLType::LT_TLSv1_3, "TLSv1.3"},
                                         {TSSLType::LT_all, "TLSv1.3"}}) {
        ssl->SSLType = tipo;
        EXPECT_EQ(ssl->Enviar("<x/>", servidor->Url(), ""), "ok");
        EXPECT_EQ(versao, esperado);
    }
    ssl->SSLType = TSSLType::LT_SSLv3;
    EXPECT_NE(Erro(*ssl, servidor->Url()).find(", não suporta LT_SSLv3"), std::string::npos);
}

TEST(Transporte, PassaPeloProxyComCredenciais) {
    auto servidor = Servidor([](const TPedidoHttp&) { return TRespostaHttp{200, "text/plain", {}, "via proxy"}; });
    teste::TProxyConnect proxy("usuario", "segredo");
    auto ssl = Cliente();
    ssl->ProxyHost = "127.0.0.1";
    ssl->ProxyPort = std::to_string(proxy.Porta());
    ssl->ProxyUser = "usuario";
    ssl->ProxyPass = "errada";
    EXPECT_NE(Erro(*ssl, servidor->Url()).find("Erro Interno: "), std::string::npos);
    EXPECT_EQ(proxy.Recusas(), 1);
    ssl->ProxyPass = "segredo";
    EXPECT_EQ(ssl->Enviar("<x/>", servidor->Url(), ""), "via proxy");
    EXPECT_EQ(proxy.Tuneis(), 1);
    EXPECT_EQ(servidor->Pedidos(), 1);
}

TEST(Transporte, ServidorRecusaClienteSemCertificadoOuDeOutraAC) {
    auto servidor = Servidor([](const TPedidoHttp&) { return TRespostaHttp{200, "text/xml", {}, "ok"}; });
    auto semCertificado = Cliente();
    semCertificado->UseCertificateHTTP = false;
    auto intruso = Cliente("intruso.pfx");
    for (TDFeSSL* ssl : {semCertificado.get(), intruso.get()}) {
        const std::string erro = Erro(*ssl, servidor->Url());
        EXPECT_TRUE(erro.starts_with("Erro Interno: 12157\r\nErro HTTP: 0\r\nURL: " + servidor->Url() +
                                     "\r\nErro: 12157 - Erro relacionado ao Canal Seguro"))
            << erro;
    }
    servidor->Parar();  // a recusa é contada depois do alerta que o cliente já recebeu
    EXPECT_EQ(servidor->Pedidos(), 0);
    EXPECT_EQ(servidor->Recusas(), 2);
}

// Pedidos seguidos da mesma fachada usam uma conexão; trocar as raízes confiáveis vale no
// pedido seguinte, nos dois sentidos, e um arquivo de AC trocado no mesmo caminho é relido.
TEST(Transporte, ConexaoReaproveitadaERaizesSempreAtuais) {
    auto servidor = Servidor([](const TPedidoHttp&) { return TRespostaHttp{200, "text/xml", {}, "<ok/>"}; });
    auto ssl = Cliente();
    const std::string ca = Certificado("ca.crt").string(), outra = Certificado("outra-ca.crt").string();
    const struct {
        std::string arquivo;
        bool aceito;
    } linhas[] = {{ca, true}, {outra, false}, {"", false}, {ca, true}};
    for (const auto& l : linhas) {
        ssl->ArquivoCA = l.arquivo;
        for (int vez = 0; vez < 2; ++vez) EXPECT_EQ(Erro(*ssl, servidor->Url()) == "sem erro", l.aceito) << l.arquivo;
    }
    EXPECT_EQ(servidor->Pedidos(), 4);
    EXPECT_EQ(servidor->Conexoes(), 2);  // uma por linha aceita

    teste::ArquivoTemporario arquivo(teste::LerArquivo(outra));
    ssl->ArquivoCA = arquivo.Caminho();
    EXPECT_NE(Erro(*ssl, servidor->Url()), "sem erro");
    std::filesystem::copy_file(ca, arquivo.Caminho(), std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Erro(*ssl, servidor->Url()), "sem erro");
}

TEST(Transporte, ServidorDeAutoridadeNaoConfiavelEhRecusado) {
    auto servidor = Servidor([](const TPedidoHttp&) { return TRespostaHttp{}; });
    auto ssl = Cliente();
    ssl->ArquivoCA.clear();
    EXPECT_NE(
        Erro(*ssl, servidor->Url()).find("Erro: 12045 - Certificado raiz não é confiável pelo provedor de confiança"),
        std::string::npos);
    EXPECT_EQ(servidor->Pedidos(), 0);
}

TEST(Transporte, PortaFechadaDaFalhaDeConexao) {
    std::string url;
    {
        auto servidor = Servidor([](const TPedidoHttp&) { return TRespostaHttp{}; });
        url = servidor->Url("/ws");
    }
    auto ssl = Cliente();
    EXPECT_EQ(Erro(*ssl, url), "Erro Interno: 12029\r\nErro HTTP: 0\r\nURL: " + url +
                                   "\r\nErro: 12029 - Conexão com o Servidor falhou\r\n");
    EXPECT_EQ(ssl->InternalErrorCode(), 12029);
}

TEST(Transporte, CodigoDeErroComValidacaoLancaComCorpoESemValidacaoDevolve) {
    const std::string falha = "<soap:Fault>servidor</soap:Fault>";
    auto servidor = Servidor([&](const TPedidoHttp&) { return TRespostaHttp{500, "application/soap+xml", {}, falha}; });
    auto ssl = Cliente();
    const std::string erro = Erro(*ssl, servidor->Url());
    EXPECT_TRUE(erro.starts_with("Erro Interno: 0\r\nErro HTTP: 500\r\n")) << erro;
    EXPECT_TRUE(erro.ends_with("\r\n" + falha)) << erro;
    EXPECT_EQ(ssl->Enviar("<x/>", servidor->Url(), "", "", "", false), falha);
    EXPECT_EQ(ssl->HTTPResultCode(), 500);
}

TEST(Transporte, RedirecionamentoDePostViraGetEOndecimoNaoEhSeguido) {
    int pedidos = 0;
    std::string ultimoMetodo, ultimoCorpo;
    auto servidor = Servidor([&](const TPedidoHttp& p) {
        ++pedidos;
        ultimoMetodo = p.metodo;
        ultimoCorpo = p.corpo;
        if (p.caminho == "/fim") return TRespostaHttp{200, "text/plain", {}, "chegou"};
        if (p.caminho == "/inicio") return TRespostaHttp{302, "text/plain", {{"Location", "fim"}}, ""};
        return TRespostaHttp{302, "text/plain", {{"Location", "/sempre; x"}}, "de novo"};
    });
    auto ssl = Cliente();
    EXPECT_EQ(ssl->Enviar("<x/>", servidor->Url("/inicio"), "urn:a"), "chegou");
    EXPECT_EQ(pedidos, 2);
    EXPECT_EQ(ultimoMetodo, "GET");
    EXPECT_EQ(ultimoCorpo, "");
    EXPECT_EQ(ssl->SSLHttpClass().URL, servidor->Url("/fim"));

    pedidos = 0;
    EXPECT_EQ(ssl->Enviar("<x/>", servidor->Url("/sempre"), "urn:a", "", "", false), "de novo");
    EXPECT_EQ(pedidos, 11);
    EXPECT_EQ(ssl->HTTPResultCode(), 302);
}

TEST(Transporte, RedirecionamentoNuncaSaiDoHttps) {
    int pedidos = 0;
    auto servidor = Servidor([&](const TPedidoHttp&) {
        ++pedidos;
        return TRespostaHttp{307, "text/plain", {{"Location", "http://127.0.0.1:9/em-claro"}}, ""};
    });
    auto ssl = Cliente();
    const std::string erro = Erro(*ssl, servidor->Url("/ws"));
    EXPECT_NE(erro.find("Erro: 12156 - Redirecionamento para fora do HTTPS recusado: http://127.0.0.1:9/em-claro"),
              std::string::npos)
        << erro;
    EXPECT_EQ(pedidos, 1);
}

TEST(Transporte, ConexaoDerrubadaSemResposta) {
    auto servidor = Servidor([](const TPedidoHttp&) {
        TRespostaHttp r;
        r.derrubar = true;
        return r;
    });
    auto ssl = Cliente();
    EXPECT_NE(Erro(*ssl, servidor->Url()).find("Erro: 12030 - "), std::string::npos);
}

// Uma resposta enchida para tomar a memória do programa é recusada, não lida inteira.
TEST(Transporte, RespostaGrandeDemaisRecusada) {
    auto servidor = Servidor([](const TPedidoHttp&) {
        return TRespostaHttp{200, "text/plain", {}, std::string(40u << 20, ' ')};
    });
    auto ssl = Cliente();
    EXPECT_NE(Erro(*ssl, servidor->Url()).find("Resposta do servidor maior que 32 MB: recusada"), std::string::npos);
}

TEST(Transporte, RespostaLentaPorThreadDesisteNoPrazo) {
    auto servidor = Servidor([](const TPedidoHttp&) {
        TRespostaHttp r{200, "text/plain", {}, "tarde"};
        r.atrasoMs = 4000;
        return r;
    });
    auto ssl = Cliente();
    ssl->TimeOut = 1500;  // prazo de 1 s: só segundos inteiros
    ssl->TimeOutPorThread = true;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(Erro(*ssl, servidor->Url()), "Timeout - Não foi possível obter a resposta do servidor");
    const auto passou = std::chrono::steady_clock::now() - inicio;
    EXPECT_GE(passou, std::chrono::milliseconds(950));
    EXPECT_LT(passou, std::chrono::milliseconds(2500));  // o servidor só responde com 4 s
}

TEST(Transporte, ThreadDevolveRespostaEErros) {
    auto servidor = Servidor([](const TPedidoHttp& p) {
        return p.caminho == "/ok" ? TRespostaHttp{200, "text/plain", {}, "pronto"}
                                  : TRespostaHttp{500, "text/plain", {}, "falhou"};
    });
    auto ssl = Cliente();
    ssl->TimeOutPorThread = true;
    EXPECT_EQ(ssl->Enviar("<x/>", servidor->Url("/ok"), ""), "pronto");
    EXPECT_EQ(ssl->HTTPResultCode(), 200);
    const std::string erro = Erro(*ssl, servidor->Url("/erro"));
    EXPECT_TRUE(erro.starts_with("Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500")) << erro;
    EXPECT_THROW(ssl->Enviar("", servidor->Url("/ok"), ""), ELumoDFeException);  // sem corpo
}

TEST(Transporte, DescricaoDoErroInterno) {
    EXPECT_EQ(DescricaoErroInterno(12029), "Erro: 12029 - Conexão com o Servidor falhou");
    EXPECT_EQ(DescricaoErroInterno(12002, "texto do sistema"), "Erro: 12002 - texto do sistema");
    EXPECT_EQ(DescricaoErroInterno(0), "");
    EXPECT_EQ(DescricaoErroInterno(99), "Erro: 99 - ");
}

TEST(Transporte, SemBibliotecaHttpNadaEhEnviado) {
    TDFeSSL ssl;
    EXPECT_EQ(ssl.HTTPGet("https://127.0.0.1:1/"), "");
    EXPECT_EQ(ssl.HTTPResultCode(), 0);
}

}  // namespace
}  // namespace lumo
