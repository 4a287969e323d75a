// Respostas adulteradas de uma falsa autoridade (o simulador com a resposta trocada no
// caminho): um protocolo de outra chave ou sem forma de protocolo nunca vira "Autorizado" nem
// entra no arquivo processado, um recibo com forma de caminho não grava fora da pasta, e uma
// resposta enchida é recusada.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "ProcessoMdfe.h"
#include "Simulador.h"
#include "document/MDFeIni.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

// O primeiro trecho que casa com `de` passa a ser o primeiro grupo dele seguido de `para`.
std::string Trocar(const std::string& texto, const std::regex& de, const std::string& para) {
    std::smatch achado;
    if (!std::regex_search(texto, achado, de)) return texto;
    return achado.prefix().str() + (achado.size() > 1 ? achado[1].str() : std::string()) + para + achado.suffix().str();
}

struct TCaso {
    const char* nome;
    const char* servico;  // o caminho cuja resposta é adulterada
    std::function<std::string(const std::string&)> adulterar;
    const char* verbo;     // o que a ferramenta faz com o manifesto
    const char* esperado;  // na saída de erro
};

const std::regex kChaveDoProtocolo(R"((<protMDFe[\s\S]*?<chMDFe>)[0-9]{44})");
const std::regex kNumeroDoProtocolo(R"((<protMDFe[\s\S]*?<nProt>)[0-9]{15})");

const TCaso kCasos[] = {
    {"protocolo de outra chave no envio", "MDFeRecepcaoSinc",
     [](const std::string& r) { return Trocar(r, kChaveDoProtocolo, "41250199999999000191580010000000011000000010"); },
     "enviar --sincrono", "Autorização não aceita"},
    {"número de protocolo sem forma", "MDFeRecepcaoSinc",
     [](const std::string& r) { return Trocar(r, kNumeroDoProtocolo, "NAO-E-UM-PROTOCOLO"); }, "enviar --sincrono",
     "não tem a forma de um protocolo"},
    {"resumo de outro documento", "MDFeRecepcaoSinc",
     [](const std::string& r) { return Trocar(r, std::regex("(<digVal>)[^<]*"), "ZGlnZXN0IGRlIG91dHJvIGRvYw=="); },
     "enviar --sincrono", "não confere"},
    {"situação com o protocolo de outra chave", "MDFeConsultaProtocolo",
     [](const std::string& r) { return Trocar(r, kChaveDoProtocolo, "41250199999999000191580010000000011000000010"); },
     "consultar", "Autorização não aceita"},
    {"resposta enchida", "MDFeRecepcaoSinc", [](const std::string& r) { return r + std::string(40u << 20, ' '); },
     "enviar --sincrono", "maior que 32 MB"},
};

TEST_F(Mdfe, RespostasDeUmaFalsaAutoridade) {
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    int numero = 500;
    for (const TCaso& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        sim::TOpcoesSimulador opcoes;
        opcoes.hoje = teste::DiaDosExemplos();
        opcoes.pastaSchemas = schemas.string();
        sim::TSimuladorSefaz simulador(opcoes);
        sim::TServidorTls servidor(Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
                                   [&](const sim::TPedidoHttp& p) {
                                       auto resposta = simulador.Atender(p);
                                       if (p.caminho.find(caso.servico) != std::string::npos)
                                           resposta.corpo = caso.adulterar(resposta.corpo);
                                       return resposta;
                                   });
        const std::string comConfig = " --config " + Aspas(ConfigDoSimulador(servidor));
        TMDFe modelo;
        teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
        modelo.Ide.nMDF = ++numero;
        const fs::path xml = pasta / ("m" + std::to_string(numero) + ".xml");
        ASSERT_EQ(
            Rodar("gerar " + Aspas(Arquivo("m.ini", GerarIniMDFe(modelo))) + " -o " + Aspas(xml) + comConfig).codigo,
            0);
        fs::remove_all(pasta / "mdfe");
        if (std::string(caso.verbo) == "consultar") {
            // O manifesto autorizado de verdade; a consulta da situação é que vem adulterada.
            ASSERT_EQ(Rodar("enviar " + Aspas(xml) + " --sincrono" + comConfig).codigo, 0);
        }
        const auto r = Rodar(std::string(caso.verbo).substr(0, std::string(caso.verbo).find(' ')) + " " + Aspas(xml) +
                             (std::string(caso.verbo).find(' ') == std::string::npos
                                  ? ""
                                  : std::string(caso.verbo).substr(std::string(caso.verbo).find(' '))) +
                             comConfig);
        EXPECT_NE(r.codigo, 0);
        EXPECT_EQ(r.saida.find("Autorizado"), std::string::npos) << r.saida;
        EXPECT_NE(r.erros.find(caso.esperado), std::string::npos) << r.erros;
        if (std::string(caso.verbo) != "consultar") {
            // Nada de processado com a resposta forjada: nem no arquivo dado, nem na pasta.
            EXPECT_EQ(teste::LerArquivo(xml).find("<protMDFe"), std::string::npos);
            EXPECT_FALSE(fs::exists(pasta / "mdfe")) << "processado gravado";
        }
    }
}

// O número de recibo vira parte do nome dos arquivos de troca: um recibo com forma de caminho
// fica dentro da pasta, reduzido a nome de arquivo.
TEST_F(Mdfe, ReciboComFormaDeCaminhoNaoGravaForaDaPasta) {
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    sim::TOpcoesSimulador opcoes;
    opcoes.hoje = teste::DiaDosExemplos();
    opcoes.lotesAtivos = true;
    opcoes.pastaSchemas = schemas.string();
    sim::TSimuladorSefaz simulador(opcoes);
    const std::string caminho = "../../fora-da-pasta/recibo";
    sim::TServidorTls servidor(
        Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
        [&](const sim::TPedidoHttp& p) {
            auto resposta = simulador.Atender(p);
            if (p.caminho.find("MDFeRecepcao") != std::string::npos && p.caminho.find("Sinc") == std::string::npos)
                resposta.corpo =
                    Trocar(resposta.corpo, std::regex("<nRec>[0-9]+</nRec>"), "<nRec>" + caminho + "</nRec>");
            return resposta;
        });
    const fs::path config = ConfigDoSimulador(servidor, [](TConfiguracoesMDFe& c) {
        c.Geral().Salvar = true;  // pedidos e respostas gravados com o recibo no nome
        c.WebServices().SetTentativas(1);
    });
    ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    fs::create_directories(pasta / "a" / "b");
    const fs::path xml = pasta / "a" / "b" / "m.xml";
    TMDFe modelo;
    teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    ASSERT_EQ(Rodar("gerar " + Aspas(Arquivo("m.ini", GerarIniMDFe(modelo))) + " -o " + Aspas(xml)).codigo, 0);
    Rodar("enviar " + Aspas(xml) + " --lote 9 --config " + Aspas(config), "cd " + Aspas(pasta / "a" / "b") + " &&");
    for (const fs::path& fora :
         {pasta / "fora-da-pasta", pasta / "a" / "fora-da-pasta", pasta / "salvar" / ".." / ".."})
        EXPECT_FALSE(fs::exists(fora / "recibo-pro-rec.xml")) << fora;
    bool dentro = false;
    for (const auto& e : fs::directory_iterator(pasta / "salvar"))
        dentro = dentro || e.path().filename().string().find("fora-da-pasta_recibo") != std::string::npos;
    EXPECT_TRUE(dentro) << "os arquivos da troca com o recibo ficam na pasta de gravação";
}

}  // namespace
}  // namespace lumo
