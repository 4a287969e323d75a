// Consulta de status pela pilha inteira: configuração, tabela de endereços apontada para
// o simulador, envelope, libcurl com certificado do cliente, simulador e leitura.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "ServidorTls.h"
#include "Simulador.h"
#include "core/Excecoes.h"
#include "engine/StatusServico.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using sim::TModoSimulador;

fs::path Certificado(const std::string& nome) {
    return fs::path(MDFE_CERTS_DIR) / nome;
}

const std::string kEnvelopeEsperado =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header><mdfeCabecMsg "
    "xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico\"><cUF>43</cUF><versaoDados>3.00"
    "</versaoDados></mdfeCabecMsg></soap12:Header><soap12:Body><mdfeDadosMsg "
    "xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico\"><consStatServMDFe "
    "xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ>"
    "</consStatServMDFe></mdfeDadosMsg></soap12:Body></soap12:Envelope>";

class StatusServico : public ::testing::Test {
  protected:
    void SetUp() override {
        schemas = teste::Schemas("v3.00");
        if (!fs::exists(schemas)) GTEST_SKIP() << "schemas ausentes: " << schemas;
        pasta = teste::NovaPastaDoTeste("status");
        auto& cfg = motor.Configuracoes();
        cfg.Arquivos().SetPathSchemas(schemas.string());
        cfg.Arquivos().SetPathSalvar((pasta / "salvar").string());
        cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        cfg.Geral().Salvar = false;
        cfg.Certificados().SetArquivoPFX(Certificado("empresa.pfx").string());
        cfg.Certificados().SetSenha("senha123");
        cfg.Certificados().SetArquivoCA(Certificado("ca.crt").string());
        cfg.WebServices().SetUF("RS");
        cfg.WebServices().Ambiente = TkmrTipoAmbiente::taHomologacao;
        motor.OnGerarLog = [this](const std::string& linha, bool&) { log.push_back(linha); };
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Liga o simulador e aponta a tabela de endereços para ele.
    void Simular(sim::TOpcoesSimulador opcoes) {
        simulador = std::make_unique<sim::TSimuladorSefaz>(std::move(opcoes));
        servidor = std::make_unique<sim::TServidorTls>(
            Certificado("servidor.crt").string(), Certificado("servidor.key").string(), Certificado("ca.crt").string(),
            [this](const sim::TPedidoHttp& p) {
                pedidos.push_back(p);
                return simulador->Atender(p);
            });
        const fs::path ini = pasta / "servicos.ini";
        std::ofstream(ini) << "[MDFe_RS_H]\nMDFeStatusServico_3.00="
                           << servidor->Url("/ws/mdfestatusservico/MDFeStatusServico.asmx") << "\n";
        motor.Configuracoes().Arquivos().SetIniServicos(ini.string());
    }

    std::string Erro(TMDFeStatusServico& status) {
        try {
            status.Executar();
        } catch (const ELumoDFeException& e) {
            return e.what();
        }
        return "sem erro";
    }

    std::vector<fs::path> Salvos() const {
        std::vector<fs::path> arquivos;
        if (fs::exists(pasta / "salvar"))
            for (const auto& item : fs::directory_iterator(pasta / "salvar")) arquivos.push_back(item.path());
        std::sort(arquivos.begin(), arquivos.end());
        return arquivos;
    }

    fs::path schemas, pasta;
    TLumoMDFe motor;
    std::vector<std::string> log;
    std::unique_ptr<sim::TSimuladorSefaz> simulador;
    std::unique_ptr<sim::TServidorTls> servidor;
    std::vector<sim::TPedidoHttp> pedidos;
};

TEST_F(StatusServico, ServicoEmOperacaoPelaPilhaInteira) {
    sim::TOpcoesSimulador opcoes;
    opcoes.pastaSchemas = schemas.string();
    opcoes.tMed = 3;
    Simular(opcoes);
    auto& cfg = motor.Configuracoes();
    cfg.Geral().Salvar = true;
    cfg.WebServices().Salvar = true;
    cfg.WebServices().AjustaAguardaConsultaRet = true;
    std::vector<TStatusLumoMDFe> estados;
    motor.OnStatusChange = [&](TLumoMDFe& m) { estados.push_back(m.Status()); };

    TMDFeStatusServico status(motor);
    ASSERT_TRUE(status.Executar()) << status.RetornoWS();
    EXPECT_EQ(status.cStat(), 107);
    EXPECT_EQ(status.xMotivo(), "Servico em Operacao");
    EXPECT_EQ(status.versao(), "3.00");
    EXPECT_EQ(status.cUF(), 43);
    EXPECT_EQ(status.tpAmb(), TLumoTipoAmbiente::taHomologacao);
    EXPECT_EQ(status.TMed(), 3);
    EXPECT_FALSE(status.dhRecbto().Vazia());
    EXPECT_EQ(status.Msg(), "Servico em Operacao\r\n");
    EXPECT_EQ(cfg.WebServices().AguardarConsultaRet, 3000u);
    EXPECT_EQ(teste::ErrosXsd(status.RetWS(), schemas / "retConsStatServMDFe_v3.00.xsd"), "");

    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].corpo, kEnvelopeEsperado);
    EXPECT_EQ(pedidos[0].cabecalhos["soapaction"],
              "\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF\"");
    EXPECT_NE(pedidos[0].titularCliente.find("EMPRESA TESTE LTDA"), std::string::npos);
    EXPECT_EQ(estados,
              (std::vector<TStatusLumoMDFe>{TStatusLumoMDFe::stMDFeStatusServico, TStatusLumoMDFe::stMDFeIdle}));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Inicio TMDFeStatusServico");
    EXPECT_TRUE(
        log[1].starts_with("Versão Layout: 3.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SEFAZSIM-1.0 \r\n"
                           "Status Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: RS\r\n"))
        << log[1];

    const auto salvos = Salvos();
    ASSERT_EQ(salvos.size(), 4u);
    const std::string prefixo = salvos[0].filename().string().substr(0, 14);
    std::vector<std::string> nomes;
    for (const auto& arquivo : salvos) nomes.push_back(arquivo.filename().string());
    EXPECT_EQ(nomes, (std::vector<std::string>{prefixo + "-ped-sta-soap.xml", prefixo + "-ped-sta.xml",
                                               prefixo + "-sta-soap.xml", prefixo + "-sta.xml"}));
    std::ifstream pedido(pasta / "salvar" / (prefixo + "-ped-sta.xml"));
    const std::string conteudo((std::istreambuf_iterator<char>(pedido)), {});
    EXPECT_EQ(teste::ErrosXsd(conteudo, schemas / "consStatServMDFe_v3.00.xsd"), "");
}

// O certificado recusado não é o serviço fora do ar: a mensagem é só a do transporte.
TEST_F(StatusServico, ClienteDeOutraACRecebeOErroComposto) {
    Simular({});
    motor.Configuracoes().Certificados().SetArquivoPFX(Certificado("intruso.pfx").string());
    TMDFeStatusServico status(motor);
    const std::string erro = Erro(status);
    EXPECT_TRUE(erro.starts_with(
        "Erro Interno: 12157\r\nErro HTTP: 0\r\nURL: " + servidor->Url("/ws/mdfestatusservico/MDFeStatusServico.asmx") +
        "\r\nErro: 12157 - Erro relacionado ao Canal Seguro"))
        << erro;
    servidor->Parar();  // a recusa é contada depois do alerta que o cliente já recebeu
    EXPECT_EQ(servidor->Recusas(), 1);
    EXPECT_EQ(motor.Status(), TStatusLumoMDFe::stMDFeIdle);
    EXPECT_EQ(log.back(), "ERRO: " + erro);
}

TEST_F(StatusServico, CertificadoVencidoParaAntesDeEnviar) {
    Simular({});
    motor.Configuracoes().Geral().Salvar = true;
    motor.Configuracoes().Certificados().SetArquivoPFX(Certificado("vencido.pfx").string());
    TMDFeStatusServico status(motor);
    EXPECT_EQ(Erro(status), "Data de Validade do Certificado já expirou: 15/03/2021");
    EXPECT_TRUE(pedidos.empty());
    const auto salvos = Salvos();
    ASSERT_EQ(salvos.size(), 1u);  // só o pedido
    EXPECT_TRUE(salvos[0].filename().string().ends_with("-ped-sta.xml"));
}

TEST_F(StatusServico, OnTransmitErrorRetentaEDepoisDeixaFalhar) {
    sim::TOpcoesSimulador opcoes;
    opcoes.modo = TModoSimulador::falha500;
    Simular(opcoes);
    int chamadas = 0;
    motor.OnTransmitError = [&](int http, int, const std::string&, const std::string& dados, const std::string&,
                                bool& retentar, bool&) {
        EXPECT_EQ(http, 500);
        EXPECT_EQ(dados, kEnvelopeEsperado);
        retentar = ++chamadas < 3;
    };
    TMDFeStatusServico status(motor);
    const std::string erro = Erro(status);
    EXPECT_EQ(pedidos.size(), 3u);
    EXPECT_NE(erro.find("Erro HTTP: 500"), std::string::npos);
    EXPECT_TRUE(erro.ends_with(sim::FalhaSoap("Falha simulada"))) << erro;

    motor.OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&, bool&,
                               bool& tratado) { tratado = true; };
    EXPECT_FALSE(status.Executar());  // segue com resposta vazia
    EXPECT_EQ(status.cStat(), 0);
}

TEST_F(StatusServico, OnTransmitSubstituiOTransporte) {
    motor.Configuracoes().Arquivos().SetIniServicos("/nao/existe.ini");
    motor.Configuracoes().Geral().Salvar = true;
    std::string resposta =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<MDFeStatusServicoMDFResult><retConsStatServMDFe versao=\"3.00\" "
        "xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><tpAmb>2</tpAmb><verAplic>X</verAplic><cStat>108</cStat>"
        "<xMotivo>Servi&ccedil;o Paralisado</xMotivo><cUF>43</cUF><dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
        "</retConsStatServMDFe></MDFeStatusServicoMDFResult></soap:Body></soap:Envelope>";
    int erroInterno = 0;
    motor.OnTransmit = [&](const std::string& dados, const std::string& url, const std::string& acao,
                           const std::string&, std::string& r, int& http, int& interno) {
        EXPECT_EQ(dados, kEnvelopeEsperado);
        EXPECT_EQ(url, "https://mdfe-homologacao.svrs.rs.gov.br/ws/mdfestatusservico/MDFeStatusServico.asmx");
        EXPECT_EQ(acao, "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF");
        r = resposta;
        http = 200;
        interno = erroInterno;
    };
    TMDFeStatusServico status(motor);
    EXPECT_FALSE(status.Executar());
    EXPECT_EQ(status.cStat(), 108);
    EXPECT_EQ(status.xMotivo(), "Serviço Paralisado");

    resposta = "<soap:Envelope><soap:Body/></soap:Envelope>";  // sem o elemento de resultado
    EXPECT_FALSE(status.Executar());
    EXPECT_EQ(status.RetWS(), "");
    EXPECT_EQ(status.cStat(), 0);
    const auto salvos = Salvos();
    ASSERT_FALSE(salvos.empty());
    std::ifstream retorno(salvos.back());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(retorno)), {}), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    erroInterno = 12029;  // conexão recusada: aí sim, o serviço está fora do ar
    EXPECT_EQ(Erro(status),
              "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n"
              "Erro ao Transmitir");
}

// Serviço cuja ação vem configurada como "*": vai sem ação.
class StatusSemAcao : public TMDFeStatusServico {
  public:
    using TMDFeStatusServico::TMDFeStatusServico;

  protected:
    void DefinirServicoEAction() override {
        TMDFeStatusServico::DefinirServicoEAction();
        FSoapAction = "*";
    }
};

TEST_F(StatusServico, AcaoAsteriscoVaiVazia) {
    Simular({});
    StatusSemAcao status(motor);
    EXPECT_TRUE(status.Executar());
    EXPECT_EQ(status.SoapAction(), "");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].cabecalhos.count("soapaction"), 0u);
}

}  // namespace
}  // namespace lumo
