// O mapeamento do manifesto do banco e os fluxos de emitir, encerrar e cancelar, sobre um
// SQLite numa pasta temporária, com caixas roteirizadas, contra o simulador da autoridade
// com os schemas oficiais e os certificados de teste.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/logica/Fluxos.h"
#include "core/Excecoes.h"
#include "DialogosRoteiro.h"
#include "document/ChaveAcesso.h"
#include "engine/Manifestos.h"
#include "engine/RetRecepcao.h"
#include "PastaDoTeste.h"
#include "report/DAMDFeRL.h"
#include "ServidorTls.h"
#include "Simulador.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/Pdf.h"
#include "support/ValidacaoXsd.h"

namespace lumo::app {
namespace {

namespace fs = std::filesystem;
namespace ts = lumo::teste;
using banco::TDataset;

fs::path Certificado(const std::string& nome) { return fs::path(MDFE_CERTS_DIR) / nome; }

// Chave de um documento emitido agora (a autoridade recusa as de mais de seis meses).
std::string ChaveAtual(int modelo, int numero) {
    return MontarChaveAcesso(41, TDataHora::Agora(), ts::kCNPJEmitente, modelo, 1, numero, 1, 10203040);
}

class Fluxos : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Certificado("empresa.pfx"))) GTEST_SKIP() << "certificados de teste não gerados";
        std::ofstream(Pasta() / "mdfe-app.ini", std::ios::binary)
            << "[Certificado]\r\nSSLLib=1\r\nCaminho=" << Certificado("empresa.pfx").string()
            << "\r\nSenha=senha123\r\n[Geral]\r\nPathSchemas=" << ts::Schemas("v3.00").string()
            << "\r\n[WebService]\r\nUF=PR\r\nAmbiente=1\r\nTentativas=1\r\n"
            << "[Emitente]\r\nCNPJ=" << ts::kCNPJEmitente
            << "\r\nIE=9012345678\r\nRazaoSocial=TRANSPORTES LUMO LTDA\r\nFantasia=LUMO\r\nFone=4133334444\r\n"
               "CEP=80010000\r\nLogradouro=RUA XV DE NOVEMBRO\r\nNumero=100\r\nBairro=CENTRO\r\n"
               "CodCidade=4106902\r\nCidade=CURITIBA\r\nUF=PR\r\n[Email]\r\nUser=mdfe@lumo.com.br\r\n";
        config = std::make_unique<TConfiguracoesApp>(componentes, dialogos, pasta.Caminho(), pasta.Caminho(),
                                                     "mdfe-app", (Pasta() / "chave").string());
        config->FormCreate();
        auto& relatorio = static_cast<TLumoMDFeDAMDFeRL&>(componentes.DAMDFE());
        relatorio.MostraPreview = relatorio.MostraSetup = relatorio.MostraStatus = false;
        relatorio.ArquivoImpressao = (Pasta() / "impresso.pdf").string();
        fluxos = std::make_unique<TFluxos>(dm, componentes, *config, dialogos, pasta.Caminho());
    }

    fs::path Pasta() const { return pasta.Caminho(); }
    TLumoMDFe& Motor() { return componentes.LumoMDFe(); }
    TDataset& Tb() { return dm.TbMDFE; }

    void Simular(sim::TOpcoesSimulador opcoes = {}) {
        opcoes.pastaSchemas = ts::Schemas("v3.00").string();
        simulador = std::make_unique<sim::TSimuladorSefaz>(std::move(opcoes));
        servidor = std::make_unique<sim::TServidorTls>(
            Certificado("servidor.crt").string(), Certificado("servidor.key").string(),
            Certificado("ca.crt").string(), [this](const sim::TPedidoHttp& p) {
                auto resposta = simulador->Atender(p);
                resposta.derrubar = derrubarEnvio && p.caminho.find("RecepcaoSinc") != std::string::npos;
                return resposta;
            });
        std::ofstream ini(Pasta() / "servicos.ini");
        ini << "[MDFe_PR_H]\n";
        for (const char* s : {"MDFeStatusServico", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao",
                              "MDFeConsultaProtocolo", "RecepcaoEvento", "MDFeConsNaoEnc"})
            ini << s << "_3.00=" << servidor->Url(std::string("/ws/") + s) << "\n";
        ini << "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n"
            << "URL-ConsultaMDFe=https://dfe-portal.svrs.rs.gov.br/MDFe/consulta\n";
        ini.close();
        Motor().Configuracoes().Arquivos().SetIniServicos((Pasta() / "servicos.ini").string());
        Motor().Configuracoes().Certificados().SetArquivoCA(Certificado("ca.crt").string());
    }

    // Um manifesto rodoviário gravado, com os filhos pedidos.
    void Manifesto(const std::string& ciot = "") {
        auto& tb = Tb();
        tb.Insert();
        const std::pair<const char*, const char*> campos[] = {
            {"TipoEmissao", "Transportadora"}, {"Modal", "Rodoviario"}, {"UFIni", "PR"}, {"UFFim", "SP"},
            {"CodMunCarreg", "4106902"}, {"MunCarreg", "CURITIBA"}, {"RNTRC", "12345678"}, {"CIOT", ciot.c_str()},
            {"VeiculoTracaoCodInt", "001"}, {"VeiculoTracaoPlaca", "ABC1D23"}, {"VeiculoTracaoRenavan", "123456789"},
            {"VeiculoTracaoTara", "8500.5"}, {"VeiculoTracaoCapacidade", "25000.5"}, {"VeiculoTracaoCapM3", "90"},
            {"VeiculoTracaoTipoRod", "Cavalo Mecanico"}, {"VeiculoTracaoTipoCarga", "Fechada"},
            {"VeiculoTracaoUF", "PR"}, {"CondutorNome", "JOAO DA SILVA"}, {"CondutorCPF", ts::kCPFValido},
            {"ValePedCNPJForn", "11222333000181"}, {"ValePedCNPJPg", ts::kCNPJEmitente},
            {"ValePedNumCompra", "998877"}, {"QtdCTE", "1"}, {"QtdNFE", "1"}, {"ValorTotal", "1500.5"},
            {"PesoTotalCarga", "1200"}, {"UnidadeMedidaCarga", "KG"}, {"Observacoes", "CARGA FRAGIL"},
            {"CodMunDescarga", "3550308"}, {"MunDescarga", "SAO PAULO"}};
        for (const auto& [coluna, valor] : campos) tb.FieldByName(coluna).SetAsString(valor);
        tb.Post();
    }
    long long Id() { return Tb().FieldByName("ID").AsInteger(); }
    void Municipio(int codigo, const char* nome) {
        auto& m = dm.TabMunicDesc;
        m.Insert();
        m.FieldByName("IDMdfe").SetAsInteger(Id());
        m.FieldByName("CodMunDescarga").SetAsInteger(codigo);
        m.FieldByName("MunDescarga").SetAsString(nome);
        m.Post();
    }
    void Documento(bool cte, int numero, int municipio, const char* nome, const char* segundoCodigo = "") {
        auto& d = cte ? dm.TbMDFECTE : dm.TbMDFENFE;
        d.Insert();
        d.FieldByName("IDMdfe").SetAsInteger(Id());
        d.FieldByName(cte ? "ChaveCTE" : "ChaveNFE").SetAsString(ChaveAtual(cte ? 57 : 55, numero));
        d.FieldByName("TipoUnTransporte").SetAsString("Rodo. Tracao");
        d.FieldByName("PlacaUnTransporte").SetAsString("ABC1D23");
        d.FieldByName("NumLacre").SetAsString("LACRE1");
        d.FieldByName("TipoUnCarga").SetAsString("Pallet");
        d.FieldByName("IdUnCarga").SetAsString("SL");
        d.FieldByName(cte ? "ValorCTE" : "ValorNFE").SetAsFloat(750.25);
        d.FieldByName("ChSegCodBarras").SetAsString(segundoCodigo);
        d.FieldByName("CodMunDescarga").SetAsInteger(municipio);
        d.FieldByName("MunDescarga").SetAsString(nome);
        d.Post();
    }
    void Seguro() {
        auto& s = dm.TabSeguro;
        s.Insert();
        s.FieldByName("IDMDFE").SetAsInteger(Id());
        for (const auto& [c, v] : {std::pair{"RespSeguro", "Emitente"}, {"NomeSeguro", "SEGURADORA X"},
                                   {"SegApolice", "AP-1"}, {"Aver", "AV-1"}, {"SegCNPJ", "11222333000181"}})
            s.FieldByName(c).SetAsString(v);
        s.Post();
    }
    // O manifesto completo: duas descargas com CT-e e NF-e, seguro, vale-pedágio.
    void Completo(const std::string& ciot = "") {
        Manifesto(ciot);
        Municipio(ts::kSaoPaulo, "SAO PAULO");
        Municipio(ts::kCuritiba, "CURITIBA");
        Documento(true, 11, ts::kSaoPaulo, "SAO PAULO");
        Documento(false, 12, ts::kCuritiba, "CURITIBA");
        Seguro();
        dm.TbMDFEAfterScroll();
    }
    const TMDFe& Mapear(const std::string& numero = "7") {
        Motor().Manifestos().Clear();
        arquivo = PreencherMDFe(numero, {dm, Motor(), *config, dialogos, pasta.Caminho(), {}});
        return Motor().Manifestos().Items(0).MDFe();
    }
    std::vector<QString> Perguntas(const std::string& titulo) const {
        std::vector<QString> textos;
        for (const auto& c : dialogos.Caixas)
            if (c.Tipo == "entrada " + titulo) textos.push_back(c.Texto);
        return textos;
    }

    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    banco::TDM1 dm{banco::LinkPadrao(pasta.Caminho()), pasta.Caminho()};
    TComponentes componentes{std::make_unique<TLumoMDFeDAMDFeRL>(), nullptr};
    std::unique_ptr<TConfiguracoesApp> config;
    std::unique_ptr<TFluxos> fluxos;
    std::unique_ptr<sim::TSimuladorSefaz> simulador;
    std::unique_ptr<sim::TServidorTls> servidor;
    bool derrubarEnvio = false;
    std::string arquivo;
};

// ---- Mapeamento -------------------------------------------------------------------------

TEST_F(Fluxos, MapeamentoCompletoValidaNoSchemaOficial) {
    dialogos.Responder(QString(ts::kCPFValido));  // responsável pelo CIOT
    Completo("123456789012");
    const TMDFe& m = Mapear("7");
    EXPECT_EQ(arquivo, (Pasta() / "XML" / "7-mdfe.xml").string());
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(m.Ide.nMDF, 7);
    EXPECT_NE(m.Ide.cMDF, 1);
    EXPECT_EQ(m.Ide.tpAmb, TkmrTipoAmbiente::taHomologacao);
    EXPECT_EQ(m.Ide.tpEmit, TTpEmitenteMDFe::teTransportadora);
    EXPECT_EQ(m.rodo.infANTT.RNTRC, "12345678");
    ASSERT_EQ(m.rodo.infANTT.infCIOT.Count(), 1);
    EXPECT_EQ(m.rodo.infANTT.infCIOT.Items(0).CNPJCPF, ts::kCPFValido);
    ASSERT_EQ(m.rodo.infANTT.valePed.disp.Count(), 1);
    EXPECT_EQ(m.rodo.veicTracao.tara, 8500);  // metade para o par
    EXPECT_EQ(m.rodo.veicTracao.capKG, 25000);
    EXPECT_EQ(m.rodo.veicTracao.tpRod, TzrtTipoRodado::trTruck);  // LBTipo "1"
    ASSERT_EQ(m.infDoc.infMunDescarga.Count(), 2);
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infCTe.Count(), 1);
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(1).infNFe.Count(), 1);
    EXPECT_EQ(m.seg.Count(), 1);
    EXPECT_EQ(m.emit.enderEmit.email, "mdfe@lumo.com.br");

    auto& item = Motor().Manifestos().Items(0);
    item.Assinar();
    const std::string assinado = item.XMLAssinado();
    EXPECT_EQ(ts::ErrosXsd(assinado.substr(assinado.find("<MDFe")), ts::Schemas("v3.00") / "mdfe_v3.00.xsd"), "");
    const std::string texto = ts::LerArquivo(arquivo);
    for (const char* esperado : {"<RNTRC>12345678</RNTRC>", "<CIOT>123456789012</CIOT>", "<nCompra>998877</nCompra>"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
}

TEST_F(Fluxos, UmMunicipioDeDescargaNaoContaETerceiroMunicipioFicaDeFora) {
    Manifesto();
    Municipio(ts::kSaoPaulo, "SAO PAULO");  // uma linha só: ignorada
    Documento(true, 11, ts::kCuritiba, "CURITIBA");
    Documento(true, 13, 4113700, "LONDRINA");
    dm.TbMDFEAfterScroll();
    const TMDFe& so = Mapear();
    ASSERT_EQ(so.infDoc.infMunDescarga.Count(), 1);
    EXPECT_EQ(so.infDoc.infMunDescarga.Items(0).cMunDescarga, 4113700);  // o último CT-e
    EXPECT_EQ(so.infDoc.infMunDescarga.Items(0).infCTe.Count(), 2);

    Documento(false, 12, ts::kCuritiba, "CURITIBA");  // com NF-e: o município do manifesto
    dm.TbMDFEAfterScroll();
    EXPECT_EQ(Mapear().infDoc.infMunDescarga.Items(0).cMunDescarga, ts::kSaoPaulo);

    Municipio(ts::kCuritiba, "CURITIBA");  // duas linhas: por município; Londrina fica de fora
    dm.TbMDFEAfterScroll();
    const TMDFe& dois = Mapear();
    ASSERT_EQ(dois.infDoc.infMunDescarga.Count(), 2);
    EXPECT_EQ(dois.infDoc.infMunDescarga.Items(0).infCTe.Count(), 0);
    EXPECT_EQ(dois.infDoc.infMunDescarga.Items(1).infCTe.Count(), 1);
    EXPECT_EQ(dois.infDoc.infMunDescarga.Items(1).infNFe.Count(), 1);
}

TEST_F(Fluxos, PerguntasDoCiotEDoSegundoCodigo) {
    Manifesto();
    Documento(true, 11, ts::kCuritiba, "CURITIBA", "1");
    Documento(true, 13, ts::kCuritiba, "CURITIBA", "1");
    dm.TbMDFEAfterScroll();
    dialogos.Responder(QString("111"));
    dialogos.Responder(QString("222"));
    const TMDFe& m = Mapear("abc");
    EXPECT_TRUE(Perguntas("Informação").empty());  // sem CIOT, sem pergunta
    EXPECT_EQ(Perguntas("Código de barras").size(), 2u);
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infCTe.Items(0).SegCodBarra, "111");
    EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infCTe.Items(1).SegCodBarra, "222");
    EXPECT_EQ(m.Ide.nMDF, 0);
    EXPECT_EQ(fs::path(arquivo).filename(), "abc-mdfe.xml");

    Tb().Edit();
    Tb().FieldByName("CIOT").SetAsString("123456789012");
    Tb().Post();
    dialogos.Caixas.clear();
    Mapear();
    EXPECT_EQ(Perguntas("Informação"), std::vector<QString>{"Informe o CPF/CNPJ do responsável pela geração do CIOT"});
}

// ---- Fluxos ---------------------------------------------------------------------------------

// Emitir pelo lote: o número digitado menor que o proposto (com o aviso), o registro no
// banco, o processado válido, o contador, o DAMDFE no arquivo e as linhas de "Dados".
TEST_F(Fluxos, EmitirRegistraOProcessadoEOContador) {
    sim::TOpcoesSimulador opcoes;
    opcoes.lotesAtivos = true;
    Simular(opcoes);
    dm.GravarNumero(10);
    Completo();
    dialogos.Responder(QString());      // alterar o número: OK
    dialogos.Responder(QString("8"));   // o número
    dialogos.Responder(QString());      // 8 já passou: emitir mesmo assim
    dialogos.Responder(std::nullopt);   // lote: fica 1
    fluxos->Emitir(3);
    EXPECT_EQ(config->LBTipo, "3");
    EXPECT_EQ(dialogos.Iniciais.front(), "11");
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(Tb().FieldByName("NumMDFE").AsString(), "8");
    EXPECT_EQ(Tb().FieldByName("LocalXML").AsString(), (Pasta() / "XML" / "8-mdfe.xml").string());
    const std::string nota = Tb().FieldByName("NotaCompleta").AsString();
    EXPECT_EQ(ts::ErrosXsd(nota, ts::Schemas("v3.00") / "procMDFe_v3.00.xsd"), "");
    EXPECT_EQ(dm.UltimoNumero(), 8);
    EXPECT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
    if (ts::TemFerramentasPdf()) {
        EXPECT_NE(ts::TextoPdf((Pasta() / "impresso.pdf").string()).find("DAMDFE"), std::string::npos);
    }
    const QStringList& dados = fluxos->Respostas.MemoDados;
    ASSERT_EQ(dados.size(), 10);
    EXPECT_EQ(dados[0], "");
    EXPECT_EQ(dados[1], "Envio MDFe");
    EXPECT_EQ(dados[2], "tpAmb: 2");
    EXPECT_EQ(dados[4], "cStat: " + QString::number(Motor().WebServices().Retorno->cStat()));
    EXPECT_TRUE(dados[8].startsWith("Recibo: ") && dados[8].size() > 8);
    EXPECT_TRUE(dados[9].startsWith("Protocolo: ") && dados[9].size() > 11);
    EXPECT_EQ(fluxos->Respostas.Aba, 5);
    EXPECT_EQ(ts::LerArquivo(fluxos->Respostas.XmlResposta), fluxos->Respostas.MemoResp.toStdString());
    EXPECT_EQ(Motor().Manifestos().Count(), 0);
}

// O serviço de lotes desativado (996): vai pelo síncrono na hora, e o log diz.
TEST_F(Fluxos, LoteRecusadoCom996VaiPeloSincrono) {
    Simular();
    Completo();
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(dm.UltimoNumero(), 1);
    ASSERT_FALSE(fluxos->Respostas.memoLog.isEmpty());
    EXPECT_TRUE(fluxos->Respostas.memoLog.front().startsWith("Lote recusado com 996"));
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>100</cStat>")) << fluxos->Respostas.MemoResp.toStdString();
    EXPECT_EQ(fluxos->Respostas.MemoDados[4], "cStat: 100");
}

// Encerrar com o XML apagado: refeito do NotaCompleta, protocolo pela consulta, 135.
// Cancelar outro: evento registrado e "MDFE CANCELADA".
TEST_F(Fluxos, EncerrarComOArquivoApagadoECancelar) {
    Simular();
    Completo();
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    fs::remove(Tb().FieldByName("LocalXML").AsString());
    fluxos->Encerrar();
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEncerrada) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(Tb().FieldByName("LocalXML").AsString(), (Pasta() / "1-MDFE.xml").string());
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>135</cStat>"));
    EXPECT_TRUE(fluxos->Respostas.memoLog.back().startsWith("Arquivo gravado em: "));

    Completo();
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
    dialogos.Responder(QString("  Carga nao embarcada no veiculo  "));
    fluxos->CancelarMDFe();
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kCancelada);
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>135</cStat>"));
}

TEST_F(Fluxos, RecusasEGuardaNaoMudamOBanco) {
    Simular();
    Manifesto();
    Tb().Edit();
    Tb().FieldByName("Status").SetAsString(kEmTransito);
    Tb().Post();
    fluxos->Emitir(1);
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Você não pode alterar uma MDF-e em processo de conclusão ou concluida.");
    EXPECT_TRUE(simulador->Estado().NaoEncerrados(ts::kCNPJEmitente).empty());

    // Recusado (chave de CT-e inválida): nada gravado, contador igual, o XML da tentativa fica.
    Manifesto();
    Documento(true, 11, ts::kCuritiba, "CURITIBA");
    dm.TbMDFECTE.Edit();
    dm.TbMDFECTE.FieldByName("ChaveCTE").SetAsString(ChaveAtual(57, 11).substr(0, 43) + "0");
    dm.TbMDFECTE.Post();
    dm.TbMDFEAfterScroll();
    EXPECT_THROW(fluxos->Emitir(1), ELumoDFeException);
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), "");
    EXPECT_EQ(Tb().FieldByName("NumMDFE").AsString(), "");
    EXPECT_EQ(dm.UltimoNumero(), 0);
    EXPECT_TRUE(fs::exists(Pasta() / "XML" / "1-mdfe.xml"));
    EXPECT_FALSE(fluxos->Ocupado());

    // Lote que não é número: para depois do XML, antes de enviar.
    dialogos.Responder(std::nullopt);
    dialogos.Responder(QString());
    dialogos.Responder(QString("x"));
    EXPECT_THROW(fluxos->Emitir(1), ELumoDFeException);
    EXPECT_EQ(dm.UltimoNumero(), 0);
}

// A impressora que falta depois da autorização: o registro fica, e o erro aparece depois.
TEST_F(Fluxos, ImpressoraQueFaltaNaoPerdeAAutorizacao) {
    Simular();
    Completo();
    auto& relatorio = static_cast<TLumoMDFeDAMDFeRL&>(componentes.DAMDFE());
    relatorio.ArquivoImpressao = (Pasta() / "sem-pasta" / "impresso.pdf").string();
    fluxos->Emitir(1);
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
    EXPECT_EQ(dm.UltimoNumero(), 1);
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "erro");
    EXPECT_TRUE(dialogos.Caixas.back().Texto.startsWith("O MDF-e foi autorizado e registrado, mas o DAMDFE não foi impresso"))
        << dialogos.Caixas.back().Texto.toStdString();
}

// A conexão cai depois de a autoridade autorizar: a situação pela chave recupera a
// autorização, que fica registrada.
TEST_F(Fluxos, RespostaPerdidaRecuperadaPelaConsulta) {
    Simular();
    Completo();
    derrubarEnvio = true;
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito) << dialogos.Caixas.back().Texto.toStdString();
    EXPECT_EQ(dm.UltimoNumero(), 1);
    EXPECT_EQ(ts::ErrosXsd(Tb().FieldByName("NotaCompleta").AsString(),
                              ts::Schemas("v3.00") / "procMDFe_v3.00.xsd"),
              "");
    ASSERT_FALSE(fluxos->Respostas.memoLog.isEmpty());
    EXPECT_TRUE(fluxos->Respostas.memoLog.back().startsWith("Sem a resposta do envio"));
}

}  // namespace
}  // namespace lumo::app
