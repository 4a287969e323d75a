// Os eventos pela linha de comando contra o simulador: o ciclo de um manifesto em viagem só
// com a chave e o protocolo, como um ERP os guarda, e as entradas recusadas antes de enviar.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <regex>

#include "ProcessoMdfe.h"
#include "ServidorTls.h"
#include "Simulador.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/Evento.h"
#include "document/MDFeIni.h"
#include "engine/LumoMDFe.h"
#include "engine/RelogioDeTeste.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/ValidacaoXsd.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class EventosCli : public Mdfe {
  protected:
    void SetUp() override {
        Mdfe::SetUp();
        schemas = teste::Schemas("v3.00");
        if (!fs::exists(schemas)) GTEST_SKIP() << "sem os schemas oficiais em " << schemas;
        sim::TOpcoesSimulador opcoes;
        opcoes.hoje = teste::DiaDosExemplos();
        opcoes.pastaSchemas = schemas.string();
        simulador = std::make_unique<sim::TSimuladorSefaz>(opcoes);
        servidor =
            std::make_unique<sim::TServidorTls>(Certificado("servidor.crt"), Certificado("servidor.key"),
                                                Certificado("ca.crt"), [this](const sim::TPedidoHttp& p) {
                                                    if (p.caminho.find("RecepcaoEvento") != std::string::npos) {
                                                        const std::lock_guard trava(FTravaEventos);
                                                        FEventos.emplace_back(ElementoBruto(p.corpo, "eventoMDFe"));
                                                    }
                                                    return simulador->Atender(p);
                                                });
        config = ConfigDoSimulador(*servidor);
        comConfig = " --config " + Aspas(config);
        ::setenv("MDFE_CERT_SENHA", "senha123", 1);
    }

    // Um manifesto autorizado; devolve a chave e o protocolo que a saída de "enviar" mostra.
    std::pair<std::string, std::string> Autorizado(int numero) {
        TMDFe modelo;
        teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
        modelo.Ide.nMDF = numero;
        const fs::path xml = pasta / ("m" + std::to_string(numero) + ".xml");
        EXPECT_EQ(
            Rodar("gerar " + Aspas(Arquivo("m.ini", GerarIniMDFe(modelo))) + " -o " + Aspas(xml) + comConfig).codigo,
            0);
        const auto envio = Rodar("enviar " + Aspas(xml) + " --sincrono" + comConfig);
        std::smatch achado;
        EXPECT_TRUE(std::regex_search(envio.saida, achado, std::regex("Autorizado: (\\d{44}) protocolo (\\d{15})")))
            << envio.saida << envio.erros;
        return {achado[1], achado[2]};
    }

    // O evento processado que a saída aponta, conferido no schema oficial.
    std::string Processado(const TResultado& r) {
        std::smatch achado;
        if (!std::regex_search(r.saida, achado, std::regex("Arquivo: (\\S+)"))) return "";
        const std::string texto = teste::LerArquivo(achado[1].str());
        EXPECT_EQ(teste::ErrosXsd(texto, schemas / "procEventoMDFe_v3.00.xsd"), "") << achado[1];
        return texto;
    }

    // O evento assinado do último pedido de registro que o simulador recebeu.
    std::string UltimoEvento() {
        const std::lock_guard trava(FTravaEventos);
        return FEventos.empty() ? std::string() : FEventos.back();
    }

    fs::path schemas, config;
    std::unique_ptr<sim::TSimuladorSefaz> simulador;
    std::unique_ptr<sim::TServidorTls> servidor;
    std::string comConfig;

  private:
    std::mutex FTravaEventos;
    std::vector<std::string> FEventos;
};

// Os milissegundos UTC de um "AAAA-MM-DDThh:mm:ss-03:00".
std::int64_t InstanteUtc(const std::string& dh) {
    const auto n = [&](std::size_t i, std::size_t t) { return std::stoi(dh.substr(i, t)); };
    const int deslocamento = (n(20, 2) * 60 + n(23, 2)) * (dh[19] == '-' ? -1 : 1);
    return TDataHora::Criar(n(0, 4), n(5, 2), n(8, 2), n(11, 2), n(14, 2), n(17, 2)).Milissegundos() -
           std::int64_t{deslocamento} * 60'000;
}

// Um pagamento a prazo, em banco, nas seções do manifesto em INI.
const std::string kPagamentos =
    "[infPag001]\nxNome=INDUSTRIA CLIENTE SA\nCNPJCPF=11222333000181\nvContrato=900\nindPag=1\n"
    "codBanco=001\ncodAgencia=1234\n[Comp001001]\ntpComp=04\nvComp=900\n"
    "[infPrazo001001]\nnParcela=1\ndVenc=15/02/2025\nvParcela=900\n";

TEST_F(EventosCli, CicloDaViagemComChaveEProtocolo) {
    const auto [chave, protocolo] = Autorizado(501);
    const std::string alvo = chave + " --protocolo " + protocolo;
    const struct {
        const char* nome;
        std::string argumentos;
        std::vector<std::string> noEvento;
    } passos[] = {
        {"condutor",
         "incluir-condutor " + alvo + " --nome 'MARIA SOUZA' --cpf 529.982.247-25",
         {"<tpEvento>110114</tpEvento><nSeqEvento>1</nSeqEvento>", "<xNome>MARIA SOUZA</xNome><CPF>52998224725</CPF>"}},
        {"outro condutor",
         "incluir-condutor " + alvo + " --nome 'PEDRO LIMA' --cpf 11144477735",
         {"<tpEvento>110114</tpEvento><nSeqEvento>2</nSeqEvento>"}},
        {"duas NF-e",
         "incluir-dfe " + alvo + " --carregamento 4106902 --descarregamento 3550308 --nfe " +
             teste::ChaveDeTeste(55, 81) + "," + teste::ChaveDeTeste(55, 82),
         {"<cMunCarrega>4106902</cMunCarrega><xMunCarrega>Curitiba</xMunCarrega>",
          "<xMunDescarga>Sao Paulo</xMunDescarga><chNFe>" + teste::ChaveDeTeste(55, 82) + "</chNFe>"}},
        {"pagamento declarado",
         "pagamento " + alvo + " --viagens 2 --viagem 1 --pagamentos " + Aspas(Arquivo("pag.ini", kPagamentos)),
         {"<tpEvento>110116</tpEvento>", "<qtdViagens>00002</qtdViagens><nroViagem>00001</nroViagem>",
          "<infPrazo><nParcela>001</nParcela><dVenc>2025-02-15</dVenc><vParcela>900.00</vParcela></infPrazo>"}},
        {"pagamento alterado",
         "alterar-pagamento " + alvo + " --pagamentos " + Aspas(Arquivo("pag.ini", kPagamentos)),
         {"<tpEvento>110118</tpEvento>", "<infBanc><codBanco>001</codBanco><codAgencia>1234</codAgencia></infBanc>"}},
        {"servico confirmado", "confirmar-servico " + alvo, {"<tpEvento>110117</tpEvento>"}},
        {"encerramento", "encerrar " + alvo + " --uf SP --municipio 3550308", {"<tpEvento>110112</tpEvento>"}},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.nome);
        const auto r = Rodar(passo.argumentos + comConfig);
        EXPECT_EQ(r.codigo, 0) << r.saida << r.erros;
        EXPECT_NE(r.saida.find("135 - "), std::string::npos) << r.saida;
        const std::string evento = Processado(r);
        for (const auto& trecho : passo.noEvento)
            EXPECT_NE(evento.find(trecho), std::string::npos) << trecho << "\n" << evento;
    }
    // Encerrado, a autoridade não aceita mais condutor: sai com 1 e o motivo dela.
    const auto recusa = Rodar("incluir-condutor " + alvo + " --nome 'ANA' --cpf 52998224725" + comConfig);
    EXPECT_EQ(recusa.codigo, 1) << recusa.saida;
    EXPECT_NE(recusa.erros.find("MDF-e ja esta encerrado"), std::string::npos) << recusa.erros;
    const auto cancelado = Rodar("cancelar " + alvo + " --justificativa 'Carga nao embarcada no veiculo'" + comConfig);
    EXPECT_EQ(cancelado.codigo, 1);

    // Cancelado pela chave, outro manifesto também não recebe mais eventos.
    const auto [outra, protocoloDaOutra] = Autorizado(503);
    const std::string outroAlvo = outra + " --protocolo " + protocoloDaOutra;
    EXPECT_EQ(Rodar("cancelar " + outroAlvo + " --justificativa 'Carga nao embarcada no veiculo'" + comConfig).codigo,
              0);
    const auto depois = Rodar("confirmar-servico " + outroAlvo + comConfig);
    EXPECT_EQ(depois.codigo, 1);
    EXPECT_NE(depois.erros.find("MDF-e ja esta cancelado"), std::string::npos) << depois.erros;
}

// O encerramento da linha de comando é o que o motor monta para o editor e o console: para o
// mesmo manifesto, com o relógio na mesma hora, os mesmos bytes assinados.
TEST_F(EventosCli, EncerramentoIgualAoDoMotorNaMesmaHora) {
    const auto [chave, protocolo] = Autorizado(505);
    const auto r =
        Rodar("encerrar " + chave + " --protocolo " + protocolo + " --uf SP --municipio 3550308" + comConfig);
    ASSERT_EQ(r.codigo, 0) << r.saida << r.erros;
    const std::string daLinha = UltimoEvento();
    ASSERT_FALSE(daLinha.empty());

    TLumoMDFe motor;
    motor.Configuracoes().LerIni(TIniTexto(teste::LerArquivo(config)));
    motor.Configuracoes().Certificados().SetSenha("senha123");
    teste::TRelogioDeTeste relogio;  // levado à hora do evento da linha de comando
    relogio.Esperar(std::chrono::milliseconds(InstanteUtc(TextoEntre(daLinha, "<dhEvento>", "</dhEvento>")) -
                                              relogio.AgoraUtc().Milissegundos()));
    motor.SetRelogio(relogio);
    motor.NovoEncerramento(chave, protocolo, 35, 3550308).CNPJCPF = teste::kCNPJEmitente;
    EXPECT_THROW(motor.EnviarEvento(1), std::exception);  // já encerrado: o que importa é o enviado
    EXPECT_EQ(UltimoEvento(), daLinha);
}

// O pagamento da operação pelo formulário INI, como um ERP o escreve.
TEST_F(EventosCli, PagamentoDaOperacaoPeloFormularioIni) {
    const auto [chave, protocolo] = Autorizado(502);
    const std::string ini = "[EVENTO001]\nchMDFe=" + chave + "\nnProt=" + protocolo +
                            "\ntpEvento=110116\nqtdViagens=1\nnroViagem=1\nnSeqEvento=9\n"
                            "[infPag001001]\nxNome=INDUSTRIA CLIENTE SA\nCNPJCPF=11222333000181\nvContrato=900\n"
                            "indPag=0\nPIX=fiscal@cliente.com.br\n[Comp001001001]\ntpComp=04\nvComp=900\n";
    const auto r = Rodar("evento " + Aspas(Arquivo("pagamento.ini", ini)) + comConfig);
    EXPECT_EQ(r.codigo, 0) << r.saida << r.erros;
    const std::string evento = Processado(r);
    for (const char* trecho : {"<tpEvento>110116</tpEvento><nSeqEvento>1</nSeqEvento>",
                               "<infViagens><qtdViagens>00001</qtdViagens><nroViagem>00001</nroViagem></infViagens>",
                               "<PIX>fiscal@cliente.com.br</PIX>"})
        EXPECT_NE(evento.find(trecho), std::string::npos) << trecho << "\n" << evento;
}

// Entradas que não podem estar certas param antes de qualquer pedido à autoridade.
TEST_F(EventosCli, EntradasRecusadasAntesDeEnviar) {
    const std::string chave = teste::ChaveDeTeste(58, 9);
    const std::string protocolo = " --protocolo 941250000000001";
    const struct {
        std::string argumentos, mensagem;
    } casos[] = {
        {"incluir-condutor " + chave + protocolo + " --nome ANA --cpf 12345678900", "CPF do condutor inválido"},
        {"incluir-condutor " + chave + " --nome ANA --cpf 52998224725", "informe --protocolo com os 15 dígitos"},
        {"incluir-condutor " + chave.substr(0, 43) + "0" + protocolo + " --nome ANA --cpf 52998224725",
         "não é um arquivo nem uma chave de MDF-e válida (DV inválido)"},
        {"incluir-condutor " + teste::ChaveDeTeste(57, 9) + protocolo + " --nome ANA --cpf 52998224725",
         "(Modelo diferente de 58)"},
        {"incluir-dfe " + chave + protocolo + " --carregamento 4106902 --descarregamento 1234567 --nfe " +
             teste::ChaveDeTeste(55, 1),
         "Município de descarregamento: \"1234567\" não é um código de município do IBGE (7 números)."},
        {"incluir-dfe " + chave + protocolo + " --carregamento 4106902 --descarregamento 3550308 --nfe " +
             teste::ChaveDeTeste(57, 1),
         "Chave de NF-e inválida (Modelo diferente de 55)"},
        {"nao-encerrados 123", "CNPJ ou CPF do emitente inválido"},
        {"cancelar " + chave + protocolo + " --justificativa 'não quero'",
         "A justificativa do cancelamento deve ter de 15 a 255 caracteres; a digitada tem 9."},
        {"pagamento " + chave + protocolo + " --pagamentos " +
             Aspas(Arquivo("ruim.ini", "[infPag001]\nvContrato=muito\n[Comp001001]\nvComp=1\n")),
         "Valores que não valem em"},
        {"pagamento " + chave + protocolo + " --viagens 0 --pagamentos " + Aspas(Arquivo("p.ini", kPagamentos)),
         "--viagens espera um número de 1 a 99999"},
        {"alterar-pagamento " + chave + protocolo + " --pagamentos " + Aspas(Arquivo("sem.ini", "[ide]\nnMDF=1\n")),
         "não traz pagamento"},
        {"evento " + Aspas(Arquivo("vazio.ini", "[OUTRA]\nx=1\n")), "O arquivo deve trazer um evento"},
        {"evento " + Aspas(Arquivo("tipo.ini", "[EVENTO001]\nchMDFe=" + chave +
                                                   "\nnProt=941250000000001\n"
                                                   "tpEvento=999999\n")),
         "tpEvento"},
        {"evento " + Aspas(Arquivo("cpf.ini", "[EVENTO001]\nchMDFe=" + chave +
                                                  "\nnProt=941250000000001\n"
                                                  "tpEvento=110114\nxNome=ANA\nCPFCondutor=123\n")),
         "CPF"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.argumentos);
        const auto r = Rodar(caso.argumentos + comConfig);
        EXPECT_EQ(r.codigo, 2) << r.saida;
        EXPECT_NE(r.erros.find(caso.mensagem), std::string::npos) << r.erros;
    }
    EXPECT_EQ(simulador->Estado().Buscar(chave), std::nullopt);
}

// Quem emite com CPF (o produtor rural) consulta os seus não encerrados pelo CPF.
TEST_F(EventosCli, NaoEncerradosPeloCpf) {
    const auto r = Rodar("nao-encerrados 529.982.247-25" + comConfig);
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("112 - "), std::string::npos) << r.saida;
}

}  // namespace
}  // namespace lumo
