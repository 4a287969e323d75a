// O formulário de configurações de verdade, na plataforma sem tela.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "AplicacaoDeTeste.h"
#include "app/FrmConfigurar.h"
#include "core/Ini.h"
#include "support/Fixtures.h"

namespace lumo::app {
namespace {

class FrmConfigurar : public ::testing::Test {
  protected:
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TComponentes componentes{std::make_unique<TLumoMDFeDAMDFeClass>(), nullptr};
    TAjustes ajustes{pasta.Caminho(), pasta.Caminho(), "mdfe-app", pasta.Caminho() + "/chave"};
    TFrmConfigurar form{componentes, dialogos, ajustes};
};

TEST_F(FrmConfigurar, TodoControleDaTabelaComSeuTipo) {
    EXPECT_EQ(form.windowTitle(), "Configurações MDFe - NEW TARMO");
    for (const auto& campo : CamposConfig()) {
        SCOPED_TRACE(campo.Controle);
        QWidget* controle = form.findChild<QWidget*>(campo.Controle);
        ASSERT_NE(controle, nullptr);
        switch (campo.Ajuste().Tipo) {
            case TTipoAjuste::Texto:
                EXPECT_NE(qobject_cast<QLineEdit*>(controle), nullptr);
                break;
            case TTipoAjuste::Senha:
                ASSERT_NE(qobject_cast<QLineEdit*>(controle), nullptr);
                EXPECT_EQ(qobject_cast<QLineEdit*>(controle)->echoMode(), QLineEdit::Password);
                break;
            case TTipoAjuste::Logico:
                EXPECT_NE(qobject_cast<QCheckBox*>(controle), nullptr);
                break;
            case TTipoAjuste::Lista:
                ASSERT_NE(qobject_cast<QComboBox*>(controle), nullptr);
                EXPECT_EQ(qobject_cast<QComboBox*>(controle)->count(), campo.Ajuste().Itens->size());
                break;
            case TTipoAjuste::Numero:
                EXPECT_NE(qobject_cast<QSpinBox*>(controle), nullptr);
                break;
            case TTipoAjuste::Memo:
                EXPECT_NE(qobject_cast<QPlainTextEdit*>(controle), nullptr);
                break;
        }
    }
    for (const char* nome : {"sbtnCaminhoCert", "sbtnGetCert", "sbtnLogoMarca", "sbtnPathSalvar", "sbPathMDFe",
                             "sbPathEvento", "btnSalvarConfig", "CHEnvio", "CheckBox1", "PainelServicos"})
        EXPECT_NE(form.findChild<QWidget*>(nome), nullptr) << nome;
    EXPECT_EQ(form.findChild<QComboBox*>("cbVersaoDF")->currentText(), "ve300");
    EXPECT_EQ(form.findChild<QComboBox*>("cbUF")->currentText(), "SP");
}

// O que se muda nos controles chega ao motor e ao arquivo; a escolha de uma biblioteca
// aparece nas outras listas na hora.
TEST_F(FrmConfigurar, ControlesLigadosAoMotorEAoArquivo) {
    auto* ssl = form.findChild<QComboBox*>("cbSSLLib");
    ssl->setCurrentIndex(static_cast<int>(TSSLLib::libWinCrypt));
    Q_EMIT ssl->activated(ssl->currentIndex());
    EXPECT_EQ(form.findChild<QComboBox*>("cbHttpLib")->currentText(), "httpWinHttp");
    EXPECT_TRUE(form.findChild<QComboBox*>("cbSSLType")->isEnabled());

    form.findChild<QLineEdit*>("edtAguardar")->clear();
    teste::Digitar(form.findChild<QLineEdit*>("edtAguardar"), "7");
    QTest::mouseClick(form.findChild<QPushButton*>("btnSalvarConfig"), Qt::LeftButton);
    EXPECT_EQ(componentes.LumoMDFe().Configuracoes().WebServices().AguardarConsultaRet, 7000u);
    const TIniTexto ini(lumo::teste::LerArquivo(std::filesystem::path(pasta.Caminho()) / "mdfe-app.ini"));
    EXPECT_EQ(ini.LerTexto("WebService", "Aguardar"), "7");
    EXPECT_EQ(ini.LerTexto("Certificado", "SSLLib"), "4");

    // Um texto que não converte: a caixa de erro, e o formulário segue.
    form.findChild<QLineEdit*>("edtTentativas")->clear();
    teste::Digitar(form.findChild<QLineEdit*>("edtTentativas"), "x");
    QTest::mouseClick(form.findChild<QPushButton*>("btnSalvarConfig"), Qt::LeftButton);
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Texto, "'x' não é um valor inteiro válido");
}

TEST_F(FrmConfigurar, SeletorPeloBotao) {
    dialogos.Responder(QString("/c/empresa.pfx"));
    QTest::mouseClick(form.findChild<QToolButton*>("sbtnCaminhoCert"), Qt::LeftButton);
    EXPECT_EQ(form.findChild<QLineEdit*>("edtCaminho")->text(), "/c/empresa.pfx");
    QTest::mouseClick(form.findChild<QCheckBox*>("CHEnvio"), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(pasta.Caminho()) / "CHEnvio.txt"));
}

}  // namespace
}  // namespace lumo::app
