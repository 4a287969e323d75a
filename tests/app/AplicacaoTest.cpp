// A aplicação inteira sob a plataforma sem tela: partida, menu, contador e editor.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/Aplicacao.h"
#include "AplicacaoDeTeste.h"

namespace lumo::app {
namespace {

using banco::TEstadoDataset;

int Perguntas(const teste::TDialogosRoteiro& dialogos) {
    int n = 0;
    for (const auto& c : dialogos.Caixas)
        n += c.Tipo == "entrada MDF-e" && c.Texto == "Digite o último número da MDF-e emitida";
    return n;
}

void MostrarMenu(TAplicacao& aplicacao) {
    aplicacao.FrmMenu().show();
    QCoreApplication::processEvents();
    aplicacao.FrmMenu().hide();
}

TEST(Aplicacao, ContadorVazioPerguntaUmaVez) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    {
        TAplicacao aplicacao(dialogos, pasta.Caminho());
        MostrarMenu(aplicacao);  // cancelada: nada gravado
        EXPECT_EQ(aplicacao.DM1().UltimoNumero(), 0);
        dialogos.Responder(QString(" 41 "));
        MostrarMenu(aplicacao);
        EXPECT_EQ(aplicacao.DM1().UltimoNumero(), 41);
        MostrarMenu(aplicacao);
    }
    TAplicacao deNovo(dialogos, pasta.Caminho());
    MostrarMenu(deNovo);
    EXPECT_EQ(Perguntas(dialogos), 2);
}

TEST(Aplicacao, NovaMDFeMostraOEditorComOsValoresIniciais) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    auto& editor = aplicacao.FrmCadMDFE();
    std::map<std::string, QString> vistos;
    bool visivel = false;
    TEstadoDataset estado{};
    QTimer::singleShot(0, [&] {
        visivel = editor.isVisible();
        estado = aplicacao.DM1().TbMDFE.State();
        for (const char* lista : {"TipoEmissao", "Modal", "UFIni", "VeiculoTracaoTipoRod", "VeiculoTracaoTipoCarga"})
            vistos[lista] = editor.findChild<QComboBox*>(lista)->currentText();
        for (const char* campo : {"VeiculoTracaoCodInt", "MunCarreg", "CodMunCarreg"})
            vistos[campo] = editor.findChild<QLineEdit*>(campo)->text();
        editor.close();  // a pergunta de salvar é cancelada: a linha nova some
    });
    QTest::mouseClick(aplicacao.FrmMenu().NovaMDFe(), Qt::LeftButton);
    EXPECT_TRUE(visivel);
    EXPECT_EQ(estado, TEstadoDataset::dsInsert);
    const std::map<std::string, QString> esperados{{"TipoEmissao", "Transp. Carga Propria"},
                                                   {"Modal", "Rodoviario"},
                                                   {"UFIni", ""},
                                                   {"VeiculoTracaoTipoRod", "Cavalo Mecanico"},
                                                   {"VeiculoTracaoTipoCarga", "Fechada"},
                                                   {"VeiculoTracaoCodInt", "001"},
                                                   {"MunCarreg", ""},
                                                   {"CodMunCarreg", ""}};
    EXPECT_EQ(vistos, esperados);
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Atenção! Deseja salvar as alterações feitas nesse registro?");
    EXPECT_EQ(aplicacao.DM1().TbMDFE.State(), TEstadoDataset::dsBrowse);
    EXPECT_TRUE(aplicacao.DM1().TbMDFE.IsEmpty());
}

TEST(Aplicacao, CodigoDeCidadeQueNaoENumeroDeixaALinhaSemGravar) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    TMenuPrincipal menu(aplicacao.DM1(), dialogos);
    EXPECT_ANY_THROW(menu.NovaMDFe({"PR", "Curitiba", "Curitiba"}));
    EXPECT_EQ(aplicacao.DM1().TbMDFE.State(), TEstadoDataset::dsInsert);
    EXPECT_EQ(aplicacao.DM1().TbMDFE.FieldByName("UFIni").AsString(), "PR");
    aplicacao.DM1().TbMDFE.Cancel();
    menu.NovaMDFe({"PR", "4106902", "Curitiba"});
    EXPECT_EQ(aplicacao.DM1().TbMDFE.FieldByName("CodMunCarreg").AsInteger(), 4106902);
    EXPECT_EQ(aplicacao.DM1().TbMDFE.FieldByName("MunCarreg").AsString(), "Curitiba");
}

}  // namespace
}  // namespace lumo::app
