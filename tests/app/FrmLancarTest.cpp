// O formulário de lançamento de CT-e de verdade, na plataforma sem tela: o painel, as
// maiúsculas, a grade editável e o seletor de cidade.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "AplicacaoDeTeste.h"
#include "app/Aplicacao.h"

namespace lumo::app {
namespace {

TEST(FrmLancar, PainelGradeESeletorDeCidade) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    auto& dm = aplicacao.DM1();
    dm.TbMDFE.Insert();
    dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString("XYZ9A87");
    dm.TbMDFE.Post();
    dm.TbMDFEAfterScroll();
    auto& form = aplicacao.FrmLancarCTE();
    form.show();
    auto* painel = form.findChild<QWidget*>("PainelEntrada");
    EXPECT_FALSE(painel->isEnabled());

    dialogos.Responder(QString());
    QTest::mouseClick(form.findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(painel->isEnabled());
    EXPECT_EQ(form.findChild<QLineEdit*>("PlacaUnTransporte")->text(), "XYZ9A87");
    EXPECT_EQ(form.findChild<QComboBox*>("TipoUnTransporte")->currentText(), "Rodo. Tracao");
    auto* lacre = form.findChild<QLineEdit*>("NumLacre");
    lacre->clear();
    teste::Digitar(lacre, "lacre 12");
    EXPECT_EQ(lacre->text(), "LACRE 12");
    teste::Digitar(form.findChild<QLineEdit*>("ChaveCTE"), "41261212345678000195570010000000111102030405");
    teste::Digitar(form.findChild<QLineEdit*>("ValorCTE"), "1.250,5");

    // A cidade pelo seletor, com a entrada em inclusão.
    QTest::mouseClick(form.findChild<QToolButton*>("SpeedButton3Cidade"), Qt::LeftButton);
    teste::Digitar(form.findChild<QLineEdit*>("Edit1"), "curitiba");
    QTest::mouseClick(form.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    EXPECT_EQ(form.findChild<QLineEdit*>("MunDescarga")->text(), "CURITIBA");

    QTest::mouseClick(form.findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);  // grava; a próxima, não
    auto* grade = form.findChild<QTableWidget*>("DBGrid1");
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->item(0, 1)->text(), "1.250,50");  // dinheiro com duas casas
    EXPECT_EQ(dm.TbMDFE.FieldByName("QtdCTE").AsInteger(), 1);
    grade->item(0, 3)->setText("ABC1D23");  // a célula editada grava na linha
    EXPECT_EQ(dm.TbMDFECTE.FieldByName("PlacaUnTransporte").AsString(), "ABC1D23");

    // Um segundo CT-e; o clique na primeira linha a faz corrente, e é ela que sai.
    dialogos.Responder(QString());
    QTest::mouseClick(form.findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);
    teste::Digitar(form.findChild<QLineEdit*>("ChaveCTE"), "41261212345678000195570010000000121102030405");
    teste::Digitar(form.findChild<QLineEdit*>("ValorCTE"), "100");
    QTest::mouseClick(form.findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(grade->rowCount(), 2);
    EXPECT_EQ(dm.TbMDFECTE.RecNo(), 2);
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualItemRect(grade->item(0, 0)).center());
    EXPECT_EQ(dm.TbMDFECTE.RecNo(), 1);
    dialogos.Responder(QString());
    QTest::mouseClick(form.findChild<QPushButton*>("SpeedButton2"), Qt::LeftButton);
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->item(0, 0)->text(), "41261212345678000195570010000000121102030405");
    EXPECT_EQ(dm.TbMDFE.FieldByName("QtdCTE").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(dm.TbMDFE.FieldByName("ValorTotal").AsFloat(), 100.0);
    form.hide();
}

// O menu das NF-e abre também fora da edição, quando o painel está desabilitado: pela lista.
TEST(FrmLancar, MenuDasNotasAbrePelaListaComOPainelDesabilitado) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    auto& form = aplicacao.FrmLancarNFE();
    form.show();
    ASSERT_FALSE(form.findChild<QWidget*>("PainelEntrada")->isEnabled());
    auto* grade = form.findChild<QTableWidget*>("DBGrid1");
    ASSERT_EQ(grade->contextMenuPolicy(), Qt::CustomContextMenu);
    auto* menu = form.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList acoes;
    for (const QAction* a : menu->actions()) acoes << a->text();
    EXPECT_EQ(acoes, (QStringList{"Verificar município na NF-E", "Incluir nos descarregamentos"}));
    Q_EMIT grade->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    form.hide();
}

}  // namespace
}  // namespace lumo::app
