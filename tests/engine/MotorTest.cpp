#include "engine/LumoMDFe.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "core/Excecoes.h"
#include "document/EventoMDFe.h"
#include "engine/Correio.h"
#include "engine/DAMDFEClass.h"
#include "engine/Manifestos.h"
#include "engine/MotorDeTeste.h"

namespace lumo {
namespace {

using teste::ErroDe;

// Registra o que o motor pede ao componente de e-mail.
class CorreioDeTeste : public TLumoMailBase {
  public:
    void Clear() override { registro += "Clear;"; }
    void ClearAttachments() override { registro += "ClearAttachments;"; }
    void AddAddress(const std::string& email, const std::string&) override { registro += "To:" + email + ";"; }
    void AddCC(const std::string& email, const std::string&) override { registro += "Cc:" + email + ";"; }
    void AddReplyTo(const std::string& email, const std::string&) override { registro += "ReplyTo:" + email + ";"; }
    void AddBCC(const std::string& email) override { registro += "Bcc:" + email + ";"; }
    void AddAttachment(const std::string& arquivo, const std::string&) override {
        registro += "Arquivo:" + arquivo + ";";
    }
    void AddAttachment(std::istream& conteudo, const std::string& descricao) override {
        std::ostringstream texto;
        texto << conteudo.rdbuf();
        anexo = texto.str();
        registro += "Fluxo:" + descricao + ";";
    }
    void SetSubject(const std::string& assunto) override { registro += "Subject:" + assunto + ";"; }
    void SetBody(const std::string& corpo) override { registro += "Body:" + corpo + ";"; }
    void SetAltBody(const std::string& corpo) override { registro += "AltBody:" + corpo + ";"; }
    void Send() override {
        registro += "Send;";
        if (falhar) throw ELumoDFeException("SMTP Error");
    }

    std::string registro, anexo;
    bool falhar = false;
};

// Relatório que só anota o PDF que teria escrito.
class RelatorioDeTeste : public TLumoMDFeDAMDFeClass {
  public:
    void ImprimirEVENTOPDF(TMDFe*) override { FArquivoPDF = "/tmp/evento.pdf"; }
};

using MotorMDFe = teste::MotorDeTeste;

TEST_F(MotorMDFe, StatusDisparaUmaVezPorMudanca) {
    int disparos = 0;
    motor.OnStatusChange = [&](TLumoMDFe&) { ++disparos; };
    motor.SetStatus(TStatusLumoMDFe::stMDFeEmail);
    motor.SetStatus(TStatusLumoMDFe::stMDFeEmail);
    EXPECT_EQ(disparos, 1);
    motor.SetStatus(TStatusLumoMDFe::stMDFeIdle);
    EXPECT_EQ(disparos, 2);
}

TEST_F(MotorMDFe, LogQueTrataTransformaExcecaoEmFalso) {
    EXPECT_EQ(ErroDe([&] { motor.DistribuicaoDFePorChaveMDFe(); }),
              "Aguardando a SEFAZ implementar esse recurso já existente para a NF-e.");
    std::vector<std::string> linhas;
    motor.OnGerarLog = [&](const std::string& linha, bool& tratado) {
        linhas.push_back(linha);
        tratado = true;
    };
    EXPECT_FALSE(motor.DistribuicaoDFePorChaveMDFe());
    EXPECT_EQ(linhas,
              std::vector<std::string>{"ERRO: Aguardando a SEFAZ implementar esse recurso já existente para a NF-e."});
}

TEST_F(MotorMDFe, RelatorioLigadoSeDesligaNasDuasPontas) {
    auto relatorio = std::make_unique<TLumoMDFeDAMDFeClass>();
    relatorio->SetLumoMDFe(&motor);
    EXPECT_EQ(motor.DAMDFE(), relatorio.get());
    EXPECT_EQ(relatorio->LumoMDFe(), &motor);
    TManifesto& item = motor.Manifestos().Add();
    EXPECT_EQ(ErroDe([&] { item.Imprimir(); }), "ImprimirDAMDFe");  // a base lança com o nome
    EXPECT_EQ(ErroDe([&] { motor.ImprimirEventoPDF(); }), "ImprimirEVENTOPDF");

    relatorio.reset();
    EXPECT_EQ(motor.DAMDFE(), nullptr);
    EXPECT_EQ(ErroDe([&] { motor.ImprimirEvento(); }), "Componente DAMDFE não associado.");
    EXPECT_EQ(ErroDe([&] { item.ImprimirPDF(); }), "Componente DAMDFE não associado.");

    TLumoMDFeDAMDFeClass sobrevivente;
    {
        TLumoMDFe temporario;
        temporario.SetDAMDFE(&sobrevivente);
        EXPECT_EQ(sobrevivente.LumoMDFe(), &temporario);
    }
    EXPECT_EQ(sobrevivente.LumoMDFe(), nullptr);
}

TEST_F(MotorMDFe, EmailMontaAMensagemEVoltaAoOcioso) {
    EXPECT_EQ(ErroDe([&] { motor.EnviarEmail("a@b.com", "", "", {}, {}, nullptr, "", {}, {}); }),
              "Componente LumoMail não associado");
    auto correio = std::make_unique<CorreioDeTeste>();
    motor.SetMAIL(correio.get());
    std::vector<TStatusLumoMDFe> estados;
    motor.OnStatusChange = [&](TLumoMDFe& m) { estados.push_back(m.Status()); };

    TManifesto& item = teste::CarregarRodoviario(motor);
    item.EnviarEmail("dest@lumo.com.br", "MDF-e", "<p>Segue o <b>manifesto</b></p>", true, {"copia@lumo.com.br"},
                     {"/tmp/extra.pdf"}, {"resposta@lumo.com.br"});
    EXPECT_EQ(correio->registro,
              "Clear;To:dest@lumo.com.br;Subject:MDF-e;Body:<p>Segue o <b>manifesto</b></p>;"
              "AltBody:Segue o manifesto;ClearAttachments;Fluxo:" +
                  item.NumID() +
                  "-mdfe.xml;"
                  "Arquivo:/tmp/extra.pdf;Cc:copia@lumo.com.br;ReplyTo:resposta@lumo.com.br;Send;");
    EXPECT_EQ(correio->anexo, item.XMLOriginal());
    EXPECT_EQ(estados, (std::vector<TStatusLumoMDFe>{TStatusLumoMDFe::stMDFeEmail, TStatusLumoMDFe::stMDFeIdle}));

    correio->falhar = true;
    EXPECT_EQ(ErroDe([&] { item.EnviarEmail("dest@lumo.com.br", "", "", false); }), "SMTP Error");
    EXPECT_EQ(motor.Status(), TStatusLumoMDFe::stMDFeIdle);

    correio.reset();
    EXPECT_EQ(motor.MAIL(), nullptr);
}

TEST_F(MotorMDFe, EmailDoEventoLevaXMLEPDF) {
    CorreioDeTeste correio;
    RelatorioDeTeste relatorio;
    motor.SetMAIL(&correio);
    motor.SetDAMDFE(&relatorio);
    auto& evento = motor.EventoMDFe().Evento.New().InfEvento;
    evento.chMDFe = teste::ChaveDeTeste(58, 123);
    evento.CNPJCPF = teste::kCNPJEmitente;
    evento.tpEvento = TkmrTpEvento::teEncerramento;
    evento.nSeqEvento = 1;
    evento.dhEvento = TDataHora::Criar(2025, 1, 16, 8, 0);
    motor.EnviarEmailEvento("dest@lumo.com.br", "Encerramento", "", {}, {}, {});
    const std::string id = "110112" + evento.chMDFe + "01";
    EXPECT_EQ(correio.registro, "Clear;To:dest@lumo.com.br;Subject:Encerramento;ClearAttachments;Fluxo:" + id +
                                    "-procEventoMDFe.xml;Arquivo:/tmp/evento.pdf;Send;");
    EXPECT_NE(correio.anexo.find("<chMDFe>" + evento.chMDFe + "</chMDFe>"), std::string::npos);
}

TEST_F(MotorMDFe, IdentificacaoDeSchemas) {
    const struct {
        std::string xml;
        TSchemaMDFe esperado;
    } documentos[] = {
        {"<MDFe><infMDFe Id=\"x\"><tpEvento>110111</tpEvento>", TSchemaMDFe::schMDFe},
        {"<eventoMDFe><infEvento><tpEvento> 110111 </tpEvento>", TSchemaMDFe::schevCancMDFe},
        {"<eventoMDFe><infEvento><tpEvento>110112</tpEvento>", TSchemaMDFe::schevEncMDFe},
        {"<eventoMDFe><infEvento><tpEvento>110115</tpEvento>", TSchemaMDFe::schevIncCondutorMDFe},
        {"<consStatServMDFe/>", TSchemaMDFe::schMDFe},
    };
    for (const auto& d : documentos) EXPECT_EQ(TLumoMDFe::IdentificaSchema(d.xml), d.esperado) << d.xml;

    const struct {
        const char* grupo;
        TSchemaMDFe esperado;
    } modais[] = {
        {"<rodo/>", TSchemaMDFe::schmdfeModalRodoviario},
        {"<aereo/>", TSchemaMDFe::schmdfeModalAereo},
        {"<aquav/>", TSchemaMDFe::schmdfeModalAquaviario},
        {"<ferrov/>", TSchemaMDFe::schmdfeModalFerroviario},
        {"<outro/>", TSchemaMDFe::schErro},
        // Processados pela autoridade declaram o namespace no próprio modal; prefixo também vale.
        {"<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><RNTRC>1</RNTRC></rodo>",
         TSchemaMDFe::schmdfeModalRodoviario},
        {"<m:aereo xmlns:m=\"http://www.portalfiscal.inf.br/mdfe\"/>", TSchemaMDFe::schmdfeModalAereo},
        // O que está num comentário não é o modal.
        {"<!--<aereo/>--><rodo/>", TSchemaMDFe::schmdfeModalRodoviario},
        {"<rodo>", TSchemaMDFe::schErro},
    };
    for (const auto& m : modais)
        EXPECT_EQ(
            TLumoMDFe::IdentificaSchemaModal(std::string("<infModal versaoModal=\"3.00\">") + m.grupo + "</infModal>"),
            m.esperado)
            << m.grupo;

    const std::string rodo = "<infModal versaoModal=\"3.00\"><rodo></rodo></infModal>";
    EXPECT_EQ(motor.GerarNomeArqSchemaModal(rodo, 3), (schemas / "mdfeModalRodoviario_v3.00.xsd").string());
    EXPECT_EQ(motor.GerarNomeArqSchemaModal(rodo, 0), "");
    EXPECT_EQ(motor.GerarNomeArqSchema(TLayOutMDFe::LayMDFeRecepcao, 3), (schemas / "mdfe_v3.00.xsd").string());
}

}  // namespace
}  // namespace lumo
