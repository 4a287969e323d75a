// Impressão direta (numa impressora de arquivo PDF), trabalhos encadeados e a prévia.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "RelatorioDeTeste.h"
#include "core/Excecoes.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"

namespace lumo {
namespace {

using teste::Compactado;
using teste::TextoPdf;

class Impressao : public teste::RelatorioDeTeste {
  protected:
    void SetUp() override {
        teste::RelatorioDeTeste::SetUp();
        relatorio.SetLumoMDFe(&motor);
        relatorio.ArquivoImpressao = (pasta / "impressora.pdf").string();
    }
    TLumoMDFe motor;
};

TEST_F(Impressao, DiretaNaImpressoraDeArquivo) {
    auto mdfe = teste::Autorizado();
    relatorio.ImprimirDAMDFe(&mdfe);
    EXPECT_EQ(teste::PaginasPdf(relatorio.ArquivoImpressao), 1);
    EXPECT_NE(Compactado(TextoPdf(relatorio.ArquivoImpressao)).find("000.001.234"), std::string::npos);
}

TEST_F(Impressao, ImpressoraInexistenteFalhaComMensagem) {
    auto mdfe = teste::Autorizado();
    relatorio.ArquivoImpressao.clear();
    relatorio.Impressora = "Impressora que não existe";
    try {
        relatorio.ImprimirDAMDFe(&mdfe);
        FAIL() << "imprimiu numa impressora inexistente";
    } catch (const ELumoDFeException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Impressora não disponível", 0), 0u) << e.what();
    }
}

TEST_F(Impressao, ManifestosDoMotorNumTrabalhoComNumeracaoPropria) {
    try {
        relatorio.ImprimirDAMDFe();
        FAIL() << "imprimiu sem manifestos";
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(), "Nenhum relatorio foi inicializado.");
    }
    for (const int numero : {1234, 1235}) {
        auto& item = motor.Manifestos().Add();
        item.MDFe() = teste::Autorizado();
        item.MDFe().Ide.nMDF = numero;
    }
    relatorio.ImprimirDAMDFe();
    ASSERT_EQ(teste::PaginasPdf(relatorio.ArquivoImpressao), 2);
    for (const int pagina : {1, 2}) {
        const auto texto = Compactado(TextoPdf(relatorio.ArquivoImpressao, pagina));
        EXPECT_NE(texto.find(pagina == 1 ? "000.001.234" : "000.001.235"), std::string::npos);
        EXPECT_NE(texto.find("1 / 1"), std::string::npos);
    }
}

TEST_F(Impressao, PreviaAbreExportaEFecha) {
    auto mdfe = teste::Autorizado();
    relatorio.MostraPreview = true;
    const auto exportado = pasta / "exportado.pdf";
    std::string sugestao;
    relatorio.EscolherArquivoPDF = [&](const std::string& s) {
        sugestao = s;
        return exportado.string();
    };
    bool abriu = false;
    QTimer::singleShot(200, [&] {
        auto* janela = QApplication::activeModalWidget();
        if (!janela) return;
        abriu = true;
        for (auto* acao : janela->findChildren<QAction*>())
            if (acao->text() == "Exportar PDF") acao->trigger();
        janela->close();
    });
    relatorio.ImprimirDAMDFe(&mdfe);
    EXPECT_TRUE(abriu);
    EXPECT_EQ(sugestao, "DAMDFe - MDFe nº 000.001.234.pdf");
    EXPECT_NE(Compactado(TextoPdf(exportado.string())).find("000.001.234"), std::string::npos);
    EXPECT_NE(teste::MetadadosPdf(exportado.string()).find("<pdf:Keywords>Número:000.001.234"), std::string::npos);
}

}  // namespace
}  // namespace lumo
