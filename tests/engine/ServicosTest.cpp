#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "engine/LumoMDFe.h"
#include "engine/MotorDeTeste.h"
#include "support/Fixtures.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class Servicos : public ::testing::Test {
  protected:
    void SetUp() override {
        schemas = teste::Schemas("v3.00");
        if (!fs::exists(schemas)) GTEST_SKIP() << "schemas ausentes: " << schemas;
        motor.Configuracoes().Arquivos().SetPathSchemas(schemas.string());
        motor.Configuracoes().Arquivos().SetIniServicos("/nao/existe.ini");
    }
    fs::path schemas;
    TLumoMDFe motor;
};

TEST_F(Servicos, StatusEmHomologacaoDeSPVaiParaASVRS) {
    double versao = 0;
    std::string url;
    motor.LerServicoDeParams(TLayOutMDFe::LayMDFeStatusServico, versao, url);
    EXPECT_EQ(url, "https://mdfe-homologacao.svrs.rs.gov.br/ws/mdfestatusservico/MDFeStatusServico.asmx");
    EXPECT_DOUBLE_EQ(versao, 3.0);
    EXPECT_EQ(motor.LerVersaoDeParams(TLayOutMDFe::LayMDFeStatusServico), "3.00");
    motor.Configuracoes().WebServices().Ambiente = TkmrTipoAmbiente::taProducao;
    EXPECT_EQ(motor.LerURLDeParams("MDFe", "SP", TkmrTipoAmbiente::taProducao, "RecepcaoEvento", 3.0),
              "https://mdfe.svrs.rs.gov.br/ws/mdferecepcaoevento/MDFeRecepcaoEvento.asmx");
}

TEST_F(Servicos, VersaoIntermediariaUsaAChaveAnterior) {
    double versao = 3.10;
    std::string url;
    motor.LerServicoDeParams("MDFe", "SP", TkmrTipoAmbiente::taHomologacao, "MDFeStatusServico", versao, url);
    EXPECT_EQ(url, "https://mdfe-homologacao.svrs.rs.gov.br/ws/mdfestatusservico/MDFeStatusServico.asmx");
    EXPECT_DOUBLE_EQ(versao, 3.0);
}

TEST_F(Servicos, FalhasDaBusca) {
    EXPECT_EQ(teste::ErroDe(
                  [&] { motor.LerURLDeParams("MDFe", "SP", TkmrTipoAmbiente::taProducao, "MDFeRecepcaoSinc", 1.0); }),
              "URL para o serviço \"MDFeRecepcaoSinc\" não encontrada na sessão \"MDFe_SVRS_P\" no arquivo "
              "\"LumoMDFeServicos\"");
    EXPECT_EQ(teste::ErroDe([&] { motor.LerURLDeParams("", "SP", TkmrTipoAmbiente::taProducao, "X", 1.0); }),
              "ModeloDFe não pode ser vazio");
    EXPECT_EQ(teste::ErroDe([&] { motor.LerURLDeParams("MDFe", "", TkmrTipoAmbiente::taProducao, "X", 1.0); }),
              "UF não pode ser vazia");
    EXPECT_EQ(teste::ErroDe([&] { motor.LerURLDeParams("NFe", "SP", TkmrTipoAmbiente::taProducao, "X", 1.0); }),
              "Sessão \"NFe_SP_P\", não encontrada no arquivo \"LumoMDFeServicos\"");
}

TEST_F(Servicos, RedirecionamentoCircular) {
    TLumoMDFe proprio;
    proprio.Configuracoes().Arquivos().SetPathSchemas(schemas.string());
    proprio.Configuracoes().WebServices().Params =
        "[MDFe_SP_H]\nUsar=SECAO_A\n[SECAO_A]\nUsar=SECAO_B\n[SECAO_B]\nUsar=SECAO_A\n";
    EXPECT_EQ(teste::ErroDe([&] {
                  proprio.LerURLDeParams("MDFe", "SP", TkmrTipoAmbiente::taHomologacao, "MDFeStatusServico", 3.0);
              }),
              "Redirecionamento circular detectado: Sessão \"SECAO_A\" no arquivo \"LumoMDFeServicos\"");
}

TEST_F(Servicos, VersaoAcertadaPelosSchemasPresentes) {
    const fs::path pasta = fs::temp_directory_path() / ("mdfe-xsd-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    fs::copy_file(teste::Schemas("v1.00") / "consStatServMDFe_v1.00.xsd", pasta / "consStatServMDFe_v1.00.xsd");
    TLumoMDFe proprio;
    proprio.Configuracoes().Arquivos().SetPathSchemas(pasta.string());
    double versao = 3.0;
    std::string url;
    proprio.LerServicoDeParams("MDFe", "RS", TkmrTipoAmbiente::taHomologacao, "MDFeStatusServico", versao, url);
    EXPECT_DOUBLE_EQ(versao, 1.0);
    fs::remove_all(pasta);

    const fs::path vazia = fs::temp_directory_path() / ("mdfe-vazia-" + std::to_string(::getpid()));
    fs::create_directories(vazia);
    TLumoMDFe semSchemas;
    semSchemas.Configuracoes().Arquivos().SetPathSchemas(vazia.string());
    const std::string esperado = "Nenhum arquivo de Schema encontrado na pasta: \r\n" + vazia.string() + "/";
    EXPECT_EQ(teste::ErroDe([&] { semSchemas.LerVersaoDeParams(TLayOutMDFe::LayMDFeStatusServico); }), esperado);
    EXPECT_EQ(teste::ErroDe([&] {
                  semSchemas.GetURLQRCode(35, TkmrTipoAmbiente::taHomologacao, TkmrTipoEmissao::teNormal, "1");
              }),
              esperado);
    fs::remove_all(vazia);
}

TEST_F(Servicos, LocalizarSchema) {
    double versao = 3.0;
    EXPECT_EQ(motor.LocalizarSchema("MDFe", versao), schemas.string() + "/mdfe_v3.00.xsd");  // sem caixa
    versao = 3.5;
    EXPECT_EQ(motor.LocalizarSchema("evCancMDFe", versao), schemas.string() + "/evCancMDFe_v3.00.xsd");
    EXPECT_DOUBLE_EQ(versao, 3.0);
    versao = 2.0;
    EXPECT_EQ(motor.LocalizarSchema("evCancMDFe", versao), "");
    EXPECT_DOUBLE_EQ(versao, 0.0);
    EXPECT_EQ(TLumoDFe::VersaoSchemaDeArquivo("consSitMDFe_v3.00.xsd"), "3.00");
    EXPECT_EQ(TLumoDFe::VersaoParaTexto(3), "3.00");
    EXPECT_EQ(TLumoDFe::VersaoParaTexto(0), "");
    EXPECT_DOUBLE_EQ(TLumoDFe::TextoParaVersao("x"), 0.0);
}

TEST_F(Servicos, TextoDoQRCode) {
    const std::string chave = "35240312345678000195580010000001231076543219";
    EXPECT_EQ(motor.GetURLQRCode(35, TkmrTipoAmbiente::taHomologacao, TkmrTipoEmissao::teNormal, chave),
              "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + chave + "&tpAmb=2");
    EXPECT_EQ(motor.GetURLConsulta(35, TkmrTipoAmbiente::taProducao),
              "https://dfe-portal.svrs.rs.gov.br/MDFe/consulta");
    TLumoMDFe comInterrogacao;
    comInterrogacao.Configuracoes().Arquivos().SetPathSchemas(schemas.string());
    comInterrogacao.Configuracoes().WebServices().Params = "[MDFe_SP_P]\nURL-QRCode=https://qr.local/consulta?x=1\n";
    EXPECT_EQ(comInterrogacao.GetURLQRCode(35, TkmrTipoAmbiente::taProducao, TkmrTipoEmissao::teNormal, chave),
              "https://qr.local/consulta?x=1chMDFe=" + chave + "&tpAmb=1");

    const fs::path pfx = fs::path(MDFE_CERTS_DIR) / "empresa.pfx";
    if (!fs::exists(pfx)) GTEST_SKIP() << "certificados de teste ausentes";
    auto& cfg = motor.Configuracoes();
    cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    cfg.Certificados().SetArquivoPFX(pfx.string());
    cfg.Certificados().SetSenha("senha123");
    const std::string contingencia =
        motor.GetURLQRCode(35, TkmrTipoAmbiente::taHomologacao, TkmrTipoEmissao::teContingencia, chave);
    const std::string prefixo = "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + chave + "&tpAmb=2&sign=";
    ASSERT_EQ(contingencia.rfind(prefixo, 0), 0u);
    const std::string assinatura = DecodificarBase64(contingencia.substr(prefixo.size()));
    EXPECT_TRUE(motor.SSL().ValidarHash(chave, TSSLDgst::dgstSHA1, assinatura, true));
}

TEST_F(Servicos, TabelaDeArquivoEDeParametro) {
    const fs::path arquivo = fs::temp_directory_path() / ("mdfe-servicos-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(arquivo) << "[MDFe_SP_H]\nMDFeStatusServico_3.00=https://local/status\n";
    TLumoMDFe proprio;
    proprio.Configuracoes().Arquivos().SetPathSchemas(schemas.string());
    proprio.Configuracoes().Arquivos().SetIniServicos(arquivo.string());
    EXPECT_EQ(proprio.LerURLDeParams("MDFe", "SP", TkmrTipoAmbiente::taHomologacao, "MDFeStatusServico", 3.0),
              "https://local/status");
    EXPECT_EQ(teste::ErroDe([&] { proprio.Configuracoes().LerParams("/nao/ha.ini"); }),
              "Arquivo de Parâmetro não encontrado: /nao/ha.ini");
    proprio.Configuracoes().LerParams(arquivo.string());
    EXPECT_NE(proprio.Configuracoes().WebServices().Params.find("local/status"), std::string::npos);
    fs::remove(arquivo);
}

TEST_F(Servicos, NamespaceEAcaoPelasSecoesWsdlESoapAction) {
    TLumoMDFe proprio;
    proprio.Configuracoes().Arquivos().SetPathSchemas(schemas.string());
    proprio.Configuracoes().WebServices().Params =
        "[MDFe_SP_H]\nUsar=SVRS\n[SVRS]\nMDFeStatusServico_3.00=https://local/status\nWSDL=NS\nSoapAction=ACAO\n"
        "[NS]\nMDFeStatusServico_3.00=urn:ns-status\n[ACAO]\nMDFeStatusServico=urn:acao-status\n";
    double versao = 3.0;
    std::string url, ns, acao;
    proprio.LerServicoDeParams("MDFe", "SP", TkmrTipoAmbiente::taHomologacao, "MDFeStatusServico", versao, url, ns,
                               acao);
    EXPECT_EQ(url, "https://local/status");
    EXPECT_EQ(ns, "urn:ns-status");
    EXPECT_EQ(acao, "urn:acao-status");  // sem chave com versão: a chave sem versão
}

TEST(Motor, GerarExceptionPassaPeloLog) {
    TLumoMDFe motor;
    std::string linha;
    bool tratar = false;
    motor.OnGerarLog = [&](const std::string& l, bool& tratado) {
        linha = l;
        tratado = tratar;
    };
    const std::runtime_error causa("causa");
    EXPECT_EQ(teste::ErroDe([&] { motor.GerarException("Falhou", &causa); }), "Falhou\r\ncausa");
    EXPECT_EQ(linha, "ERRO: Falhou\r\ncausa");
    tratar = true;
    EXPECT_NO_THROW(motor.GerarException("Tratado"));
    EXPECT_EQ(linha, "ERRO: Tratado");
}

}  // namespace
}  // namespace lumo
