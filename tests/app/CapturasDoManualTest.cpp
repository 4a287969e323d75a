// As figuras do manual do usuário, tiradas das janelas de verdade com um manifesto de
// exemplo: refeitas a cada execução, mostram as telas como elas estão. Vão para a pasta de
// MDFE_CAPTURAS (scripts/capturas-do-manual.sh aponta para docs/manual/imagens) ou, sem ela,
// para a pasta de compilação.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>

#include "AplicacaoDeTeste.h"
#include "app/Aplicacao.h"
#include "app/Form2.h"
#include "app/FrmCadMDFE.h"
#include "app/FrmConfigurar.h"
#include "app/FrmLancar.h"
#include "app/FrmMenu.h"
#include "app/logica/MenuPrincipal.h"

namespace lumo::app {
namespace {

namespace fs = std::filesystem;

fs::path Destino() {
    const char* pasta = std::getenv("MDFE_CAPTURAS");
    return pasta && *pasta ? fs::path(pasta) : fs::path(MDFE_CAPTURAS_PADRAO);
}

// Os dados de uma transportadora de exemplo, como o usuário os digita.
void ConfigurarEmitente(TConfiguracoesApp& c) {
    const std::pair<const char*, const char*> campos[] = {
        {"edtCaminho", "/home/escritorio/certificado/transportadora.pfx"},
        {"edtEmitCNPJ", "11222333000181"},
        {"edtEmitIE", "9012345678"},
        {"edtEmitRazao", "TRANSPORTES EXEMPLO LTDA"},
        {"edtEmitFantasia", "EXEMPLO CARGAS"},
        {"edtEmitFone", "4133334444"},
        {"edtEmitCEP", "80010000"},
        {"edtEmitLogradouro", "RUA XV DE NOVEMBRO"},
        {"edtEmitNumero", "100"},
        {"edtEmitBairro", "CENTRO"},
        {"edtEmitCodCidade", "4106902"},
        {"edtEmitCidade", "CURITIBA"},
        {"edtEmitUF", "PR"},
        {"edtArquivoServicos", "/opt/lumo-mdfe/simulador/LumoMDFeServicos.ini"},
        {"edtArquivoCA", "/opt/lumo-mdfe/simulador/ac.crt"},
    };
    for (const auto& [controle, valor] : campos) c.Definir(controle, QString(valor));
}

// Um manifesto em digitação, com um CT-e, uma NF-e e o percurso.
void PreencherManifesto(TAplicacao& aplicacao, teste::TDialogosRoteiro& dialogos) {
    auto& dm = aplicacao.DM1();
    TMenuPrincipal(dm, dialogos).NovaMDFe(aplicacao.Ajustes().Emitente());
    const std::pair<const char*, const char*> campos[] = {
        {"UFFim", "SP"},
        {"CodMunDescarga", "3550308"},
        {"MunDescarga", "SAO PAULO"},
        {"RNTRC", "12345678"},
        {"VeiculoTracaoPlaca", "ABC1D23"},
        {"VeiculoTracaoRenavan", "123456789"},
        {"VeiculoTracaoTara", "8500"},
        {"VeiculoTracaoCapacidade", "25000"},
        {"VeiculoTracaoUF", "PR"},
        {"CondutorNome", "JOAO DA SILVA"},
        {"CondutorCPF", "52998224725"},
        {"UFPer", "SC\r\n"},
        {"UnidadeMedidaCarga", "KG"},
    };
    for (const auto& [coluna, valor] : campos) dm.TbMDFE.FieldByName(coluna).SetAsString(valor);
    dm.TbMDFE.Post();
    const long long id = dm.TbMDFE.FieldByName("ID").AsInteger();
    for (auto [conjunto, coluna, chave] :
         {std::tuple{&dm.TbMDFECTE, "ChaveCTE", "41261211222333000181570010000000111000000117"},
          {&dm.TbMDFENFE, "ChaveNFE", "41261211222333000181550010000000121000000120"}}) {
        conjunto->Insert();
        conjunto->FieldByName("IDMdfe").SetAsInteger(id);
        conjunto->FieldByName(coluna).SetAsString(chave);
        conjunto->FieldByName(conjunto == &dm.TbMDFECTE ? "ValorCTE" : "ValorNFE").SetAsFloat(12500.5);
        conjunto->FieldByName("CodMunDescarga").SetAsInteger(3550308);
        conjunto->FieldByName("MunDescarga").SetAsString("SAO PAULO");
        conjunto->Post();
    }
    dm.AtualizarTotais();
    dm.TbMDFEAfterScroll();
}

// Cada janela no tamanho em que cabe numa tela de 1366 × 768, desenhada como aparece.
void Capturar(QWidget& janela, const char* nome, QSize tamanho) {
    janela.resize(tamanho);
    janela.show();
    QApplication::processEvents();
    const QString arquivo = QString::fromStdString((Destino() / nome).string());
    ASSERT_TRUE(janela.grab().save(arquivo, "PNG")) << arquivo.toStdString();
    // A janela pode se ajustar à tela (a sem tela tem 800 × 800): a figura é o que se vê.
    EXPECT_EQ(QImage(arquivo).size(), janela.size()) << nome;
    janela.hide();
}

TEST(Manual, CapturasDasTelas) {
    fs::create_directories(Destino());
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    Capturar(aplicacao.FrmMenu(), "01-menu.png", aplicacao.FrmMenu().size());

    auto& configuracoes = aplicacao.FrmConfigurar();
    ConfigurarEmitente(configuracoes.Logica());
    configuracoes.Atualizar();
    for (const auto& [aba, nome] : {std::pair{"Certificado", "02-configuracoes-certificado.png"},
                                    {"Emitente", "03-configuracoes-emitente.png"},
                                    {"WebService", "04-configuracoes-webservice.png"}}) {
        configuracoes.MostrarAba(aba);
        Capturar(configuracoes, nome, {1200, 660});
    }

    PreencherManifesto(aplicacao, dialogos);
    dialogos.Responder(QString("41"));  // o último número emitido, perguntado na primeira vez
    auto& editor = aplicacao.FrmCadMDFE();
    editor.Atualizar();
    Capturar(editor, "05-editor.png", {1300, 740});
    aplicacao.FrmLancarNFE().Atualizar();
    Capturar(aplicacao.FrmLancarNFE(), "06-lancar-nfe.png", {900, 620});
    editor.show();
    editor.MostrarEventos();
    QApplication::processEvents();
    Capturar(editor, "07-eventos.png", {1300, 740});
    aplicacao.Form2().Atualizar();
    Capturar(aplicacao.Form2(), "08-pesquisa.png", {1200, 600});
    for (const auto& caixa : dialogos.Caixas)
        EXPECT_TRUE(caixa.Tipo != "erro" && caixa.Tipo != "aviso") << caixa.Texto.toStdString();
}

}  // namespace
}  // namespace lumo::app
