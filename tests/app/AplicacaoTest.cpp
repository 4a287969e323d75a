// A aplicação inteira sob a plataforma sem tela: partida, menu, contador e editor.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "AplicacaoDeTeste.h"
#include "app/Aplicacao.h"
#include "app/FundoDaPesquisa.h"
#include "engine/RelogioDeTeste.h"

namespace lumo::app {
namespace {

using banco::TEstadoDataset;

// Counts only the boxes that match both the kind and the text of the counter question, so other
// dialogs in the script do not disturb the total. Each comparison adds 1 or 0.
int Perguntas(const teste::TDialogosRoteiro& dialogos) {
    int n = 0;
    for (const auto& c : dialogos.Caixas)
        n += c.Tipo == "entrada MDF-e" && c.Texto == "Digite o último número da MDF-e emitida";
    return n;
}

// One showing of the menu: the pending events run before it is hidden again, so whatever the
// showing queued has happened when this returns. Hiding it lets the next call count as a new
// showing.
void MostrarMenu(TAplicacao& aplicacao) {
    aplicacao.FrmMenu().show();
    QCoreApplication::processEvents();
    aplicacao.FrmMenu().hide();
}

// The question returns while the counter is empty and stops once a number is stored. The first
// showing has no scripted answer and leaves 0; the second gets " 41 ", whose spaces must not
// matter, and stores 41.
TEST(Aplicacao, ContadorVazioPerguntaUmaVez) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    {
        // The block destroys this application before deNovo opens the same folder, so the second
        // one can know the number only from what was stored there.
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
    // The dialogs outlive both applications, so this is the total over four showings: one
    // cancelled, one answered, and none for the third or for the new application.
    EXPECT_EQ(Perguntas(dialogos), 2);
}

TEST(Aplicacao, NovaMDFeMostraOEditorComOsValoresIniciais) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    auto& editor = aplicacao.FrmCadMDFE();
    // What the editor shows is copied into these variables while it is open and checked after it
    // has closed.
    std::map<std::string, QString> vistos;
    bool visivel = false;
    TEstadoDataset estado{};
    // Queued before the click because the click does not return until the editor closes: this runs
    // inside it, reads the controls and closes the window. Queued afterwards, it would never get
    // the chance.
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
    // Comparing whole maps also pins the fields that must start empty, such as UFIni and
    // MunCarreg.
    const std::map<std::string, QString> esperados{{"TipoEmissao", "Transp. Carga Propria"},
                                                   {"Modal", "Rodoviario"},
                                                   {"UFIni", ""},
                                                   {"VeiculoTracaoTipoRod", "Cavalo Mecanico"},
                                                   {"VeiculoTracaoTipoCarga", "Fechada"},
                                                   {"VeiculoTracaoCodInt", "001"},
                                                   {"MunCarreg", ""},
                                                   {"CodMunCarreg", ""}};
    EXPECT_EQ(vistos, esperados);
    // Closing asked whether to save; with no answer scripted the inserted row is discarded, which
    // leaves the table in browse state and empty.
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Atenção! Deseja salvar as alterações feitas nesse registro?");
    EXPECT_EQ(aplicacao.DM1().TbMDFE.State(), TEstadoDataset::dsBrowse);
    EXPECT_TRUE(aplicacao.DM1().TbMDFE.IsEmpty());
}

// The state is fixed at PR, so the cases differ only in the city and its code.
TDadosEmitente EmitenteEm(const std::string& codigoCidade, const std::string& cidade) {
    TDadosEmitente e;
    e.CodigoCidade = codigoCidade;
    e.Cidade = cidade;
    e.UF = "PR";
    return e;
}

// A city name given as the code makes NovaMDFe throw midway: the row stays in insert state with
// UFIni already filled in. After a Cancel, the same menu must accept a numeric code.
TEST(Aplicacao, CodigoDeCidadeQueNaoENumeroDeixaALinhaSemGravar) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    // A menu of its own over the application's data, so that the issuer can be passed in directly.
    TMenuPrincipal menu(aplicacao.DM1(), dialogos);
    EXPECT_ANY_THROW(menu.NovaMDFe(EmitenteEm("Curitiba", "Curitiba")));
    EXPECT_EQ(aplicacao.DM1().TbMDFE.State(), TEstadoDataset::dsInsert);
    EXPECT_EQ(aplicacao.DM1().TbMDFE.FieldByName("UFIni").AsString(), "PR");
    // Drops the half-filled row, so the next call starts a fresh one.
    aplicacao.DM1().TbMDFE.Cancel();
    lumo::teste::TRelogioDeTeste relogio;  // o manifesto novo é datado pelo relógio dado
    // Two days past the clock's starting point, so a date stuck at that start would not pass.
    relogio.Esperar(std::chrono::hours(48));
    aplicacao.DM1().SetRelogio(relogio);
    menu.NovaMDFe(EmitenteEm("4106902", "Curitiba"));
    // The field holds the date alone, hence the comparison without the time of day.
    EXPECT_EQ(aplicacao.DM1().TbMDFE.FieldByName("Data").AsDateTime(), relogio.Agora().SomenteData());
    EXPECT_EQ(aplicacao.DM1().TbMDFE.FieldByName("CodMunCarreg").AsInteger(), 4106902);
    EXPECT_EQ(aplicacao.DM1().TbMDFE.FieldByName("MunCarreg").AsString(), "Curitiba");
}

// Um "Quimo.udl" que aponta para um servidor fora do ar: a mensagem do banco numa caixa de
// erro, e nenhuma aplicação (o programa sai com 1).
TEST(Aplicacao, BancoQueNaoAbreViraCaixaDeErro) {
    teste::PastaDoTeste pasta;
    // Port 1 on the local machine stands for the dead server. Binary mode keeps the "\r\n" line
    // ends exactly as written.
    std::ofstream(std::filesystem::path(pasta.Caminho()) / "Quimo.udl", std::ios::binary)
        << "[oledb]\r\nProvider=LumoPostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=quimo;User ID=quimo;"
           "Password=x\r\n";
    teste::TDialogosRoteiro dialogos;
    // The failure comes back as a null pointer plus one box, not as an exception.
    EXPECT_EQ(TAplicacao::Iniciar(dialogos, pasta.Caminho()), nullptr);
    ASSERT_EQ(dialogos.Caixas.size(), 1u);
    EXPECT_EQ(dialogos.Caixas[0].Tipo, "erro");
    // Only the start of the message is compared, the part that names the server and the database;
    // the reason after the line break is left free.
    EXPECT_TRUE(dialogos.Caixas[0].Texto.startsWith(
        "Não foi possível conectar ao banco de dados (127.0.0.1:1, banco quimo):\n"))
        << dialogos.Caixas[0].Texto.toStdString();
}

// No banco de um cliente sem as tabelas do ERP, a partida avisa quais faltam.
TEST(Aplicacao, TabelasDoErpAusentesSaoAvisadas) {
    teste::PastaDoTeste pasta;
    // The provider is SQLite, but the link comes from a file, so Embutido stays false and the
    // database is treated as a client's: the ERP tables are reported, not created.
    std::ofstream(std::filesystem::path(pasta.Caminho()) / "Quimo.udl", std::ios::binary)
        << "[oledb]\r\nProvider=LumoSQLite;Data Source=cliente.db\r\n";
    teste::TDialogosRoteiro dialogos;
    const auto aplicacao = TAplicacao::Iniciar(dialogos, pasta.Caminho());
    // Missing tables do not stop the start: the application exists and the single box is a
    // warning.
    ASSERT_NE(aplicacao, nullptr);
    ASSERT_EQ(dialogos.Caixas.size(), 1u);
    EXPECT_EQ(dialogos.Caixas[0].Tipo, "aviso");
    EXPECT_TRUE(dialogos.Caixas[0].Texto.contains("venda, cli_fornec")) << dialogos.Caixas[0].Texto.toStdString();
}

// A pesquisa abre no dia do relógio da aplicação, o mesmo que data os manifestos novos.
TEST(Aplicacao, PesquisaAbreNoDiaDoRelogio) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    lumo::teste::TRelogioDeTeste relogio;
    // Moves the clock off its starting day and installs it before the search is shown, since the
    // dates are taken on opening.
    relogio.Esperar(std::chrono::hours(48));
    aplicacao.DM1().SetRelogio(relogio);
    aplicacao.Form2().show();
    const auto dia = relogio.Agora().Decodificar();
    const auto datas = aplicacao.Form2().findChildren<QDateTimeEdit*>();
    // Without this count the loop below would pass even if no date field were found.
    ASSERT_EQ(datas.size(), 2);
    for (const auto* data : datas) EXPECT_EQ(data->date(), QDate(dia.ano, dia.mes, dia.dia));
    aplicacao.Form2().close();
}

// Fechar o menu termina o programa, mesmo com a pesquisa e as configurações abertas.
TEST(Aplicacao, FecharOMenuTerminaComOutrasJanelasAbertas) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    aplicacao.FrmMenu().show();
    aplicacao.Form2().show();
    aplicacao.FrmConfigurar().show();
    // Queued before exec, which blocks: the menu is closed from inside the running loop, with the
    // other two windows still open.
    QTimer::singleShot(0, [&] { aplicacao.FrmMenu().close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // sem o fim, o teste não trava
    // 0 means that closing the menu ended the loop; 99 would mean that the time limit did.
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// O console nas configurações: os 17 botões na ordem, em linhas de três; a área de
// respostas mostra o que os fluxos escreveram; a janela de status segue o motor.
TEST(Aplicacao, ConsoleDeServicosEJanelaDeStatus) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    auto* painel = aplicacao.FrmConfigurar().PainelServicos();
    // Reading order, left to right and top to bottom; the position in this list is the expected
    // place in the grid.
    const char* ordem[] = {"btnStatusServ",
                           "btnGerarMDFe",
                           "btnValidarXML",
                           "btnCriarEnviar",
                           "btnConsultarRecibo",
                           "btnConsultar",
                           "btnConsultarChave",
                           "btnEncerramento",
                           "btnCancelamento",
                           "btnImprimir",
                           "btnGerarPDF",
                           "btnEnviarMDFeEmail",
                           "btnImprimirEvento",
                           "btnGerarPDFEvento",
                           "btnEnviarEventoEmail",
                           "btnAdicionarProtocolo",
                           "Button1"};
    auto* grade = painel->findChild<QGridLayout*>();
    ASSERT_NE(grade, nullptr);
    for (int i = 0; i < 17; ++i) {
        auto* botao = painel->findChild<QPushButton*>(ordem[i]);
        ASSERT_NE(botao, nullptr) << ordem[i];
        int linha = 0, coluna = 0, a = 0, b = 0;
        grade->getItemPosition(grade->indexOf(botao), &linha, &coluna, &a, &b);
        // Row and column must give back the position in the list: btnEncerramento is number 7, so
        // row 2, column 1 (2 * 3 + 1).
        EXPECT_EQ(linha * 3 + coluna, i) << ordem[i];
    }
    auto& fluxos = aplicacao.Fluxos();
    // The response is put straight into the shared field, so the display can be checked without
    // calling a service.
    fluxos.Respostas.MemoResp = "<retConsStatServMDFe><cStat>107</cStat></retConsStatServMDFe>";
    fluxos.MostrarXmlResposta();
    auto* xml = painel->findChild<QPlainTextEdit*>("WBResposta");
    // The line break and two spaces prove that the XML was indented under its root; MemoResp must
    // still show the text as received.
    EXPECT_TRUE(xml->toPlainText().contains("\n  <cStat>107</cStat>")) << xml->toPlainText().toStdString();
    EXPECT_EQ(painel->findChild<QPlainTextEdit*>("MemoResp")->toPlainText(), fluxos.Respostas.MemoResp);

    // Sem serviço configurado: a caixa de erro, e a janela de status some no fim.
    QTest::mouseClick(painel->findChild<QPushButton*>("btnStatusServ"), Qt::LeftButton);
    ASSERT_FALSE(dialogos.Caixas.empty());
    EXPECT_EQ(dialogos.Caixas.back().Tipo, "erro");
    EXPECT_FALSE(aplicacao.FrmStatus().isVisible());
    // Notices are handed directly to the window: a query makes it visible with its text, and the
    // idle one hides it.
    aplicacao.FrmStatus().Aplicar(AvisoDeStatus(TStatusLumoMDFe::stMDFeConsulta));
    EXPECT_TRUE(aplicacao.FrmStatus().isVisible());
    EXPECT_EQ(aplicacao.FrmStatus().Texto(), "Consultando MDFe...");
    EXPECT_EQ(aplicacao.FrmStatus().size(), QSize(481, 94));
    aplicacao.FrmStatus().Aplicar(AvisoDeStatus(TStatusLumoMDFe::stMDFeIdle));
    EXPECT_FALSE(aplicacao.FrmStatus().isVisible());
}

// A pesquisa: a grade do próprio TbMDFE, os filtros, e o duplo clique abre o editor na
// linha; o que muda no editor aparece na grade.
TEST(Aplicacao, PesquisaEEditorNaMesmaLinha) {
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao(dialogos, pasta.Caminho());
    auto& tb = aplicacao.DM1().TbMDFE;
    // Two rows with a number and a status, and a third with both empty, which the approved filter
    // must leave out.
    for (const char* numero : {"1", "2", ""}) {
        tb.Insert();
        tb.FieldByName("NumMDFE").SetAsString(numero);
        tb.FieldByName("Status").SetAsString(*numero ? "MDFE EM TRÂNSITO" : "");
        tb.Post();
    }
    auto& pesquisa = aplicacao.Form2();
    pesquisa.show();
    auto* grade = pesquisa.findChild<QTableWidget*>("DBGrid1");
    EXPECT_EQ(grade->rowCount(), 3);
    {  // a célula mostra o pedaço do quadro de fundo que está atrás dela, e o texto em preto
        // Puts the selection on the last row, so the cell examined in row 1 is painted without the
        // highlight.
        grade->setCurrentCell(2, 0);
        const QImage janela = pesquisa.grab().toImage();
        const QImage fundo = FundoDaPesquisa(pesquisa.size()).toImage();
        const QRect celula = grade->visualItemRect(grade->item(1, 0));  // "1", fora da seleção
        // Three pixels in from the bottom right corner, clear of the text, so the pixel there
        // belongs to the background. It is converted to window coordinates because both images
        // cover the whole window.
        const QPoint canto = grade->viewport()->mapTo(&pesquisa, celula.bottomRight() - QPoint(3, 3));
        EXPECT_EQ(janela.pixel(canto), fundo.pixel(canto));
        // Were the background white at this point, an opaque white cell would pass the comparison
        // above.
        EXPECT_NE(fundo.pixel(canto), qRgb(255, 255, 255));
        bool textoPreto = false;
        const QRect naJanela(grade->viewport()->mapTo(&pesquisa, celula.topLeft()), celula.size());
        // Looks for at least one pixel darker than gray 60 anywhere in the cell, since the exact
        // place of the strokes depends on the font.
        for (int x = naJanela.left(); x < naJanela.right(); ++x)
            for (int y = naJanela.top(); y < naJanela.bottom(); ++y)
                textoPreto = textoPreto || qGray(janela.pixel(x, y)) < 60;
        EXPECT_TRUE(textoPreto);
    }
    QTest::mouseClick(pesquisa.findChild<QPushButton*>("Label3"), Qt::LeftButton);  // aprovadas, sem período
    // The row with no status is gone: 3 rows become 2.
    EXPECT_EQ(grade->rowCount(), 2);
    grade->setCurrentCell(1, 0);
    // Selecting a grid row also moves the table's cursor, which is how the editor comes to open on
    // the chosen manifest.
    EXPECT_EQ(tb.FieldByName("NumMDFE").AsString(), "2");
    // Emits the grid's signal directly instead of imitating two mouse clicks; the editor must take
    // the place of the search.
    Q_EMIT grade->cellDoubleClicked(1, 0);
    EXPECT_TRUE(aplicacao.FrmCadMDFE().isVisible());
    EXPECT_FALSE(pesquisa.isVisible());
    tb.Edit();
    tb.FieldByName("CondutorNome").SetAsString("MARIA");
    tb.Post();
    // The grid is refreshed while the search is hidden; column 20 is where the driver's name
    // appears.
    pesquisa.Atualizar();
    EXPECT_EQ(grade->item(1, 20)->text(), "MARIA");
    aplicacao.FrmCadMDFE().hide();
}

}  // namespace
}  // namespace lumo::app
