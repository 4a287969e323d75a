/*
 * Gives flow tests a complete working environment: settings read from a file, a database in a
 * temporary folder, the engine components and a local authority reached over TLS. SetUp writes the
 * settings and builds the configuration and flow objects; Simular, called by the test, starts the
 * authority and points the engine at it. Manifesto, Completo and the smaller helpers then fill the
 * database through the same datasets that the flows read. The helpers for linked rows use the ID
 * of the current manifest, so a manifest must be posted before them. Dialog answers come from the
 * shared scripted dialogs.
 */
#pragma once

// O banco SQLite numa pasta temporária, os componentes configurados pelo arquivo de
// configurações (certificado de teste, PR, homologação, emitente), os fluxos e o simulador
// da autoridade em TLS no loopback, com os manifestos de teste montados no banco.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DialogosRoteiro.h"
#include "PastaDoTeste.h"
#include "ServidorTls.h"
#include "Simulador.h"
#include "app/logica/ConfiguracoesApp.h"
#include "app/logica/Fluxos.h"
#include "core/Excecoes.h"
#include "document/ChaveAcesso.h"
#include "engine/Manifestos.h"
#include "report/DAMDFeRL.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/ServicosDoSimulador.h"
#include "support/ServidorSmtp.h"

namespace lumo::app::teste {

namespace fs = std::filesystem;
namespace ts = lumo::teste;
using banco::TDataset;

// MDFE_CERTS_DIR is a macro that the build has to define.
inline fs::path Certificado(const std::string& nome) {
    return fs::path(MDFE_CERTS_DIR) / nome;
}

// Os anexos da mensagem lidos pelo parser de e-mail do Python: "nome tamanho" por linha.
inline std::string Anexos(const fs::path& eml) {
    // The line breaks and leading blanks inside the literals are the Python program's own layout,
    // so they must stay. Parts without a file name, such as the body, are skipped, and the size is
    // that of the decoded content, not of its base64. The path goes between single quotes and so
    // cannot contain one.
    return ts::SaidaDoComando(
        "python3 -c 'import email,sys\n"
        "m=email.message_from_binary_file(open(sys.argv[1],\"rb\"))\n"
        "for p in m.walk():\n"
        " n=p.get_filename()\n"
        " if n: print(n, len(p.get_payload(decode=True)))' '" +
        eml.string() + "'");
}

// Chave de um documento emitido agora (a autoridade recusa as de mais de seis meses).
inline std::string ChaveAtual(int modelo, int numero) {
    // The key carries the current year and month, so tests should call this again to get an
    // expected key and not write one out. A different number gives a different key for the same
    // model.
    return MontarChaveAcesso(41, TDataHora::Agora(), ts::kCNPJEmitente, modelo, 1, numero, 1, 10203040);
}

class Fluxos : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps gtest from running the test body, so the pointers left null
        // here are not used.
        if (!fs::exists(Certificado("empresa.pfx"))) GTEST_SKIP() << "certificados de teste não gerados";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the settings are read. Its name must match the "mdfe-app" given to TAjustes below.
        std::ofstream(Pasta() / "mdfe-app.ini", std::ios::binary)
            << "[Certificado]\r\nSSLLib=1\r\nCaminho=" << Certificado("empresa.pfx").string()
            << "\r\nSenha=senha123\r\n[Geral]\r\nPathSchemas=" << ts::Schemas("v3.00").string()
            << "\r\n[WebService]\r\nUF=PR\r\nAmbiente=1\r\nTentativas=1\r\n"
            << "[Emitente]\r\nCNPJ=" << ts::kCNPJEmitente
            << "\r\nIE=9012345678\r\nRazaoSocial=TRANSPORTES LUMO LTDA\r\nFantasia=LUMO\r\nFone=4133334444\r\n"
               "CEP=80010000\r\nLogradouro=RUA XV DE NOVEMBRO\r\nNumero=100\r\nBairro=CENTRO\r\n"
               "CodCidade=4106902\r\nCidade=CURITIBA\r\nUF=PR\r\n[Email]\r\nUser=mdfe@lumo.com.br\r\n";
        // Comes first because both config and fluxos are built on *ajustes.
        ajustes =
            std::make_unique<TAjustes>(pasta.Caminho(), pasta.Caminho(), "mdfe-app", (Pasta() / "chave").string());
        config = std::make_unique<TConfiguracoesApp>(componentes, dialogos, *ajustes);
        config->FormCreate();
        // The cast is valid because componentes is constructed below with this very report class;
        // another class there would make it undefined behaviour.
        auto& relatorio = static_cast<TLumoMDFeDAMDFeRL&>(componentes.DAMDFE());
        // Turns off the windows that would wait for a person. The print goes to impresso.pdf in
        // the test folder, where the tests read it back.
        relatorio.MostraPreview = relatorio.MostraSetup = relatorio.MostraStatus = false;
        relatorio.ArquivoImpressao = (Pasta() / "impresso.pdf").string();
        fluxos = std::make_unique<TFluxos>(dm, componentes, *ajustes, dialogos, pasta.Caminho());
    }

    fs::path Pasta() const { return pasta.Caminho(); }
    TLumoMDFe& Motor() { return componentes.LumoMDFe(); }
    TDataset& Tb() { return dm.TbMDFE; }

    // Starts the authority in order: simulator, server that calls it, service addresses taken from
    // the running server, and finally the engine settings. The schema folder is set here, over
    // whatever the caller passed in opcoes.
    void Simular(sim::TOpcoesSimulador opcoes = {}) {
        opcoes.pastaSchemas = ts::Schemas("v3.00").string();
        simulador = std::make_unique<sim::TSimuladorSefaz>(std::move(opcoes));
        servidor = std::make_unique<sim::TServidorTls>(
            Certificado("servidor.crt").string(), Certificado("servidor.key").string(), Certificado("ca.crt").string(),
            [this](const sim::TPedidoHttp& p) {
                // The simulator handles the request before its answer is marked to be dropped, so
                // a submission can be processed by the authority and still look lost to the
                // sender. derrubarEnvio is read at each request, so a test can switch it after
                // Simular, and it affects only paths containing "RecepcaoSinc".
                auto resposta = simulador->Atender(p);
                resposta.derrubar =
                    resposta.derrubar || (derrubarEnvio && p.caminho.find("RecepcaoSinc") != std::string::npos);
                return resposta;
            });
        const fs::path servicos = Pasta() / "servicos.ini";
        ts::GravarServicosDoSimulador(servicos, [this](const std::string& c) { return servidor->Url(c); });
        ajustes->Definir(TAjuste::ArquivoServicos, QString::fromStdString(servicos.string()));
        ajustes->Definir(TAjuste::ArquivoCA, QString::fromStdString(Certificado("ca.crt").string()));
        // Must follow the two settings above, so that the engine is configured with the
        // simulator's addresses and the test authority certificate.
        config->AplicarConfigMotor();
    }

    // Um manifesto rodoviário gravado, com os grupos que a autoridade exige hoje.
    void Manifesto() {
        auto& tb = Tb();
        tb.Insert();
        // Values are assigned as text, with a point for decimals ("8500.5"), unlike the comma
        // typed on screen.
        const std::pair<const char*, const char*> campos[] = {{"TipoEmissao", "Transportadora"},
                                                              {"Modal", "Rodoviario"},
                                                              {"UFIni", "PR"},
                                                              {"UFFim", "SP"},
                                                              {"CodMunCarreg", "4106902"},
                                                              {"MunCarreg", "CURITIBA"},
                                                              {"RNTRC", "12345678"},
                                                              {"VeiculoTracaoCodInt", "001"},
                                                              {"VeiculoTracaoPlaca", "ABC1D23"},
                                                              {"VeiculoTracaoRenavan", "123456789"},
                                                              {"VeiculoTracaoTara", "8500.5"},
                                                              {"VeiculoTracaoCapacidade", "25000.5"},
                                                              {"VeiculoTracaoCapM3", "90"},
                                                              {"VeiculoTracaoTipoRod", "Cavalo Mecanico"},
                                                              {"VeiculoTracaoTipoCarga", "Fechada"},
                                                              {"VeiculoTracaoUF", "PR"},
                                                              {"CondutorNome", "JOAO DA SILVA"},
                                                              {"CondutorCPF", ts::kCPFValido},
                                                              {"ValePedCNPJForn", "11222333000181"},
                                                              {"ValePedCNPJPg", ts::kCNPJEmitente},
                                                              {"ValePedNumCompra", "998877"},
                                                              {"QtdCTE", "1"},
                                                              {"QtdNFE", "1"},
                                                              {"ValorTotal", "1500.5"},
                                                              {"PesoTotalCarga", "1200"},
                                                              {"UnidadeMedidaCarga", "KG"},
                                                              {"Observacoes", "CARGA FRAGIL"},
                                                              {"CodMunDescarga", "3550308"},
                                                              {"MunDescarga", "SAO PAULO"}};
        for (const auto& [coluna, valor] : campos) tb.FieldByName(coluna).SetAsString(valor);
        tb.Post();
        // Brings the linked datasets to the new manifest before its groups are added.
        dm.TbMDFEAfterScroll();
        GruposDoRodoviario();
    }
    // Uma linha de uma lista do manifesto corrente.
    void Linha(TDataset& d, std::initializer_list<std::pair<const char*, std::string>> campos) {
        // Needs a posted manifest as the current row, because IDMdfe ties the line to it. Columns
        // not given keep what Insert left in them.
        d.Insert();
        d.FieldByName("IDMdfe").SetAsInteger(Id());
        for (const auto& [coluna, valor] : campos) d.FieldByName(coluna).SetAsString(valor);
        d.Post();
    }
    // Produto predominante com NCM, o frete pago à vista por PIX e o CIOT: o que a autoridade
    // exige hoje da carga lotação e de todo transportador.
    void GruposDoRodoviario() {
        Linha(dm.TbProdPred, {{"tpCarga", "05"}, {"xProd", "PECAS AUTOMOTIVAS"}, {"NCM", "87089990"}});
        Linha(dm.TbCIOT, {{"CIOT", "123456789012"}, {"CNPJCPF", ts::kCPFValido}});
        Linha(dm.TbPagamentos, {{"xNome", "INDUSTRIA CLIENTE SA"},
                                {"CNPJCPF", "11222333000181"},
                                {"vContrato", "1500.5"},
                                {"indPag", "0"},
                                {"PIX", "fiscal@cliente.com.br"}});
        // The payment just posted is the current one. Its components are reloaded before one is
        // added, and IDPag ties the new line to that payment. The component's 1500.5 equals the
        // contract value.
        dm.RecarregarDoPagamento();
        Linha(dm.TbComponentes,
              {{"IDPag", dm.TbPagamentos.FieldByName("ID").AsString()}, {"tpComp", "04"}, {"vComp", "1500.5"}});
    }
    // Read from the current row at each call, so new lines go to whichever manifest TbMDFE stands
    // on at that moment.
    long long Id() { return Tb().FieldByName("ID").AsInteger(); }
    void Municipio(int codigo, const char* nome) {
        auto& m = dm.TabMunicDesc;
        m.Insert();
        m.FieldByName("IDMdfe").SetAsInteger(Id());
        m.FieldByName("CodMunDescarga").SetAsInteger(codigo);
        m.FieldByName("MunDescarga").SetAsString(nome);
        m.Post();
    }
    // The two document tables share their columns except for key and value, so the flag chooses
    // the table, those two names and the model in the key: 57 for CT-e, 55 for NF-e.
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
        // One document of each kind adds up to 750.25 + 750.25 = 1500.5, the ValorTotal written by
        // Manifesto.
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
        // The first element spells out std::pair so that the type of the list can be deduced; the
        // remaining braces are converted to it.
        for (const auto& [c, v] : {std::pair{"RespSeguro", "Emitente"},
                                   {"NomeSeguro", "SEGURADORA X"},
                                   {"SegApolice", "AP-1"},
                                   {"Aver", "AV-1"},
                                   {"SegCNPJ", "11222333000181"}})
            s.FieldByName(c).SetAsString(v);
        s.Post();
    }
    // O manifesto completo: duas descargas com CT-e e NF-e, seguro, vale-pedágio.
    void Completo() {
        Manifesto();
        Municipio(ts::kSaoPaulo, "SAO PAULO");
        Municipio(ts::kCuritiba, "CURITIBA");
        Documento(true, 11, ts::kSaoPaulo, "SAO PAULO");
        Documento(false, 12, ts::kCuritiba, "CURITIBA");
        Seguro();
        dm.TbMDFEAfterScroll();
    }
    const TMDFe& Mapear(const std::string& numero = "7") {
        // Empties the engine's list so that Items(0) is the manifest mapped now. The returned
        // reference points into that list, so do not use it after another call, which clears it
        // again.
        Motor().Manifestos().Clear();
        arquivo = PreencherMDFe(numero, {dm, Motor(), *ajustes, dialogos, pasta.Caminho(), {}, "1"});
        return Motor().Manifestos().Items(0).MDFe();
    }
    // O e-mail das configurações apontado para o servidor SMTP de teste (TLS implícito).
    void ConfigurarEmail(const ts::ServidorSmtp& smtp, const char* assunto, const char* mensagem = "") {
        ajustes->Definir(TAjuste::SmtpHost, QString("localhost"));
        ajustes->Definir(TAjuste::SmtpPorta, QString::fromStdString(smtp.PortaTls()));
        ajustes->Definir(TAjuste::SmtpUsuario, QString("mdfe@lumo.com.br"));
        ajustes->Definir(TAjuste::SmtpSenha, QString("segredo"));
        ajustes->Definir(TAjuste::EmailSSL, true);
        ajustes->Definir(TAjuste::EmailAssunto, QString(assunto));
        ajustes->Definir(TAjuste::EmailMensagem, QString(mensagem));
        config->AplicarConfigEmail();
        // Set directly on the component, after the settings are applied. The connection is TLS
        // from the start, so there is no later switch to it, and the test authority certificate
        // lets the client verify the server.
        componentes.LumoMail().SetTLS = false;
        componentes.LumoMail().ArquivoCA = Certificado("ca.crt").string();
    }
    std::vector<QString> Perguntas(const std::string& titulo) const {
        std::vector<QString> textos;
        // Input boxes are recorded with "entrada " followed by their title as the type, so the
        // title must match exactly. What comes back is the text of each question, in order.
        for (const auto& c : dialogos.Caixas)
            if (c.Tipo == "entrada " + titulo) textos.push_back(c.Texto);
        return textos;
    }

    // The order of these members matters, since they are destroyed in reverse. The folder outlives
    // the database inside it, ajustes outlives config and fluxos, and the server goes before the
    // simulator that its handler calls.
    PastaDoTeste pasta;
    TDialogosRoteiro dialogos;
    banco::TDM1 dm{banco::LinkPadrao(pasta.Caminho()), pasta.Caminho()};
    TComponentes componentes{std::make_unique<TLumoMDFeDAMDFeRL>(), nullptr};
    std::unique_ptr<TAjustes> ajustes;
    std::unique_ptr<TConfiguracoesApp> config;
    std::unique_ptr<TFluxos> fluxos;
    std::unique_ptr<sim::TSimuladorSefaz> simulador;
    std::unique_ptr<sim::TServidorTls> servidor;
    bool derrubarEnvio = false;
    // Holds what PreencherMDFe returned in the latest Mapear; empty until then.
    std::string arquivo;
};

}  // namespace lumo::app::teste
