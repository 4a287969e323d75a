// Reimprimir, consultar e mandar por e-mail o manifesto escolhido na pesquisa, contra o
// simulador e o servidor SMTP de teste.

#include "FluxosDeTeste.h"
#include "app/logica/Pesquisa.h"
#include "app/logica/Reimpressao.h"
#include "support/Ferramentas.h"
#include "support/Pdf.h"
#include "support/ServidorSmtp.h"
#include "support/ValidacaoXsd.h"

namespace lumo::app {
namespace {

using teste::Fluxos;
namespace fs = std::filesystem;
namespace ts = lumo::teste;

class Reimpressao : public Fluxos {
  protected:
    std::string Emitido() {
        Completo();
        fluxos->Emitir(1);
        EXPECT_EQ(Tb().FieldByName("Status").AsString(), kEmTransito);
        return Tb().FieldByName("LocalXML").AsString();
    }
    TReimpressao Acoes() { return {dm, componentes, *config, *fluxos, dialogos}; }
};

// O XML apagado: refeito do banco, o protocolo consultado no simulador, impresso no arquivo.
TEST_F(Reimpressao, ImprimirComOArquivoApagado) {
    Simular();
    fs::remove(Emitido());
    fs::remove(Pasta() / "impresso.pdf");
    Acoes().ImprimirDaMDFE();
    EXPECT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
    EXPECT_EQ(Tb().FieldByName("LocalXML").AsString(), (Pasta() / "1-MDFE.xml").string());
    EXPECT_TRUE(Motor().Manifestos().Items(0).Confirmado());
    if (ts::TemFerramentasPdf()) {
        EXPECT_NE(ts::TextoPdf((Pasta() / "impresso.pdf").string()).find("Protocolo"), std::string::npos);
    }
}

// A consulta grava o protocolo no arquivo; sem serviço, o erro vem com o prefixo.
TEST_F(Reimpressao, ConsultarGravaOProtocoloNoArquivo) {
    Simular();
    const std::string arquivo = Emitido();
    // O arquivo sem o protocolo, como o de um manifesto assinado que ficou para trás.
    std::string texto = ts::LerArquivo(arquivo);
    const auto inicio = texto.find("<MDFe"), fim = texto.find("</MDFe>") + 7;
    std::ofstream(arquivo) << texto.substr(inicio, fim - inicio);
    Acoes().ConsultarMDFE();
    EXPECT_NE(ts::LerArquivo(arquivo).find("<protMDFe"), std::string::npos);
    EXPECT_TRUE(fluxos->Respostas.MemoResp.contains("<cStat>100</cStat>"));
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "mensagem");

    servidor.reset();  // a autoridade fora do ar
    Acoes().ConsultarMDFE();
    EXPECT_TRUE(dialogos.Caixas.back().Texto.startsWith("Não foi possível consultar a MDF-E: "))
        << dialogos.Caixas.back().Texto.toStdString();
}

TEST_F(Reimpressao, EmailComOPdf) {
    ts::ServidorSmtp smtp(Pasta() / "recebidas", teste::Certificado("servidor.crt"), teste::Certificado("servidor.key"),
                          false, "mdfe@lumo.com.br");
    if (!smtp.Pronto()) GTEST_SKIP() << "servidor SMTP de teste indisponível (python3-aiosmtpd)";
    Simular();
    Emitido();
    TPesquisa(dm, dialogos).Executar(false, {});  // lista vazia (nenhum pendente): nada acontece
    ASSERT_TRUE(Tb().IsEmpty());
    Acoes().EnviarPorEmail({});
    EXPECT_FALSE(fs::exists(Pasta() / "recebidas" / "1.eml"));

    TPesquisa(dm, dialogos).Executar(true, {});
    config->Definir("edtSmtpHost", QString("localhost"));
    config->Definir("edtSmtpPort", QString::fromStdString(smtp.PortaTls()));
    config->Definir("edtSmtpUser", QString("mdfe@lumo.com.br"));
    config->Definir("edtSmtpPass", QString("segredo"));
    config->Definir("edtEmailAssunto", QString("DAMDFE"));
    componentes.LumoMail().ArquivoCA = teste::Certificado("ca.crt").string();
    dialogos.Responder(QString("cliente@exemplo.com.br"));
    Acoes().EnviarPorEmail({true, false, false});
    const fs::path eml = Pasta() / "recebidas" / "1.eml";
    ASSERT_TRUE(fs::exists(eml)) << (dialogos.Caixas.empty() ? "" : dialogos.Caixas.back().Texto.toStdString());
    const std::string pdf = (Pasta() / "XML" / (Motor().Manifestos().Items(0).NumID() + "-mdfe.pdf")).string();
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_NE(ts::LerArquivo(eml).find("Subject: DAMDFE"), std::string::npos);
}

}  // namespace
}  // namespace lumo::app
