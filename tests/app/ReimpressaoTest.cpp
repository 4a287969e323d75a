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
    TReimpressao Acoes() { return {dm, componentes, *ajustes, *fluxos, dialogos}; }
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

// O de contingência, com a autoridade fora e o XML apagado: reimpresso do banco, com o aviso.
TEST_F(Reimpressao, ContingenciaComOArquivoApagado) {
    sim::TOpcoesSimulador opcoes;
    opcoes.paralisadoAte = std::chrono::steady_clock::now() + std::chrono::hours(1);
    Simular(opcoes);
    Completo();
    dialogos.Responder(std::nullopt);
    dialogos.Responder(std::nullopt);
    dialogos.Responder(QString());  // emitir em contingência
    fluxos->Emitir(1);
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kEmContingencia) << dialogos.Caixas.back().Texto.toStdString();
    fs::remove(Tb().FieldByName("LocalXML").AsString());
    fs::remove(Pasta() / "impresso.pdf");
    Acoes().ImprimirDaMDFE();
    ASSERT_TRUE(fs::exists(Pasta() / "impresso.pdf")) << dialogos.Caixas.back().Texto.toStdString();
    if (ts::TemFerramentasPdf()) {
        EXPECT_NE(ts::TextoPdf((Pasta() / "impresso.pdf").string()).find("EMISSÃO EM CONTINGÊNCIA"), std::string::npos);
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
    EXPECT_TRUE(dialogos.Caixas.back().Texto.startsWith("100 - Autorizado o uso do MDF-e\nProtocolo: "))
        << dialogos.Caixas.back().Texto.toStdString();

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
    ajustes->Definir(TAjuste::SmtpHost, QString("localhost"));
    ajustes->Definir(TAjuste::SmtpPorta, QString::fromStdString(smtp.PortaTls()));
    ajustes->Definir(TAjuste::SmtpUsuario, QString("mdfe@lumo.com.br"));
    ajustes->Definir(TAjuste::SmtpSenha, QString("segredo"));
    ajustes->Definir(TAjuste::EmailAssunto, QString("DAMDFE"));
    componentes.LumoMail().ArquivoCA = teste::Certificado("ca.crt").string();
    ajustes->Definir(TAjuste::EmitenteRazao, QString("TRANSPORTES LUMO LTDA"));
    componentes.LumoMail().ArquivoCA = teste::Certificado("ca.crt").string();
    dialogos.Responder(QString("cliente@exemplo.com.br"));
    Acoes().EnviarPorEmail({true, false, false});
    const fs::path eml = Pasta() / "recebidas" / "1.eml";
    ASSERT_TRUE(fs::exists(eml)) << (dialogos.Caixas.empty() ? "" : dialogos.Caixas.back().Texto.toStdString());
    const std::string chave = Motor().Manifestos().Items(0).NumID();
    EXPECT_TRUE(fs::exists(Pasta() / "XML" / (chave + "-mdfe.pdf")));
    const std::string mensagem = ts::LerArquivo(eml);
    EXPECT_NE(mensagem.find("Subject: DAMDFE"), std::string::npos);
    EXPECT_NE(mensagem.find("TRANSPORTES LUMO LTDA"), std::string::npos);  // em nome da empresa
    const std::string anexos = teste::Anexos(eml);
    for (const std::string& anexo : {chave + "-mdfe.pdf ", std::string(".xml ")})
        EXPECT_NE(anexos.find(anexo), std::string::npos) << anexo << "\n" << anexos;
    EXPECT_EQ(dialogos.Caixas.back().Texto, "E-mail enviado para cliente@exemplo.com.br com o XML e o DAMDFE.");

    // A senha recusada é dita, e não vira sucesso.
    ajustes->Definir(TAjuste::SmtpSenha, QString("errada"));
    dialogos.Responder(QString("cliente@exemplo.com.br"));
    Acoes().EnviarPorEmail({true, false, false});
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "erro");
    EXPECT_TRUE(dialogos.Caixas.back().Texto.startsWith("O servidor de e-mail recusou o usuário ou a senha."));
    EXPECT_FALSE(fs::exists(Pasta() / "recebidas" / "2.eml"));
}

// Reimpresso depois de cancelado, o DAMDFE traz a marca de cancelado.
TEST_F(Reimpressao, CanceladoReimpressoComAMarca) {
    Simular();
    Emitido();
    dialogos.Responder(QString("Carga nao embarcada no veiculo"));
    fluxos->CancelarMDFe();
    ASSERT_EQ(Tb().FieldByName("Status").AsString(), kCancelada);
    fs::remove(Pasta() / "impresso.pdf");
    Acoes().ImprimirDaMDFE();
    ASSERT_TRUE(fs::exists(Pasta() / "impresso.pdf"));
    if (ts::TemFerramentasPdf()) {
        EXPECT_NE(ts::TextoPdf((Pasta() / "impresso.pdf").string()).find("MDF-e CANCELADO"), std::string::npos);
    }
    EXPECT_FALSE(componentes.DAMDFE().Cancelada);  // a marca não fica para o próximo
}

}  // namespace
}  // namespace lumo::app
