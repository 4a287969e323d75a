// A ferramenta mdfe executada como processo, com arquivos de verdade e códigos de saída.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include <unistd.h>

#include "ProcessoMdfe.h"
#include "ServidorTls.h"
#include "Simulador.h"
#include "core/Ini.h"
#include "core/Texto.h"
#include "document/MDFeIni.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "engine/RegrasNegocios.h"
#include "support/Canonico.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/Pdf.h"
#include "support/ServidorSmtp.h"

namespace lumo {
namespace {

std::string IniCompleto() {
    TMDFe modelo;
    teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    return GerarIniMDFe(modelo);
}

TEST_F(Mdfe, GerarAssinarValidarVerificarERegras) {
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    const fs::path config = Config([](TConfiguracoesMDFe&) {});
    const fs::path ini = Arquivo("manifesto.ini", IniCompleto());
    const fs::path gerado = pasta / "gerado.xml", assinado = pasta / "assinado.xml";

    auto r = Rodar("gerar " + Aspas(ini) + " -o " + Aspas(gerado) + " --config " + Aspas(config));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(teste::LerArquivo(gerado).find("<Signature xmlns"), std::string::npos);

    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    const std::string pfx = (fs::path(MDFE_CERTS_DIR) / "empresa.pfx").string();
    r = Rodar("assinar " + Aspas(gerado) + " --pfx " + pfx + " -o " + Aspas(assinado) + " --config " + Aspas(config));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    const std::string xml = teste::LerArquivo(assinado);
    EXPECT_NE(xml.find("<qrCodMDFe>"), std::string::npos);
    EXPECT_NE(xml.find("<SignatureValue>"), std::string::npos);

    r = Rodar("validar " + Aspas(assinado) + " --schemas " + Aspas(schemas));
    EXPECT_EQ(r.codigo, 0) << r.erros;
    r = Rodar("validar " + Aspas(assinado));  // os schemas instalados ao lado do programa
    EXPECT_EQ(r.codigo, 0) << r.erros;
    r = Rodar("verificar " + Aspas(assinado));
    EXPECT_EQ(r.codigo, 0) << r.erros;
    // Sem as raízes, quem assinou é dito, mas o certificado não é dado por verificado.
    EXPECT_EQ(r.saida.rfind("Assinatura válida, certificado não verificado\nAssinado por EMPRESA TESTE LTDA (CNPJ/CPF "
                            "12345678000195)",
                            0),
              0u)
        << r.saida;
    fs::create_directories(pasta / "raizes");
    fs::copy_file(fs::path(MDFE_CERTS_DIR) / "ca.crt", pasta / "raizes" / "ca.crt");
    r = Rodar("verificar " + Aspas(assinado) + " --raizes " + Aspas(pasta / "raizes"));
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.saida.rfind("Assinatura válida\n", 0), 0u) << r.saida;
    EXPECT_NE(r.saida.find("Cadeia do certificado verificada"), std::string::npos) << r.saida;
    r = Rodar("regras " + Aspas(assinado) + " --config " + Aspas(config) + " --data 2025-01-15");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    // Sem data, o dia de hoje: os CT-e de janeiro de 2025 já passaram dos seis meses.
    r = Rodar("regras " + Aspas(assinado) + " --config " + Aspas(config));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("518-Rejeição: Chave de acesso do CTe muito antiga"), std::string::npos) << r.erros;

    const fs::path producao =
        Config([](TConfiguracoesMDFe& c) { c.WebServices().Ambiente = TkmrTipoAmbiente::taProducao; });
    r = Rodar("regras " + Aspas(assinado) + " --config " + Aspas(producao) + " --data 2025-01-15");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("252-Rejeição"), std::string::npos) << r.erros;

    std::string alterado = xml;
    alterado.replace(alterado.find("<nMDF>123</nMDF>"), 16, "<nMDF>124</nMDF>");
    r = Rodar("verificar " + Aspas(Arquivo("alterado.xml", alterado)));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("Falha na validação da assinatura do Manifesto: 124"), std::string::npos) << r.erros;

    std::string invalido = xml;
    invalido.replace(invalido.find("<placa>ABC1D23</placa>"), 22, "<placa>1</placa>");
    r = Rodar("validar " + Aspas(Arquivo("invalido.xml", invalido)) + " --schemas " + Aspas(schemas));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("Falha na validação do Modal do Manifesto: 123"), std::string::npos) << r.erros;
}

// A xmlsec (e a xslt), a libp11, a libcurl e a libssl carregam só quando um verbo as usa: quem lê e
// confere um documento não paga a partida delas. O rastro do carregador lista cada biblioteca.
TEST_F(Mdfe, BibliotecasSobDemandaForaDaPartida) {
    const fs::path amostra = fs::path(MDFE_AMOSTRAS_CLI) / "MDFe-cnpj-alfanumerico.xml";
    for (const std::string& verbo : {std::string("--version"), "validar " + amostra.string()}) {
        const TResultado r = Rodar(verbo, "LD_DEBUG=files");
        ASSERT_NE(r.erros.find("libcrypto.so"), std::string::npos) << verbo << ": sem o rastro do carregador";
        for (const char* biblioteca : {"libxmlsec1", "libxslt", "libp11", "libcurl", "libssl"})
            EXPECT_EQ(r.erros.find(biblioteca), std::string::npos) << verbo << " carregou " << biblioteca;
    }
}

TEST_F(Mdfe, SenhaErradaFalhaSemMostrarASenha) {
    const fs::path ini = Arquivo("manifesto.ini", IniCompleto());
    const fs::path gerado = pasta / "gerado.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(ini) + " -o " + Aspas(gerado)).codigo, 0);
    ::setenv("MDFE_CERT_SENHA", "senha-secreta-errada", 1);
    const auto r = Rodar("assinar " + Aspas(gerado) + " --pfx " + (fs::path(MDFE_CERTS_DIR) / "empresa.pfx").string());
    EXPECT_EQ(r.codigo, 2);
    EXPECT_FALSE(r.erros.empty());
    EXPECT_EQ((r.saida + r.erros).find("senha-secreta-errada"), std::string::npos) << r.erros;
}

// Um lote num processo: cada arquivo sob o seu nome, a saída de cada um na pasta de -o, o
// resumo e o pior código; um arquivo ruim não para os outros.
TEST_F(Mdfe, VariosArquivosNumaChamada) {
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    const fs::path a = Arquivo("a.ini", IniCompleto());
    const fs::path b = Arquivo("b.ini", std::regex_replace(IniCompleto(), std::regex("\nnMDF=123"), "\nnMDF=124"));
    fs::create_directories(pasta / "gerados");
    auto r = Rodar("gerar " + Aspas(a) + " " + Aspas(b) + " -o " + Aspas(pasta / "gerados"));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(teste::LerArquivo(pasta / "gerados" / "b.xml").find("<nMDF>124</nMDF>"), std::string::npos);
    EXPECT_NE(r.saida.find("== " + a.string() + "\n"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("2 arquivos: 2 sem falha, 0 com falha ou alerta"), std::string::npos) << r.saida;

    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    fs::create_directories(pasta / "assinados");
    r = Rodar("assinar " + Aspas(pasta / "gerados" / "a.xml") + " " + Aspas(pasta / "gerados" / "b.xml") + " --pfx " +
              Aspas(fs::path(MDFE_CERTS_DIR) / "empresa.pfx") + " -o " + Aspas(pasta / "assinados"));
    ASSERT_EQ(r.codigo, 0) << r.erros;
    std::string ruim = teste::LerArquivo(pasta / "assinados" / "a.xml");
    ruim.replace(ruim.find("<placa>ABC1D23</placa>"), 22, "<placa>1</placa>");
    const fs::path invalido = Arquivo("invalido.xml", ruim);
    r = Rodar("validar " + Aspas(pasta / "assinados" / "a.xml") + " " + Aspas(invalido) + " " +
              Aspas(pasta / "falta.xml") + " " + Aspas(pasta / "assinados" / "b.xml") + " --schemas " + Aspas(schemas));
    EXPECT_EQ(r.codigo, 2) << r.erros;  // o pior: o arquivo que falta
    EXPECT_NE(r.saida.find("4 arquivos: 2 sem falha, 2 com falha ou alerta"), std::string::npos) << r.saida;
    EXPECT_NE(r.erros.find("Placa veículo (placa): o valor '1' não está no formato esperado."), std::string::npos)
        << r.erros;
    const auto depoisDoInvalido = r.saida.find("== " + (pasta / "assinados" / "b.xml").string());
    ASSERT_NE(depoisDoInvalido, std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("Válido", depoisDoInvalido), std::string::npos) << r.saida;

    // Com vários arquivos, -o só pode ser uma pasta.
    EXPECT_EQ(Rodar("gerar " + Aspas(a) + " " + Aspas(b) + " -o " + Aspas(pasta / "um.xml")).codigo, 64);
    fs::create_directories(pasta / "outra");
    fs::copy_file(a, pasta / "outra" / "a.ini");  // mesmo nome: uma saída apagaria a outra
    EXPECT_EQ(
        Rodar("gerar " + Aspas(a) + " " + Aspas(pasta / "outra" / "a.ini") + " -o " + Aspas(pasta / "gerados")).codigo,
        64);
}

TEST_F(Mdfe, GerarComAlertasEscreveOArquivoESai3) {
    std::string ini = IniCompleto();
    ini = std::regex_replace(ini, std::regex("xNome=Transportes Lumo Ltda\n"), "");
    const fs::path saida = pasta / "com-alertas.xml";
    const auto r = Rodar("gerar " + Aspas(Arquivo("alertas.ini", ini)) + " -o " + Aspas(saida));
    EXPECT_EQ(r.codigo, 3);
    EXPECT_NE(r.erros.find("xNome"), std::string::npos) << r.erros;
    EXPECT_NE(teste::LerArquivo(saida).find("<infMDFe"), std::string::npos);

    // Um valor que não se converte não vira outro em silêncio.
    ini = std::regex_replace(IniCompleto(), std::regex("\ndhEmi=[^\n]*"), "\ndhEmi=31/02/2025");
    const auto data = Rodar("gerar " + Aspas(Arquivo("data.ini", ini)) + " -o " + Aspas(saida));
    EXPECT_EQ(data.codigo, 3);
    EXPECT_NE(data.erros.find("[ide] dhEmi: valor inválido \"31/02/2025\""), std::string::npos) << data.erros;
}

// Deslocamento do fuso de dhEmi no texto ("-03:00"); vazio no leiaute sem fuso.
std::string FusoDaEmissao(const std::string& xml) {
    std::smatch m;
    return std::regex_search(xml, m, std::regex("<dhEmi>[^<]*([+-][0-9]{2}:[0-9]{2})</dhEmi>")) ? m[1].str() : "";
}

// Sem configuração de fuso: numa máquina em UTC vale o fuso da UF do emitente; fora de UTC,
// o da máquina.
TEST_F(Mdfe, FusoPadraoDaEmissao) {
    const fs::path ini = Arquivo("m.ini", IniCompleto());
    const struct {
        const char* tz;
        const char* fuso;
    } casos[] = {{"UTC", "-03:00"}, {"XYZ+4", "-04:00"}};
    for (const auto& c : casos) {
        const fs::path xml = pasta / "m.xml";
        const auto r = Rodar("gerar " + Aspas(ini) + " -o " + Aspas(xml), std::string("TZ=") + c.tz);
        ASSERT_EQ(r.codigo, 0) << r.erros;
        EXPECT_EQ(FusoDaEmissao(teste::LerArquivo(xml)), c.fuso) << c.tz;
    }
}

// Falhas comuns de quem começa: a mensagem diz a causa em português e o que fazer, e o
// "serviço inativo" só aparece quando o serviço não respondeu.
TEST_F(Mdfe, MensagensDizemOQueFazer) {
    const fs::path ini = Arquivo("m.ini", IniCompleto());
    const fs::path xml = pasta / "m.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(ini) + " -o " + Aspas(xml)).codigo, 0);
    const std::string pfx = Certificado("empresa.pfx");
    const fs::path semServidor = Config([&](TConfiguracoesMDFe& c) {
        c.Certificados().SetArquivoPFX(pfx);
        c.Arquivos().SetIniServicos(
            Arquivo("s.ini", "[MDFe_PR_H]\nMDFeStatusServico_3.00=https://servidor.invalid/ws\n").string());
    });
    const fs::path portaFechada = Config([&](TConfiguracoesMDFe& c) {
        c.Certificados().SetArquivoPFX(pfx);
        c.Arquivos().SetIniServicos(
            Arquivo("f.ini", "[MDFe_PR_H]\nMDFeStatusServico_3.00=https://127.0.0.1:9/ws\n").string());
    });
    const struct {
        std::string argumentos, ambiente, oQueFazer;
        bool inativo;
    } casos[] = {
        {"assinar " + Aspas(xml) + " --pfx " + pfx, "env -u MDFE_CERT_SENHA",
         "O que fazer: a variável de ambiente MDFE_CERT_SENHA não está definida", false},
        {"assinar " + Aspas(xml) + " --pfx " + pfx, "MDFE_CERT_SENHA=errada", "O que fazer: a senha não abre", false},
        {"status --config " + Aspas(semServidor), "MDFE_CERT_SENHA=senha123",
         "O que fazer: o nome do servidor do serviço não foi achado", false},
        {"status --config " + Aspas(portaFechada), "MDFE_CERT_SENHA=senha123",
         "O que fazer: o serviço não aceitou a conexão", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos);
        const auto r = Rodar(c.argumentos, c.ambiente);
        EXPECT_EQ(r.codigo, 2);
        EXPECT_NE(r.erros.find(c.oQueFazer), std::string::npos) << r.erros;
        EXPECT_EQ(r.erros.find("Inativo ou Inoperante") != std::string::npos, c.inativo) << r.erros;
    }
}

TEST_F(Mdfe, UsoEAjuda) {
    EXPECT_EQ(Rodar("").codigo, 64);
    EXPECT_EQ(Rodar("voar").codigo, 64);
    EXPECT_EQ(Rodar("assinar x.xml").codigo, 64);  // falta --pfx
    EXPECT_EQ(Rodar("ler x.xml --sem-isso").codigo, 64);
    auto r = Rodar("--help");
    EXPECT_EQ(r.codigo, 0);
    EXPECT_NE(r.saida.find("mdfe regras ARQUIVO.xml"), std::string::npos);
    r = Rodar("validar --help");
    EXPECT_EQ(r.codigo, 0);
    EXPECT_NE(r.saida.find("Uso: mdfe validar ARQUIVO.xml... [--schemas PASTA]"), std::string::npos);
    r = Rodar("--version");
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida.rfind("mdfe (Lumo MDF-e) ", 0), 0u) << r.saida;
    r = Rodar("ler " + Aspas(pasta / "nao-existe.xml"));
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.erros.find("nao-existe.xml"), std::string::npos);
}

// Número do texto na forma curta: sem zeros à esquerda nem à direita da vírgula.
std::string NumeroCurto(const std::string& inteiro, const std::string& fracao) {
    const auto i = inteiro.find_first_not_of('0');
    const auto f = fracao.find_last_not_of('0');
    return (i == std::string::npos ? "0" : inteiro.substr(i)) +
           (f == std::string::npos ? "" : "." + fracao.substr(0, f + 1));
}

// O que o gerador reescreve por regra sem mudar o conteúdo: números em outra forma
// ("1000.0000", "00000000"), elementos opcionais zerados e grupos vazios, que ele omite.
// Quando a chave do original não é a dos seus campos, o gerador calcula outra: então Id,
// cMDF e cDV ficam de fora.
std::string Normalizar(const std::string& xml, bool semChave) {
    static const std::regex numero(R"(<([A-Za-z0-9]+)>([0-9]+)(?:\.([0-9]+))?</\1>)");
    std::string saida;
    auto resto = xml.cbegin();
    for (std::sregex_iterator it(xml.begin(), xml.end(), numero), fim; it != fim; ++it) {
        const auto& m = *it;
        saida.append(resto, m[0].first);
        const std::string valor = NumeroCurto(m[2].str(), m[3].str());
        if (valor != "0") saida += "<" + m[1].str() + ">" + valor + "</" + m[1].str() + ">";
        resto = m[0].second;
    }
    saida.append(resto, xml.cend());
    for (std::string antes; antes != saida;) {
        antes = saida;
        saida = std::regex_replace(saida, std::regex(R"(<([A-Za-z]+)></\1>)"), "");
    }
    if (semChave) {
        saida = std::regex_replace(saida, std::regex(R"( Id="[^"]*")"), "");
        saida = std::regex_replace(saida, std::regex(R"(<(cMDF|cDV)>[0-9]*</\1>)"), "");
    }
    return saida;
}

// Amostras cujo original foge do leiaute que o gerador segue: só se exige que gerem.
const std::map<std::string, std::string> kForaDoLeiaute = {
    {"spedda_MDFe_v100_signed_nonamespace", "qCT antes de qCTe, fora do schema 1.00"},
    {"spedda_MDFe_v300_unsigned_41211022545265000108", "tpProp -1, fora da tabela de códigos"},
    {"brdanfe_mdfeProc_v300_signed_prod_32210717781119000141", "condutor e tpRod nos reboques, fora do schema"},
    {"spedda_mdfeProc_v300_signed_homolog_24201201243220000109",
     "CNPJ no infResp de seguro do emitente; o gerador só o escreve para o tomador"},
};

// Amostras recusadas na leitura, com o motivo dito na saída de erro.
const std::map<std::string, std::string> kRecusadas = {
    {"spedda_mdfeProc_v300_signed_homolog_41200879549135000160", "<procCancMDFe> dentro de <mdfeProc>"},
    {"spedda_mdfeProc_v300_signed_prod_43250509231544000139", "o protocolo é da chave 43250509231542000139"},
    {"spedda_mdfeProc_v300_signed_tpEmis2_43250509231544000139", "o protocolo é da chave 43250509231542000139"},
};

// Cada amostra real: "ler" e depois "gerar" com a configuração do próprio documento dá o
// mesmo infMDFe (forma canônica).
TEST_F(Mdfe, LerEGerarReproduzemAsAmostras) {
    const fs::path amostras = teste::Fixture("samples");
    EXIGIR_FIXTURE(amostras);
    int conferidas = 0;
    for (const auto& entrada : fs::directory_iterator(amostras)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.find("MDFe_v") == std::string::npos && nome.find("mdfeProc") == std::string::npos) continue;
        SCOPED_TRACE(nome);
        const std::string original = teste::LerArquivo(entrada.path());
        if (const auto recusada = std::find_if(kRecusadas.begin(), kRecusadas.end(),
                                               [&](const auto& par) { return nome.starts_with(par.first); });
            recusada != kRecusadas.end()) {
            const auto r = Rodar("ler " + Aspas(entrada.path()));
            EXPECT_EQ(r.codigo, 1);
            EXPECT_NE(r.erros.find("Documento recusado: "), std::string::npos) << r.erros;
            EXPECT_NE(r.erros.find(recusada->second), std::string::npos) << r.erros;
            continue;
        }
        TLumoMDFe leitor;
        ASSERT_TRUE(leitor.Manifestos().LoadFromString(original, false));
        const TMDFe& m = leitor.Manifestos().Items(0).MDFe();
        const std::string fuso = FusoDaEmissao(original);
        const fs::path config = Config([&](TConfiguracoesMDFe& c) {
            c.WebServices().Ambiente = m.Ide.tpAmb;
            c.Geral().FormaEmissao = m.Ide.tpEmis;
            c.Geral().VersaoDF = m.infMDFe.versao < 3 ? TVersaoMDFe::ve100 : TVersaoMDFe::ve300;
            c.Geral().RetirarAcentos = false;
            c.Geral().RetirarEspacos = false;
            c.WebServices().TimeZoneConf = {TTimeZoneModoDeteccao::tzManual, fuso};
        });

        auto r = Rodar("ler " + Aspas(entrada.path()));
        ASSERT_EQ(r.codigo, 0) << r.erros;
        const fs::path ini = Arquivo("amostra.ini", r.saida), gerado = pasta / "amostra.xml";
        r = Rodar("gerar " + Aspas(ini) + " -o " + Aspas(gerado) + " --config " + Aspas(config));
        ASSERT_NE(r.codigo, 2) << r.erros;
        const auto fora = std::find_if(kForaDoLeiaute.begin(), kForaDoLeiaute.end(),
                                       [&](const auto& par) { return nome.starts_with(par.first); });
        if (fora != kForaDoLeiaute.end()) continue;

        std::string regras;
        ValidarRegrasdeNegocios(m, leitor.Configuracoes(), m.Ide.dhEmi, regras);
        const bool chaveDeOutrosCampos =
            regras.find("227-") != std::string::npos || regras.find("897-") != std::string::npos;
        const std::string esperado = Normalizar(teste::ElementoCanonico(original, "infMDFe"), chaveDeOutrosCampos);
        ASSERT_FALSE(esperado.empty());
        EXPECT_EQ(Normalizar(teste::ElementoCanonico(teste::LerArquivo(gerado), "infMDFe"), chaveDeOutrosCampos),
                  esperado);
        ++conferidas;
    }
    EXPECT_GE(conferidas, 7);  // as amostras menos as recusadas e as fora do leiaute
}

// Os verbos que falam com a autoridade, contra o simulador no loopback.
TEST_F(Mdfe, VerbosQueFalamComAAutoridade) {
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    sim::TOpcoesSimulador opcoes;
    opcoes.hoje = teste::DiaDosExemplos();
    opcoes.lotesAtivos = true;  // o serviço de lote antigo
    opcoes.pastaSchemas = schemas.string();
    sim::TSimuladorSefaz simulador(opcoes);
    sim::TServidorTls servidor(Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
                               [&](const sim::TPedidoHttp& p) { return simulador.Atender(p); });
    const fs::path config = ConfigDoSimulador(servidor);
    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    const std::string comConfig = " --config " + Aspas(config);

    auto r = Rodar("status" + comConfig);
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("107 - Servico em Operacao"), std::string::npos);

    // Síncrono e depois em lote, cada um a partir do INI.
    const auto emitir = [&](int numero, const std::string& modo) {
        TMDFe modelo;
        teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
        modelo.Ide.nMDF = numero;
        const fs::path xml = pasta / ("manifesto-" + std::to_string(numero) + ".xml");
        EXPECT_EQ(
            Rodar("gerar " + Aspas(Arquivo("m.ini", GerarIniMDFe(modelo))) + " -o " + Aspas(xml) + comConfig).codigo,
            0);
        const auto envio = Rodar("enviar " + Aspas(xml) + " " + modo + comConfig);
        EXPECT_EQ(envio.codigo, 0) << envio.erros;
        EXPECT_NE(envio.saida.find("100 - Autorizado o uso do MDF-e"), std::string::npos) << envio.saida;
        EXPECT_NE(envio.saida.find("Arquivo: " + (pasta / "mdfe").string()), std::string::npos) << envio.saida;
        return xml;
    };
    const fs::path a = emitir(301, ""), b = emitir(302, "--lote 7");
    TLumoMDFe leitor;
    leitor.Manifestos().LoadFromFile(a.string(), false);
    const std::string chaveA = leitor.Manifestos().Items(0).NumID();
    EXPECT_TRUE(leitor.Manifestos().Items(0).Confirmado());  // o arquivo dado virou o processado

    r = Rodar("consultar " + chaveA + comConfig);
    EXPECT_NE(r.saida.find("100 - Autorizado o uso do MDF-e"), std::string::npos) << r.saida << r.erros;
    r = Rodar("nao-encerrados " + std::string(teste::kCNPJEmitente) + comConfig);
    EXPECT_NE(r.saida.find("111 - "), std::string::npos) << r.saida << r.erros;
    EXPECT_NE(r.saida.find(chaveA), std::string::npos);

    r = Rodar("encerrar " + Aspas(a) + " --uf PR --municipio 4106902" + comConfig);
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("135 - Evento registrado e vinculado ao MDF-e"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("-procEventoMDFe.xml"), std::string::npos);
    r = Rodar("cancelar " + Aspas(b) + " --justificativa " + Aspas("Carga nao embarcada no veiculo") + comConfig);
    EXPECT_NE(r.saida.find("135 - "), std::string::npos) << r.saida << r.erros;
    r = Rodar("nao-encerrados " + std::string(teste::kCNPJEmitente) + comConfig);
    EXPECT_NE(r.saida.find("112 - "), std::string::npos) << r.saida << r.erros;

    // Um nome relativo vira o processado como um absoluto, e encerrar depois funciona.
    TMDFe modelo;
    teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    modelo.Ide.nMDF = 303;
    ASSERT_EQ(Rodar("gerar " + Aspas(Arquivo("r.ini", GerarIniMDFe(modelo))) + " -o " + Aspas(pasta / "relativo.xml") +
                    comConfig)
                  .codigo,
              0);
    const std::string naPasta = "cd " + Aspas(pasta) + " &&";
    r = Rodar("enviar relativo.xml --sincrono" + comConfig, naPasta);
    EXPECT_EQ(r.codigo, 0) << r.erros;
    TLumoMDFe relido;
    relido.Manifestos().LoadFromFile((pasta / "relativo.xml").string(), false);
    EXPECT_TRUE(relido.Manifestos().Items(0).Confirmado());
    r = Rodar("encerrar relativo.xml --uf PR --municipio 4106902" + comConfig, naPasta);
    EXPECT_EQ(r.codigo, 0) << r.erros;

    r = Rodar("recibo 999999999999999" + comConfig);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.saida.find("106 - "), std::string::npos) << r.saida << r.erros;
    r = Rodar("encerrar " + Aspas(a) + " --uf XX --municipio 4106902" + comConfig);
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.erros.find("UF inválida: XX"), std::string::npos);
}

// Recusa da autoridade sai com 1 (erro de transporte ou de arquivo continua 2); lote que
// não terminou de processar mostra o recibo para "mdfe recibo".
TEST_F(Mdfe, RecusaSaiComUmELoteEmProcessamentoDaORecibo) {
    const fs::path schemas = teste::Schemas("v3.00");
    sim::TOpcoesSimulador opcoes;
    opcoes.hoje = teste::DiaDosExemplos();
    opcoes.lotesAtivos = true;  // o serviço de lote antigo
    opcoes.pastaSchemas = schemas.string();
    opcoes.emProcessamento = 100;
    sim::TSimuladorSefaz simulador(opcoes);
    sim::TServidorTls servidor(Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
                               [&](const sim::TPedidoHttp& p) { return simulador.Atender(p); });
    const fs::path config = ConfigDoSimulador(servidor, [](TConfiguracoesMDFe& c) {
        c.WebServices().SetTentativas(1);
        c.WebServices().SetIntervaloTentativas(1000);
    });
    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    const fs::path ini = Arquivo("m.ini", IniCompleto()), xml = pasta / "m.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(ini) + " -o " + Aspas(xml)).codigo, 0);
    const std::string comConfig = " --config " + Aspas(config);

    auto r = Rodar("enviar " + Aspas(xml) + " --lote 5" + comConfig);
    EXPECT_EQ(r.codigo, 1) << r.erros;
    const std::smatch recibo = [&] {
        std::smatch m;
        std::regex_search(r.saida, m, std::regex("Recibo: ([0-9]+) \\(acompanhe com \"mdfe recibo \\1\"\\)"));
        return m;
    }();
    ASSERT_FALSE(recibo.empty()) << r.saida;
    r = Rodar("recibo " + recibo[1].str() + comConfig);
    EXPECT_EQ(r.codigo, 1);  // ainda 105
    EXPECT_NE(r.saida.find("105 - "), std::string::npos) << r.saida;

    // Já autorizado pelo lote: o mesmo documento de novo é duplicidade (204).
    ASSERT_EQ(Rodar("gerar " + Aspas(ini) + " -o " + Aspas(xml)).codigo, 0);
    r = Rodar("enviar " + Aspas(xml) + " --sincrono" + comConfig);
    EXPECT_EQ(r.codigo, 1) << r.saida << r.erros;
    EXPECT_NE(r.erros.find("Duplicidade"), std::string::npos) << r.erros;
    r = Rodar("consultar 41250112345678000195580010000009991000000013" + comConfig);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.saida.find("217 - "), std::string::npos) << r.saida << r.erros;
}

// A autoridade desativou o serviço de lotes: a recusa diz para enviar síncrono.
TEST_F(Mdfe, LoteRecusadoPelaAutoridadeIndicaOEnvioSincrono) {
    sim::TSimuladorSefaz simulador{sim::TOpcoesSimulador{}};
    sim::TServidorTls servidor(Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
                               [&](const sim::TPedidoHttp& p) { return simulador.Atender(p); });
    const fs::path config = ConfigDoSimulador(servidor);
    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    const fs::path xml = pasta / "m.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(Arquivo("m.ini", IniCompleto())) + " -o " + Aspas(xml)).codigo, 0);
    const auto r = Rodar("enviar " + Aspas(xml) + " --lote 5 --config " + Aspas(config));
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_NE(r.erros.find("Serviço de recepção de lotes desativado"), std::string::npos) << r.saida << r.erros;
    EXPECT_NE(r.erros.find("O que fazer: a autoridade não recebe mais lotes; envie sem --lote."), std::string::npos)
        << r.erros;
}

// A autoridade paralisada: a situação diz 108 e o envio não passa; o manifesto sai em
// contingência, aparece nos pendentes com o prazo, e com o serviço de volta é transmitido
// com os mesmos bytes assinados.
TEST_F(Mdfe, ContingenciaComAAutoridadeParalisada) {
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    sim::TOpcoesSimulador opcoes;
    opcoes.pastaSchemas = schemas.string();
    opcoes.paralisadoAte = std::chrono::steady_clock::now() + std::chrono::hours(1);
    opcoes.hoje = teste::DiaDosExemplos();
    sim::TSimuladorSefaz simulador{opcoes};
    sim::TServidorTls servidor(Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
                               [&](const sim::TPedidoHttp& p) { return simulador.Atender(p); });
    const std::string comConfig = " --config " + Aspas(ConfigDoSimulador(servidor));
    ::setenv("MDFE_CERT_SENHA", "senha123", 1);

    auto r = Rodar("status" + comConfig);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.saida.find("108 - Servico Paralisado Momentaneamente"), std::string::npos) << r.saida << r.erros;

    // Emitido há 150 horas: menos de um dia para transmitir.
    const std::string emissao =
        TDataHora::Agora().SomarMilissegundos(-150LL * 3'600'000).Formatar("dd/mm/yyyy hh:nn:ss");
    const fs::path ini =
        Arquivo("c.ini", std::regex_replace(IniCompleto(), std::regex("\ndhEmi=[^\n]*"), "\ndhEmi=" + emissao));
    fs::create_directories(pasta / "contingencia");
    const fs::path xml = pasta / "contingencia" / "m.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(ini) + " --contingencia -o " + Aspas(xml) + comConfig).codigo, 0);
    ASSERT_EQ(
        Rodar("assinar " + Aspas(xml) + " --pfx " + Aspas(Certificado("empresa.pfx")) + " -o " + Aspas(xml) + comConfig)
            .codigo,
        0);
    const std::string assinado = teste::LerArquivo(xml);
    EXPECT_NE(assinado.find("<tpEmis>2</tpEmis>"), std::string::npos);
    // O QR Code de contingência leva a chave assinada com o certificado do emitente.
    EXPECT_TRUE(teste::SignDoQrCodeConfere(ConteudoDoElemento(assinado, "qrCodMDFe"), Certificado("empresa.crt")))
        << assinado;
    const auto inicio = assinado.find("<MDFe"), fim = assinado.find("</MDFe>") + 7;
    const std::string bytesAssinados = assinado.substr(inicio, fim - inicio);

    r = Rodar("pendentes " + Aspas(pasta / "contingencia") + comConfig);
    EXPECT_EQ(r.codigo, 0);
    EXPECT_NE(r.saida.find("ATENÇÃO: menos de 24 horas"), std::string::npos) << r.saida;
    EXPECT_EQ(Rodar("enviar " + Aspas(xml) + comConfig).codigo, 2);  // sem resposta da autoridade
    // O DAMDFE da contingência: o aviso no lugar do protocolo e o QR Code lido com o `sign`.
    ASSERT_EQ(Rodar("pdf " + Aspas(xml) + " -o " + Aspas(pasta) + comConfig).codigo, 0);
    const fs::path pdf = pasta / (TextoEntre(assinado, "Id=\"MDFe", "\"") + "-mdfe.pdf");
    if (teste::TemFerramentasPdf()) {
        EXPECT_NE(teste::TextoPdf(pdf.string()).find("EMISSÃO EM CONTINGÊNCIA"), std::string::npos);
        const auto codigos = teste::CodigosPdf(pdf.string());
        EXPECT_TRUE(std::any_of(codigos.begin(), codigos.end(), [&](const std::string& c) {
            return c.starts_with("QR-Code:") && teste::SignDoQrCodeConfere(c.substr(8), Certificado("empresa.crt"));
        })) << ::testing::PrintToString(codigos);
    }

    // Com a autoridade de volta, os dois pendentes num só processo.
    const fs::path outro = pasta / "contingencia" / "outro.xml";
    ASSERT_EQ(Rodar("gerar " +
                    Aspas(Arquivo("c2.ini", std::regex_replace(teste::LerArquivo(ini), std::regex("\nnMDF=[^\n]*"),
                                                               "\nnMDF=77"))) +
                    " --contingencia -o " + Aspas(outro) + comConfig)
                  .codigo,
              0);
    simulador.Opcoes().paralisadoAte = {};
    r = Rodar("enviar " + Aspas(xml) + " " + Aspas(outro) + comConfig);
    ASSERT_EQ(r.codigo, 0) << r.saida << r.erros;
    EXPECT_NE(r.saida.find("== " + xml.string() + "\n"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("== " + outro.string() + "\n"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("2 arquivos: 2 sem falha, 0 com falha ou alerta"), std::string::npos) << r.saida;
    const std::string processado = teste::LerArquivo(xml);
    EXPECT_NE(processado.find("<protMDFe"), std::string::npos);
    EXPECT_NE(processado.find(bytesAssinados), std::string::npos) << "o documento transmitido mudou";
    EXPECT_EQ(Rodar("encerrar " + Aspas(xml) + " --uf PR --municipio 4106902" + comConfig).codigo, 0);
    r = Rodar("pendentes " + Aspas(pasta / "contingencia") + comConfig);
    EXPECT_NE(r.saida.find("Nenhum manifesto em contingência aguardando transmissão."), std::string::npos) << r.saida;
}

TEST_F(Mdfe, PastaQueNaoPodeSerCriadaNaoEscondeAAutorizacao) {
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    sim::TOpcoesSimulador opcoes;
    opcoes.hoje = teste::DiaDosExemplos();
    opcoes.pastaSchemas = schemas.string();
    sim::TSimuladorSefaz simulador(opcoes);
    sim::TServidorTls servidor(Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
                               [&](const sim::TPedidoHttp& p) { return simulador.Atender(p); });
    const fs::path bloqueio = Arquivo("bloqueio", "um arquivo onde devia haver uma pasta");
    const fs::path config = ConfigDoSimulador(
        servidor, [&](TConfiguracoesMDFe& c) { c.Arquivos().PathMDFe = (bloqueio / "mdfe").string(); });
    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    TMDFe modelo;
    teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    const fs::path xml = pasta / "manifesto.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(Arquivo("m.ini", GerarIniMDFe(modelo))) + " -o " + Aspas(xml)).codigo, 0);

    const auto r = Rodar("enviar " + Aspas(xml) + " --sincrono --config " + Aspas(config));
    EXPECT_EQ(r.codigo, 2);
    TLumoMDFe leitor;
    leitor.Manifestos().LoadFromFile(xml.string(), false);
    const TManifesto& item = leitor.Manifestos().Items(0);
    const auto registro = simulador.Estado().Buscar(item.NumID());
    ASSERT_TRUE(registro);
    EXPECT_NE(r.saida.find("Autorizado: " + item.NumID() + " protocolo " + registro->nProt), std::string::npos)
        << r.saida;
    EXPECT_NE(r.erros.find("está autorizado (protocolo " + registro->nProt + "); o processado foi guardado em " +
                           xml.string()),
              std::string::npos)
        << r.erros;
    EXPECT_TRUE(item.Confirmado());  // o arquivo dado já é o processado
}

TEST_F(Mdfe, EmailComAContaDaConfiguracao) {
    teste::ServidorSmtp servidor(pasta / "recebidas", Certificado("servidor.crt"), Certificado("servidor.key"));
    ASSERT_TRUE(servidor.Pronto());
    const fs::path xml = pasta / "manifesto.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(Arquivo("m.ini", IniCompleto())) + " -o " + Aspas(xml)).codigo, 0);
    const fs::path config = Config([](TConfiguracoesMDFe&) {});
    std::ofstream(config, std::ios::app) << "\n[Email]\nServidor=localhost\nPorta=" << servidor.PortaStartTls()
                                         << "\nUsuario=lumo\nTLS=1\nDe=mdfe@lumo.com.br\nArquivoCA="
                                         << Certificado("ca.crt") << "\n";
    ::setenv("MDFE_SMTP_SENHA", "segredo", 1);
    const auto r = Rodar("email " + Aspas(xml) + " --para cliente@transportes.com.br --pdf --config " + Aspas(config));
    EXPECT_EQ(r.codigo, 0) << r.erros;
    const std::string recebido = teste::LerArquivo(pasta / "recebidas" / "1.eml");
    EXPECT_NE(recebido.find("Subject: MDF-e 123"), std::string::npos);
    EXPECT_NE(recebido.find("-mdfe.xml"), std::string::npos);
    EXPECT_NE(recebido.find("-mdfe.pdf"), std::string::npos);

    ::setenv("MDFE_SMTP_SENHA", "errada", 1);
    const auto recusado = Rodar("email " + Aspas(xml) + " --para cliente@transportes.com.br --config " + Aspas(config));
    EXPECT_EQ(recusado.codigo, 2);
    EXPECT_NE(recusado.erros.find("SMTP Error: Unable to Login."), std::string::npos) << recusado.erros;
    EXPECT_EQ(recusado.erros.find("errada"), std::string::npos);
}

TEST_F(Mdfe, PdfDoManifestoEDoEvento) {
    if (!teste::TemFerramentasPdf()) GTEST_SKIP() << "sem poppler-utils/zbar-tools";
    const fs::path amostra =
        teste::Fixture("samples/brdanfe_mdfeProc_v300_signed_prod_32210717781119000141580010000001211000000003.xml");
    const fs::path encerramento = teste::Fixture("samples/nfelib_eventoMDFe_110112_encerramento_unsigned.xml");
    EXIGIR_FIXTURE(amostra);
    EXIGIR_FIXTURE(encerramento);
    const std::string chave = "32210717781119000141580010000001211000000003";

    auto r = Rodar("pdf " + Aspas(amostra) + " -o " + Aspas(pasta), "env -u XDG_RUNTIME_DIR");
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros, "");  // nem o aviso do Qt sobre a pasta de execução
    const fs::path pdf = pasta / (chave + "-mdfe.pdf");
    EXPECT_EQ(r.saida, pdf.string() + "\n");
    EXPECT_NE(teste::TextoPdf(pdf.string()).find("3221 0717 7811 1900 0141 5800 1000 0001 2110 0000 0003"),
              std::string::npos);
    const auto codigos = teste::CodigosPdf(pdf.string());
    EXPECT_NE(std::find(codigos.begin(), codigos.end(), "CODE-128:" + chave), codigos.end());

    // Dois manifestos num processo, na folha deitada: cada PDF com o nome da sua chave.
    const fs::path outra =
        teste::Fixture("samples/spedda_mdfeProc_v300_signed_prod_24210240783110000191580010000004731520374563.xml");
    if (fs::exists(outra)) {
        fs::create_directories(pasta / "lote");
        r = Rodar("pdf " + Aspas(amostra) + " " + Aspas(outra) + " --paisagem -o " + Aspas(pasta / "lote"));
        ASSERT_EQ(r.codigo, 0) << r.erros;
        EXPECT_NE(r.saida.find("2 arquivos: 2 sem falha"), std::string::npos) << r.saida;
        for (const char* k :
             {"32210717781119000141580010000001211000000003", "24210240783110000191580010000004731520374563"})
            EXPECT_NE(teste::MetadadosPdf((pasta / "lote" / (std::string(k) + "-mdfe.pdf")).string()).find("842 x 595"),
                      std::string::npos)
                << k;
    }

    // O evento do arquivo, trocado para a chave da amostra, sai com os blocos do manifesto.
    std::string evento = teste::LerArquivo(encerramento);
    const std::string chaveEvento = ConteudoDoElemento(evento, "chMDFe");
    for (auto p = evento.find(chaveEvento); p != std::string::npos; p = evento.find(chaveEvento, p))
        evento.replace(p, chaveEvento.size(), chave);
    const fs::path xmlEvento = Arquivo("evento.xml", evento);
    for (const bool comManifesto : {false, true}) {
        SCOPED_TRACE(comManifesto);
        r = Rodar("pdf-evento " + Aspas(xmlEvento) + (comManifesto ? " --manifesto " + Aspas(amostra) : "") + " -o " +
                  Aspas(pasta));
        ASSERT_EQ(r.codigo, 0) << r.erros;
        const std::string texto = teste::TextoPdf(r.saida.substr(0, r.saida.size() - 1));
        EXPECT_NE(texto.find("ENCERRAMENTO"), std::string::npos);
        EXPECT_EQ(texto.find("VENTURIM AGROCRIATIVA") != std::string::npos, comManifesto);
    }
    EXPECT_EQ(Rodar("pdf-evento " + Aspas(amostra) + " -o " + Aspas(pasta)).codigo, 2);
}

}  // namespace
}  // namespace lumo
