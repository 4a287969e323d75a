// As configurações sem janela: o arquivo, a aplicação ao motor, ao e-mail e ao DAMDFE, as
// listas de bibliotecas, os marcadores, as senhas protegidas e o motor falando com o
// simulador pelo que o arquivo diz.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "DialogosRoteiro.h"
#include "PastaDoTeste.h"
#include "ServidorTls.h"
#include "Simulador.h"
#include "app/logica/ConfiguracoesApp.h"
#include "core/Excecoes.h"
#include "core/Ini.h"
#include "core/SegredoLocal.h"
#include "engine/StatusServico.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"

namespace lumo::app {
namespace {

namespace fs = std::filesystem;

fs::path Certificado(const std::string& nome) {
    return fs::path(MDFE_CERTS_DIR) / nome;
}

class Configuracoes : public ::testing::Test {
  protected:
    fs::path Pasta() const { return pasta.Caminho(); }
    std::string ChaveLocal() const { return (Pasta() / "usuario" / "chave-local").string(); }
    fs::path ArquivoIni() const { return Pasta() / "mdfe-app.ini"; }
    void EscreverIni(const std::string& texto) { std::ofstream(ArquivoIni(), std::ios::binary) << texto; }
    TIniTexto LerIni() const { return TIniTexto(lumo::teste::LerArquivo(ArquivoIni())); }

    // Uma execução nova: componentes e configurações lidas do arquivo.
    TConfiguracoesApp& Abrir() {
        configuracoes.reset();
        componentes = std::make_unique<TComponentes>(std::make_unique<TLumoMDFeDAMDFeClass>(), nullptr);
        ajustes = std::make_unique<TAjustes>(Pasta().string(), Pasta().string(), "mdfe-app", ChaveLocal());
        configuracoes = std::make_unique<TConfiguracoesApp>(*componentes, dialogos, *ajustes);
        configuracoes->FormCreate();
        return *configuracoes;
    }
    TLumoMDFe& Motor() { return componentes->LumoMDFe(); }

    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    std::unique_ptr<TComponentes> componentes;
    std::unique_ptr<TAjustes> ajustes;
    std::unique_ptr<TConfiguracoesApp> configuracoes;
};

// O certificado renovado copiado sobre o mesmo caminho, com senha nova: salvar as
// configurações carrega o que está no disco agora.
TEST_F(Configuracoes, CertificadoRenovadoNoMesmoCaminho) {
    if (!fs::exists(Certificado("outra.pfx"))) GTEST_SKIP() << "certificados de teste não gerados";
    const fs::path caminho = Pasta() / "certificado.pfx";
    fs::copy_file(Certificado("empresa.pfx"), caminho);
    auto& c = Abrir();
    c.Definir("cbSSLLib", 1);
    c.Definir("edtCaminho", QString::fromStdString(caminho.string()));
    c.Definir("edtSenha", QString("senha123"));
    c.SalvarConfiguracoes();
    EXPECT_EQ(Motor().SSL().CertCNPJ(), "12345678000195");

    const std::string renovar = "openssl pkcs12 -export -in '" + Certificado("outra.crt").string() + "' -inkey '" +
                                Certificado("outra.key").string() + "' -passout pass:renovada -out '" +
                                caminho.string() + "'";
    ASSERT_EQ(std::system(renovar.c_str()), 0);
    c.Definir("edtSenha", QString("renovada"));
    c.SalvarConfiguracoes();
    EXPECT_EQ(Motor().SSL().CertCNPJ(), "11222333000181");
}

TEST_F(Configuracoes, RegraDosSegundosETentativas) {
    auto& c = Abrir();
    const struct {
        const char* texto;
        unsigned ms;
    } casos[] = {{"5", 5000}, {"1500", 1500}, {" 2 ", 2000}};
    for (const auto& caso : casos) {
        c.Definir("edtAguardar", QString(caso.texto));
        c.Definir("edtIntervalo", QString(caso.texto));
        c.AplicarConfigMotor();
        EXPECT_EQ(Motor().Configuracoes().WebServices().AguardarConsultaRet, caso.ms) << caso.texto;
        EXPECT_EQ(Motor().Configuracoes().WebServices().IntervaloTentativas(), caso.ms) << caso.texto;
    }
    // Vazio mostra o valor do motor depois de salvar.
    c.Definir("edtAguardar", QString());
    c.Definir("edtTentativas", QString());
    c.SalvarConfiguracoes();
    EXPECT_EQ(c.Texto("edtAguardar"), "2000");
    EXPECT_EQ(c.Texto("edtTentativas"), "5");
}

// Um texto que não é inteiro para a aplicação ali: o que veio antes ficou aplicado, o que
// vem depois fica como estava.
TEST_F(Configuracoes, ErroDeConversaoParaNoMeio) {
    auto& c = Abrir();
    const int timeoutAntes = Motor().Configuracoes().WebServices().TimeOut();
    c.Definir("cbUF", static_cast<int>(kListaUF.indexOf("PR")));
    c.Definir("edtAguardar", QString("abc"));
    c.Definir("seTimeOut", 9000);
    try {
        c.AplicarConfigMotor();
        FAIL() << "sem erro";
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(), "'abc' não é um valor inteiro válido");
    }
    EXPECT_EQ(Motor().Configuracoes().WebServices().UF(), "PR");
    EXPECT_EQ(Motor().Configuracoes().WebServices().TimeOut(), timeoutAntes);
}

TEST_F(Configuracoes, PrimeiraPartidaEArquivosEstranhos) {
    auto& c = Abrir();  // sem arquivo: os padrões, e a versão 3.00
    EXPECT_EQ(c.Indice("cbVersaoDF"), 1);
    EXPECT_EQ(Motor().Configuracoes().Geral().VersaoDF, TVersaoMDFe::ve300);
    EXPECT_TRUE(c.Texto("edtPathSchemas").endsWith("Schemas/ve300")) << c.Texto("edtPathSchemas").toStdString();
    EXPECT_TRUE(fs::is_directory(c.Texto("edtPathSchemas").toStdString())) << "o pacote oficial acompanha o programa";
    EXPECT_EQ(c.Texto("edtPathLogs"), QString::fromStdString(pasta.Caminho()) + "/Logs");
    EXPECT_EQ(c.Texto("edtFormatoAlerta"), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    EXPECT_TRUE(c.Marcado("ckRetirarAcentos"));
    EXPECT_EQ(c.Valor("seTimeOut").toInt(), 5000);

    // 0 guardado é 1.00; UF fora da lista deixa a lista sem escolha (o motor ignora a
    // sigla vazia e fica com a que tinha); lógicos lidos como inteiro.
    EscreverIni(
        "[Geral]\r\nVersaoDF=0\r\nRetirarAcentos=2\r\nSalvar=sim\r\nExibirErroSchema=0\r\n"
        "[WebService]\r\nUF=XX\r\nTimeOut=50\r\n");
    auto& lido = Abrir();
    EXPECT_EQ(Motor().Configuracoes().Geral().VersaoDF, TVersaoMDFe::ve100);
    EXPECT_TRUE(lido.Texto("edtPathSchemas").endsWith("Schemas/ve100"));
    EXPECT_EQ(lido.Indice("cbUF"), -1);
    EXPECT_EQ(lido.TextoDaLista("cbUF"), "");
    EXPECT_EQ(Motor().Configuracoes().WebServices().UF(), "SP");
    EXPECT_TRUE(lido.Marcado("ckRetirarAcentos"));
    EXPECT_TRUE(lido.Marcado("ckSalvar"));  // não é número: o padrão
    EXPECT_FALSE(lido.Marcado("ckExibirErroSchema"));
    EXPECT_EQ(lido.Valor("seTimeOut").toInt(), 1000);  // a caixa de número tem faixa
}

// A primeira partida usa as bibliotecas desta plataforma e o ambiente de testes; passar a
// Produção pede confirmação, e recusar não grava nada.
TEST_F(Configuracoes, PrimeiraPartidaEmHomologacaoEProducaoConfirmada) {
    const auto PerguntasDeProducao = [&] {
        return std::count_if(dialogos.Caixas.begin(), dialogos.Caixas.end(),
                             [](const auto& caixa) { return caixa.Texto.startsWith("Ambiente de Produção"); });
    };
    auto& c = Abrir();
    const auto& g = Motor().Configuracoes().Geral();
    EXPECT_EQ(g.SSLLib(), TSSLLib::libOpenSSL);
    EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(g.SSLHttpLib(), TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(g.SSLXmlSignLib(), TSSLXmlSignLib::xsXmlSec);
    EXPECT_EQ(c.TextoDaLista("rgTipoAmb"), "Homologação");
    EXPECT_EQ(Motor().Configuracoes().WebServices().Ambiente, TkmrTipoAmbiente::taHomologacao);

    c.SalvarConfiguracoes();
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Configurações salvas em " + QString::fromStdString(ArquivoIni().string()) +
                                                " (ambiente de Homologação).");
    c.Definir("rgTipoAmb", 0);
    dialogos.Responder(std::nullopt);  // não
    c.SalvarConfiguracoes();
    EXPECT_EQ(c.TextoDaLista("rgTipoAmb"), "Homologação");
    EXPECT_EQ(LerIni().LerInteiro("WebService", "Ambiente"), 1);
    c.Definir("rgTipoAmb", 0);
    dialogos.Responder(QString());  // sim
    c.SalvarConfiguracoes();
    EXPECT_EQ(LerIni().LerInteiro("WebService", "Ambiente"), 0);
    EXPECT_EQ(Motor().Configuracoes().WebServices().Ambiente, TkmrTipoAmbiente::taProducao);
    EXPECT_EQ(PerguntasDeProducao(), 2);
    c.SalvarConfiguracoes();  // já em produção: não pergunta de novo
    EXPECT_EQ(PerguntasDeProducao(), 2);

    EscreverIni("[WebService]\r\nAmbiente=0\r\n");  // um arquivo antigo guarda o que tem
    Abrir();
    EXPECT_EQ(Motor().Configuracoes().WebServices().Ambiente, TkmrTipoAmbiente::taProducao);
}

// Escolher uma biblioteca mostra nas outras listas o que o motor derivou dela.
TEST_F(Configuracoes, ListasDasBibliotecas) {
    auto& c = Abrir();
    c.EscolherBiblioteca("cbSSLLib", static_cast<int>(TSSLLib::libWinCrypt));
    EXPECT_EQ(c.Indice("cbCryptLib"), static_cast<int>(TSSLCryptLib::cryWinCrypt));
    EXPECT_EQ(c.Indice("cbHttpLib"), static_cast<int>(TSSLHttpLib::httpWinHttp));
    EXPECT_EQ(c.Indice("cbXmlSignLib"), static_cast<int>(TSSLXmlSignLib::xsLibXml2));
    EXPECT_TRUE(c.SSLTypeHabilitado());
    c.EscolherBiblioteca("cbHttpLib", static_cast<int>(TSSLHttpLib::httpWinINet));
    EXPECT_EQ(c.Indice("cbSSLLib"), static_cast<int>(TSSLLib::libCustom));
    EXPECT_FALSE(c.SSLTypeHabilitado());
    c.EscolherSSLType(static_cast<int>(TSSLType::LT_TLSv1_3));
    EXPECT_EQ(Motor().SSL().SSLType, TSSLType::LT_TLSv1_3);
}

// Sem certificado nem emitente a partida diz o que falta, na ordem das abas; completo, nada.
TEST_F(Configuracoes, PendenciasParaEmitir) {
    auto& c = Abrir();
    auto pendencia = c.PendenciaParaEmitir();
    ASSERT_TRUE(pendencia);
    EXPECT_EQ(pendencia->Aba, "Certificado");
    EXPECT_TRUE(
        pendencia->Mensagem.startsWith("Antes de emitir um MDF-e, preencha nas configurações:\n"
                                       "- o certificado digital (aba Certificado)"));
    EXPECT_TRUE(pendencia->Mensagem.contains("- o emitente (aba Emitente)"));
    EXPECT_TRUE(pendencia->Mensagem.endsWith("As configurações abrem agora na aba Certificado."));

    c.Definir("edtNumSerie", QString("0A1B2C3D"));  // um token basta
    pendencia = c.PendenciaParaEmitir();
    ASSERT_TRUE(pendencia);
    EXPECT_EQ(pendencia->Aba, "Emitente");
    EXPECT_FALSE(pendencia->Mensagem.contains("certificado digital"));

    c.Definir("edtEmitCNPJ", QString("11222333000181"));
    c.Definir("edtEmitRazao", QString("TRANSPORTES LUMO LTDA"));
    EXPECT_FALSE(c.PendenciaParaEmitir());
}

// Um arquivo antigo com as bibliotecas do Windows: o que não funciona aqui é dito, com o
// que escolher no lugar, e as listas mostram esses itens como indisponíveis.
TEST_F(Configuracoes, BibliotecasQueNaoFuncionamAquiDizemOQueEscolher) {
    EscreverIni("[Certificado]\r\nSSLLib=5\r\nCryptLib=0\r\nHttpLib=1\r\nXmlSignLib=3\r\n");
    auto& c = Abrir();
    EXPECT_EQ(c.BibliotecasQueNaoFuncionam(),
              "As bibliotecas escolhidas na aba Certificado das Configurações não funcionam neste sistema:\n"
              "- CryptLib \"cryNone\": escolha \"cryOpenSSL\"\n"
              "- XMLSignLib \"xsMsXmlCapicom\": escolha \"xsLibXml2\"\n"
              "Depois clique em \"Salvar Configurações\".");
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "aviso");
    EXPECT_EQ(dialogos.Caixas.back().Texto.toStdString(), c.BibliotecasQueNaoFuncionam());

    c.EscolherBiblioteca("cbCryptLib", static_cast<int>(TSSLCryptLib::cryOpenSSL));
    c.EscolherBiblioteca("cbXmlSignLib", static_cast<int>(TSSLXmlSignLib::xsLibXml2));
    EXPECT_EQ(c.BibliotecasQueNaoFuncionam(), "");

    const struct {
        const char* lista;
        int indice;
        bool disponivel;
    } itens[] = {{"cbSSLLib", 0, false},    {"cbSSLLib", 1, true},   {"cbSSLLib", 2, false}, {"cbSSLLib", 4, true},
                 {"cbCryptLib", 2, true},   {"cbHttpLib", 0, false}, {"cbHttpLib", 4, true}, {"cbXmlSignLib", 2, false},
                 {"cbXmlSignLib", 4, true}, {"cbUF", 0, true}};
    for (const auto& item : itens)
        EXPECT_EQ(TConfiguracoesApp::ItemDisponivel(item.lista, item.indice), item.disponivel)
            << item.lista << " " << item.indice;
}

// Cada chave gravada, lida de volta e aplicada: o valor escolhido no controle, o texto no
// arquivo e onde ele chega.
TEST_F(Configuracoes, CadaChaveGravadaLidaEAplicada) {
    auto& c = Abrir();
    const auto conf = [this] { return &Motor().Configuracoes(); };
    const auto mail = [this] { return &componentes->LumoMail(); };
    const auto rel = [this] { return &componentes->DAMDFE(); };
    const struct {
        const char* controle;
        QVariant valor;
        const char* noArquivo;  // nullptr: não conferido em texto (senhas)
        std::function<bool()> aplicado;
    } casos[] = {
        {"cbSSLLib", 1, "1", [&] { return conf()->Geral().SSLLib() == TSSLLib::libOpenSSL; }},
        {"cbCryptLib", 1, "1", [&] { return conf()->Geral().SSLCryptLib() == TSSLCryptLib::cryOpenSSL; }},
        {"cbHttpLib", 3, "3", [&] { return conf()->Geral().SSLHttpLib() == TSSLHttpLib::httpOpenSSL; }},
        {"cbXmlSignLib", 1, "1", [&] { return conf()->Geral().SSLXmlSignLib() == TSSLXmlSignLib::xsXmlSec; }},
        {"edtCaminho", QString("/c/empresa.pfx"), "/c/empresa.pfx",
         [&] { return conf()->Certificados().ArquivoPFX() == "/c/empresa.pfx"; }},
        {"edtSenha", QString("s3nh@"), nullptr, [&] { return conf()->Certificados().Senha() == "s3nh@"; }},
        {"edtNumSerie", QString("0A1B"), "0A1B", [&] { return conf()->Certificados().NumeroSerie() == "0A1B"; }},
        {"edtArquivoServicos", QString("/opt/simulador/servicos.ini"), "/opt/simulador/servicos.ini",
         [&] { return conf()->Arquivos().IniServicos() == "/opt/simulador/servicos.ini"; }},
        {"edtArquivoCA", QString("/opt/simulador/ac.crt"), "/opt/simulador/ac.crt",
         [&] { return conf()->Certificados().ArquivoCA() == "/opt/simulador/ac.crt"; }},
        {"edtModuloPKCS11", QString("/opt/token/pkcs11.so"), "/opt/token/pkcs11.so",
         [&] { return Motor().SSL().ModuloPKCS11() == "/opt/token/pkcs11.so"; }},
        {"ckAtualizarXML", false, "0", [] { return true; }},  // só guardado
        {"ckExibirErroSchema", false, "0", [&] { return !conf()->Geral().ExibirErroSchema; }},
        {"edtFormatoAlerta", QString("%TAG%: %MSG%"), "%TAG%: %MSG%",
         [&] { return conf()->Geral().FormatoAlerta() == "%TAG%: %MSG%"; }},
        {"cbFormaEmissao", 1, "1", [&] { return conf()->Geral().FormaEmissao == TkmrTipoEmissao::teContingencia; }},
        {"cbVersaoDF", 1, "1", [&] { return conf()->Geral().VersaoDF == TVersaoMDFe::ve300; }},
        {"ckRetirarAcentos", false, "0", [&] { return !conf()->Geral().RetirarAcentos; }},
        {"ckSalvar", false, "0", [&] { return !conf()->Geral().Salvar; }},
        {"edtPathLogs", QString("/l/logs"), "/l/logs", [] { return true; }},  // só guardado
        {"edtPathSchemas", QString("/x/xsd"), "/x/xsd", [&] { return conf()->Arquivos().PathSchemas() == "/x/xsd/"; }},
        {"cbUF", static_cast<int>(kListaUF.indexOf("PR")), "PR", [&] { return conf()->WebServices().UF() == "PR"; }},
        {"rgTipoAmb", 0, "0", [&] { return conf()->WebServices().Ambiente == TkmrTipoAmbiente::taProducao; }},
        {"cbxVisualizar", true, "1", [&] { return conf()->WebServices().Visualizar; }},
        {"cbxSalvarSOAP", true, "1", [&] { return conf()->WebServices().Salvar; }},
        {"cbxAjustarAut", true, "1", [&] { return conf()->WebServices().AjustaAguardaConsultaRet; }},
        {"edtAguardar", QString("3"), "3", [&] { return conf()->WebServices().AguardarConsultaRet == 3000; }},
        {"edtTentativas", QString("8"), "8", [&] { return conf()->WebServices().Tentativas() == 8; }},
        {"edtIntervalo", QString("2500"), "2500", [&] { return conf()->WebServices().IntervaloTentativas() == 2500; }},
        {"seTimeOut", 7000, "7000", [&] { return conf()->WebServices().TimeOut() == 7000; }},
        {"cbSSLType", 6, "6", [&] { return Motor().SSL().SSLType == TSSLType::LT_TLSv1_3; }},
        {"edtProxyHost", QString("proxy.local"), "proxy.local",
         [&] { return conf()->WebServices().ProxyHost() == "proxy.local"; }},
        {"edtProxyPorta", QString("3128"), "3128", [&] { return conf()->WebServices().ProxyPort() == "3128"; }},
        {"edtProxyUser", QString("joao"), "joao", [&] { return conf()->WebServices().ProxyUser() == "joao"; }},
        {"edtProxySenha", QString("pr0xy"), nullptr, [&] { return conf()->WebServices().ProxyPass() == "pr0xy"; }},
        {"cbxSalvarArqs", true, "1", [&] { return conf()->Arquivos().Salvar; }},
        {"cbxPastaMensal", true, "1", [&] { return conf()->Arquivos().SepararPorMes(); }},
        {"cbxAdicionaLiteral", true, "1", [&] { return conf()->Arquivos().AdicionarLiteral; }},
        {"cbxEmissaoPathMDFe", true, "1", [&] { return conf()->Arquivos().EmissaoPathMDFe; }},
        {"cbxSalvaPathEvento", true, "1", [] { return true; }},  // só guardado
        {"cbxSepararPorCNPJ", true, "1", [&] { return conf()->Arquivos().SepararPorCNPJ; }},
        {"cbxSepararPorModelo", true, "1", [&] { return conf()->Arquivos().SepararPorModelo; }},
        {"edtPathMDFe", QString("/d/mdfe"), "/d/mdfe", [&] { return conf()->Arquivos().PathMDFe == "/d/mdfe"; }},
        {"edtPathEvento", QString("/d/ev"), "/d/ev", [&] { return conf()->Arquivos().PathEvento == "/d/ev"; }},
        {"edtEmitCNPJ", QString("12345678000195"), "12345678000195", [] { return true; }},
        {"edtEmitIE", QString("1234567890"), "1234567890", [] { return true; }},
        {"edtEmitRazao", QString("TRANSPORTES LUMO"), "TRANSPORTES LUMO", [] { return true; }},
        {"edtEmitFantasia", QString("LUMO"), "LUMO", [] { return true; }},
        {"edtEmitFone", QString("4133334444"), "4133334444", [] { return true; }},
        {"edtEmitCEP", QString("80010000"), "80010000", [] { return true; }},
        {"edtEmitLogradouro", QString("RUA XV"), "RUA XV", [] { return true; }},
        {"edtEmitNumero", QString("100"), "100", [] { return true; }},
        {"edtEmitComp", QString("SALA 2"), "SALA 2", [] { return true; }},
        {"edtEmitBairro", QString("CENTRO"), "CENTRO", [] { return true; }},
        {"edtEmitCodCidade", QString("4106902"), "4106902",
         [&] { return ajustes->Emitente().CodigoCidade == "4106902"; }},
        {"edtEmitCidade", QString("CURITIBA"), "CURITIBA", [&] { return ajustes->Emitente().Cidade == "CURITIBA"; }},
        {"edtEmitUF", QString("PR"), "PR", [&] { return ajustes->Emitente().UF == "PR"; }},
        {"edtSmtpHost", QString("smtp.local"), "smtp.local", [&] { return mail()->Host == "smtp.local"; }},
        {"edtSmtpPort", QString("587"), "587", [&] { return mail()->Port == "587"; }},
        {"edtSmtpUser", QString("mdfe@lumo.com.br"), "mdfe@lumo.com.br",
         [&] { return mail()->Username == "mdfe@lumo.com.br" && mail()->From == "mdfe@lumo.com.br"; }},
        {"edtSmtpPass", QString("m@il"), nullptr, [&] { return mail()->Password == "m@il"; }},
        {"edtEmailAssunto", QString("MDF-e"), "MDF-e", [] { return true; }},
        {"cbEmailSSL", true, "1", [&] { return mail()->SetSSL && mail()->SetTLS; }},
        {"mmEmailMsg", QString("Olá,\nsegue o MDF-e"), "4F6CE12C0D0A7365677565206F204D44462D650D0A",
         [] { return true; }},
        {"rgTipoDAMDFe", 1, "1", [&] { return rel()->TipoDAMDFe == TTipoDAMDFe::tiPaisagem; }},
        {"edtLogoMarca", QString("/l/logo.bmp"), "/l/logo.bmp", [&] { return rel()->Logo == "/l/logo.bmp"; }},
    };
    ASSERT_EQ(std::size(casos), CamposConfig().size()) << "uma chave da tabela sem caso";
    for (const auto& caso : casos) c.Definir(caso.controle, caso.valor);
    c.SalvarIni();

    const TIniTexto ini = LerIni();
    for (const auto& caso : casos) {
        const auto& campo = CampoConfig(caso.controle);
        SCOPED_TRACE(caso.controle);
        if (caso.noArquivo) {
            EXPECT_EQ(ini.LerTexto(campo.Ajuste().Secao, campo.Ajuste().Chave), caso.noArquivo);
        }
    }
    auto& lido = Abrir();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.controle);
        EXPECT_EQ(lido.Valor(caso.controle), caso.valor);
        EXPECT_TRUE(caso.aplicado());
    }
    EXPECT_EQ(mail()->FromName, "TRANSPORTES LUMO");  // a transportadora, não o produto
    EXPECT_EQ(rel()->MargemDireita, 4);
    EXPECT_EQ(rel()->MargemSuperior, 7);
    EXPECT_EQ(rel()->Sistema, "New Tarmo - MDFE");
}

// Cada ajuste é uma chave só do arquivo e um controle só do formulário: um ajuste novo sem
// controle, ou duas entradas na mesma chave, não passa.
TEST(Ajustes, CadaUmNumaChaveENumControle) {
    std::set<std::pair<std::string, std::string>> chaves;
    std::map<TAjuste, int> controles;
    for (const auto& d : DeclaracoesDosAjustes())
        EXPECT_TRUE(chaves.emplace(d.Secao, d.Chave).second) << d.Secao << "/" << d.Chave;
    for (const auto& campo : CamposConfig()) ++controles[campo.Id];
    for (const auto& d : DeclaracoesDosAjustes()) EXPECT_EQ(controles[d.Id], 1) << d.Secao << "/" << d.Chave;
}

// Senhas guardadas protegidas: nada em claro no arquivo, lidas de volta pelo mesmo usuário;
// a de um arquivo antigo (em claro) é lida como está; a de outro usuário não se abre.
TEST_F(Configuracoes, SenhasProtegidas) {
    auto& c = Abrir();
    c.Definir("edtSenha", QString("senha-do-certificado"));
    c.Definir("edtSmtpPass", QString("senha-do-email"));
    c.SalvarIni();
    const std::string texto = lumo::teste::LerArquivo(ArquivoIni());
    EXPECT_EQ(texto.find("senha-do-"), std::string::npos) << texto;
    EXPECT_EQ(LerIni().LerTexto("Certificado", "Senha").rfind(kPrefixoSegredo, 0), 0u);
    EXPECT_EQ(Abrir().Texto("edtSenha"), "senha-do-certificado");
    EXPECT_EQ(Motor().Configuracoes().Certificados().Senha(), "senha-do-certificado");

    // O arquivo levado para outro usuário (outra chave): a senha fica vazia e ele é avisado.
    fs::rename(ChaveLocal(), ChaveLocal() + ".minha");
    ProtegerSegredo("x", ChaveLocal());
    dialogos.Caixas.clear();
    EXPECT_EQ(Abrir().Texto("edtSenha"), "");
    ASSERT_EQ(dialogos.Caixas.size(), 1u);
    EXPECT_EQ(dialogos.Caixas[0].Tipo, "aviso");
    EXPECT_TRUE(dialogos.Caixas[0].Texto.contains("[Certificado] Senha")) << dialogos.Caixas[0].Texto.toStdString();

    EscreverIni("[Proxy]\r\nPass=antiga-em-claro\r\n");
    EXPECT_EQ(Abrir().Texto("edtProxySenha"), "antiga-em-claro");
}

// Os marcadores existem enquanto as caixas estão marcadas; com o de sem bordas, o DAMDFE
// sai sem geração também depois de ler e salvar o arquivo.
TEST_F(Configuracoes, ArquivosMarcadores) {
    auto& c = Abrir();
    c.MarcarModoEnvio(true);
    c.MarcarSemBordas(true);
    EXPECT_TRUE(fs::exists(Pasta() / "CHEnvio.txt"));
    EXPECT_TRUE(fs::exists(Pasta() / "BordasValores.tmo"));
    auto& lido = Abrir();
    EXPECT_TRUE(lido.ModoEnvioMarcado());
    EXPECT_TRUE(lido.SemBordasMarcado());
    EXPECT_EQ(componentes->DAMDFE().TipoDAMDFe, TTipoDAMDFe::tiSemGeracao);
    lido.SalvarConfiguracoes();
    EXPECT_EQ(componentes->DAMDFE().TipoDAMDFe, TTipoDAMDFe::tiSemGeracao);
    lido.MarcarSemBordas(false);
    lido.MarcarModoEnvio(false);
    EXPECT_FALSE(fs::exists(Pasta() / "CHEnvio.txt"));
    EXPECT_FALSE(fs::exists(Pasta() / "BordasValores.tmo"));
    EXPECT_EQ(componentes->DAMDFE().TipoDAMDFe, TTipoDAMDFe::tiRetrato);
    lido.MarcarSemBordas(false);  // já apagado: nada acontece
}

TEST_F(Configuracoes, SeletoresDeArquivoEPasta) {
    auto& c = Abrir();
    dialogos.Responder(QString("/c/empresa.pfx"));
    c.EscolherCertificado();
    EXPECT_EQ(c.Texto("edtCaminho"), "/c/empresa.pfx");
    ASSERT_EQ(dialogos.Arquivos.size(), 1u);
    EXPECT_EQ(dialogos.Arquivos[0].Titulo, "Selecione o Certificado");
    EXPECT_EQ(dialogos.Arquivos[0].Filtro, "Arquivos PFX (*.pfx)|*.pfx|Todos os Arquivos (*.*)|*.*");
    EXPECT_EQ(dialogos.Arquivos[0].PastaInicial, QString::fromStdString(pasta.Caminho()) + "/");
    c.EscolherLogo();  // cancelado: nada muda
    EXPECT_EQ(c.Texto("edtLogoMarca"), "");
    dialogos.Responder(QString("/d/mdfe"));
    c.EscolherPasta("edtPathMDFe");
    EXPECT_EQ(c.Texto("edtPathMDFe"), "/d/mdfe");
    EXPECT_TRUE(dialogos.Caixas.back().Texto.endsWith(" | " + QString::fromStdString(pasta.Caminho()) + "/"));
}

// "Escolher o certificado instalado": os certificados com chave do token na janela de
// escolha; o escolhido vai para o número de série, cancelar mantém o que estava.
TEST_F(Configuracoes, EscolhaDoCertificadoDoToken) {
    const std::string modulo = "/usr/lib/softhsm/libsofthsm2.so";
    if (!fs::exists(modulo)) GTEST_SKIP() << "SoftHSM2 ausente";
    lumo::teste::TokenDoTeste token(MDFE_TOKEN_DIR);
    auto& c = Abrir();
    c.Definir("cbSSLLib", 4);  // WinCrypt: o repositório do sistema
    c.Definir("edtSenha", QString("1234"));
    c.Definir("edtModuloPKCS11", QString::fromStdString(modulo));
    c.AplicarConfigMotor();
    dialogos.Responder(QString("0A1B2C3D"));
    c.EscolherCertificadoDaLoja();
    EXPECT_EQ(c.Texto("edtNumSerie"), "0A1B2C3D");
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "escolher certificado");
    EXPECT_EQ(dialogos.Caixas.back().Texto, "0A1B2C3D EMPRESA TESTE LTDA");  // o sem chave fica de fora
    EXPECT_EQ(Motor().SSL().CertTipo(), TSSLTipoCertificado::tpcA3);

    c.EscolherCertificadoDaLoja();  // cancelada
    EXPECT_EQ(c.Texto("edtNumSerie"), "0A1B2C3D");
}

// A primeira partida fala com o simulador configurado no formulário (o arquivo de endereços
// e a AC na aba WebService): status 107, e outro simulador escolhido depois vale sem reiniciar.
TEST_F(Configuracoes, PrimeiraPartidaFalaComOSimuladorDoFormulario) {
    if (!fs::exists(Certificado("empresa.pfx"))) GTEST_SKIP() << "certificados de teste não gerados";
    sim::TSimuladorSefaz simulador{sim::TOpcoesSimulador{}};
    int pedidos[2] = {0, 0};
    const auto servidor = [&](int n) {
        return std::make_unique<sim::TServidorTls>(Certificado("servidor.crt").string(),
                                                   Certificado("servidor.key").string(), Certificado("ca.crt").string(),
                                                   [&, n](const sim::TPedidoHttp& p) {
                                                       ++pedidos[n];
                                                       return simulador.Atender(p);
                                                   });
    };
    const auto primeiro = servidor(0), segundo = servidor(1);
    const auto servicos = [&](const sim::TServidorTls& s, const char* nome) {
        const fs::path arquivo = Pasta() / nome;
        std::ofstream(arquivo) << "[MDFe_PR_H]\nMDFeStatusServico_3.00=" << s.Url("/ws/status") << "\n";
        return QString::fromStdString(arquivo.string());
    };
    auto& c = Abrir();  // sem arquivo de configurações
    c.Definir("edtCaminho", QString::fromStdString(Certificado("empresa.pfx").string()));
    c.Definir("edtSenha", QString("senha123"));
    c.Definir("cbUF", static_cast<int>(kListaUF.indexOf("PR")));
    c.Definir("edtArquivoServicos", servicos(*primeiro, "primeiro.ini"));
    c.Definir("edtArquivoCA", QString::fromStdString(Certificado("ca.crt").string()));
    c.SalvarConfiguracoes();
    auto& status = *Motor().WebServices().StatusServico;
    EXPECT_TRUE(status.Executar()) << status.Msg();
    EXPECT_EQ(status.cStat(), 107);

    c.Definir("edtArquivoServicos", servicos(*segundo, "segundo.ini"));
    c.SalvarConfiguracoes();
    EXPECT_TRUE(status.Executar()) << status.Msg();
    EXPECT_EQ(pedidos[0], 1);
    EXPECT_EQ(pedidos[1], 1);
}

}  // namespace
}  // namespace lumo::app
