// As caixas de verdade: botões em português, filtro de arquivos traduzido, pasta escolhida.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <functional>

#include "PastaDoTeste.h"
#include "app/DialogosQt.h"

namespace lumo::app {
namespace {

// Roda `acao` sobre a caixa modal assim que ela aparecer.
template <class Caixa>
void QuandoAbrir(std::function<void(Caixa&)> acao) {
    // The zero timer fires only once an event loop runs, which happens inside the modal box's own
    // loop. So this must be called before the call that opens the box, since that call blocks
    // until the box closes.
    QTimer::singleShot(0, [acao] {
        // The cast picks the wanted box type among all top-level windows and the visibility check
        // skips hidden ones; the action runs on the first match only.
        for (auto* janela : QApplication::topLevelWidgets())
            if (auto* caixa = qobject_cast<Caixa*>(janela); caixa && caixa->isVisible()) return acao(*caixa);
        ADD_FAILURE() << "caixa não apareceu";
    });
}

QStringList Botoes(QWidget& caixa) {
    QStringList textos;
    // The search goes down the whole widget tree, so buttons nested in a button box are found too;
    // icon-only buttons have no text and are left out.
    for (auto* botao : caixa.findChildren<QAbstractButton*>())
        if (!botao->text().isEmpty()) textos << botao->text();
    return textos;
}

TEST(DialogosQt, PerguntaSimNaoEmPortugues) {
    TDialogosQt dialogos;
    QStringList vistos;
    QuandoAbrir<QMessageBox>([&](QMessageBox& caixa) {
        vistos = Botoes(caixa);
        // The button is looked up by its standard role, so the click works whatever the label
        // says; it also closes the box and lets the blocked call return.
        caixa.button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(dialogos.PerguntarSimNao("Deseja imprimir o DAMDFE?"));
    EXPECT_TRUE(vistos.contains("Sim") && vistos.contains("Não")) << vistos.join(",").toStdString();
}

TEST(DialogosQt, AbrirArquivoComOFiltroDoQtEEscolherPasta) {
    teste::PastaDoTeste pasta;
    const QString arquivo = QString::fromStdString(pasta.Caminho()) + "/1-mdfe.xml";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the dialog looks for it.
    std::ofstream(arquivo.toStdString()) << "<MDFe/>";
    TDialogosQt dialogos;
    QStringList filtros, botoes;
    QuandoAbrir<QFileDialog>([&](QFileDialog& caixa) {
        // Filters and labels are copied while the dialog is still open, because the checks run
        // after it has closed.
        filtros = caixa.nameFilters();
        botoes = Botoes(caixa);
        caixa.selectFile(arquivo);
        static_cast<QDialog&>(caixa).accept();  // o accept do QFileDialog, pela base pública
    });
    // The filter alternates description and pattern, separated by bars: these four pieces must
    // become the two name filters checked below.
    const auto escolhido = dialogos.AbrirArquivo({"Selecione o MDFe", "xml",
                                                  "Arquivos MDFe (*-mdfe.xml)|*-mdfe.xml|Arquivos XML (*.xml)|*.xml",
                                                  QString::fromStdString(pasta.Caminho())});
    EXPECT_EQ(escolhido, arquivo);
    EXPECT_EQ(filtros, (QStringList{"Arquivos MDFe (*-mdfe.xml)", "Arquivos XML (*.xml)"}));
    EXPECT_TRUE(botoes.contains("Abrir") && botoes.contains("Cancelar")) << botoes.join(",").toStdString();

    QuandoAbrir<QFileDialog>([&](QFileDialog& caixa) { caixa.reject(); });
    EXPECT_EQ(dialogos.EscolherPasta("Pasta dos PDF", QString::fromStdString(pasta.Caminho())), std::nullopt);
    // Nothing is selected before accepting, so the result must be the initial folder itself.
    QuandoAbrir<QFileDialog>([&](QFileDialog& caixa) {
        EXPECT_EQ(caixa.fileMode(), QFileDialog::Directory);
        static_cast<QDialog&>(caixa).accept();  // o accept do QFileDialog, pela base pública
    });
    EXPECT_EQ(dialogos.EscolherPasta("Pasta dos PDF", QString::fromStdString(pasta.Caminho())),
              QString::fromStdString(pasta.Caminho()));
}

}  // namespace
}  // namespace lumo::app
