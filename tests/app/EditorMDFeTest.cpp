// O editor de manifestos: teclas, guarda da situação, salvar, excluir, guardas dos
// documentos ligados e os seletores de cidade.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "AplicacaoDeTeste.h"
#include "app/Aplicacao.h"
#include "app/logica/Percurso.h"

namespace lumo::app {
namespace {

using banco::TEstadoDataset;

// Each test gets a new fixture object from gtest, so folder, database, scripted dialogs and forms
// start afresh. Tests act through the real widgets and then check three places: the widget text,
// the dataset state and fields, and the dialogs recorded in dialogos.
class Editor : public ::testing::Test {
  protected:
    void SetUp() override {
        // The callback that would open the document screen is replaced by one that notes the type
        // asked for, so a test can check the request without a second form.
        aplicacao.FrmCadMDFE().AbrirLancamento = [this](TDocumentoLigado tipo) { lancamentos.push_back(tipo); };
    }
    void TearDown() override { Form().hide(); }

    TFrmCadMDFE& Form() { return aplicacao.FrmCadMDFE(); }
    banco::TDataset& Tb() { return aplicacao.DM1().TbMDFE; }
    QLineEdit* Campo(const char* nome) { return Form().findChild<QLineEdit*>(nome); }
    // findChild searches by object name and gives null when nothing matches, so a wrong name
    // crashes here. Looking for QAbstractButton lets one helper serve push buttons, tool buttons
    // and check boxes.
    void Clicar(const char* nome) { QTest::mouseClick(Form().findChild<QAbstractButton*>(nome), Qt::LeftButton); }

    // Manifesto gravado, com a situação dada, e o editor aberto sobre ele.
    void Gravado(const std::string& status = "") {
        // The row is posted before the form is shown, so the editor opens with the dataset in
        // dsBrowse and an ID already assigned. An empty status leaves the manifest editable.
        Tb().Insert();
        Tb().FieldByName("NumMDFE").SetAsString("7");
        Tb().FieldByName("Status").SetAsString(status);
        Tb().Post();
        Form().show();
    }
    // Counts straight from the table over the application's own connection, so rows of other
    // manifests or of a payment not on screen count too. The name is joined into the SQL, so pass
    // it a table name literal.
    long long Contar(const QString& tabela) {
        QSqlQuery consulta(aplicacao.DM1().Conexao().Banco());
        consulta.exec("select count(*) from " + tabela);
        consulta.next();
        return consulta.value(0).toLongLong();
    }
    // Keeps the order in which the boxes appeared: back() is the latest, and comparing the whole
    // vector also proves that no other box of that type was shown.
    std::vector<QString> Textos(const std::string& tipo) const {
        std::vector<QString> textos;
        for (const auto& c : dialogos.Caixas)
            if (c.Tipo == tipo) textos.push_back(c.Texto);
        return textos;
    }

    // Members are built in this order and destroyed in reverse. aplicacao takes dialogos and the
    // folder path in its constructor, so both must come before it.
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    TAplicacao aplicacao{dialogos, pasta.Caminho()};
    std::vector<TDocumentoLigado> lancamentos;
};

TEST_F(Editor, MinusculasViramMaiusculasTambemAcentuadas) {
    Gravado();
    teste::Digitar(Campo("CondutorNome"), "joão da silva");
    EXPECT_EQ(Campo("CondutorNome")->text(), "JOÃO DA SILVA");
    // The first accepted key takes the dataset from dsBrowse to dsEdit, and the field follows the
    // typing before anything is saved. Saving posts the row and brings the state back to dsBrowse.
    EXPECT_EQ(Tb().State(), TEstadoDataset::dsEdit);
    EXPECT_EQ(Tb().FieldByName("CondutorNome").AsString(), "JOÃO DA SILVA");
    Clicar("SpeedButton5");
    EXPECT_EQ(Textos("informação"), std::vector<QString>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Tb().State(), TEstadoDataset::dsBrowse);
}

// Números à brasileira: milhar com ponto, decimal com vírgula, na entrada e na tela.
TEST_F(Editor, NumeroABrasileiraEValorInvalido) {
    Gravado();
    auto* tara = Campo("VeiculoTracaoTara");
    teste::Digitar(tara, "1234,5");
    EXPECT_EQ(tara->text(), "1234,5");  // nada reescrito no meio da digitação
    EXPECT_DOUBLE_EQ(Tb().FieldByName("VeiculoTracaoTara").AsFloat(), 1234.5);
    // Formatting waits for the end of editing. The signal is emitted by hand so the test need not
    // move the focus: "1234,5" then becomes "1.234,5", while the field has held 1234.5 since the
    // typing.
    Q_EMIT tara->editingFinished();
    EXPECT_EQ(tara->text(), "1.234,5");
    tara->clear();
    // The point groups thousands and the comma marks decimals, so "2.345,67" must be read as
    // 2345.67 and keep its look after formatting.
    teste::Digitar(tara, "2.345,67");
    Q_EMIT tara->editingFinished();
    EXPECT_DOUBLE_EQ(Tb().FieldByName("VeiculoTracaoTara").AsFloat(), 2345.67);
    EXPECT_EQ(tara->text(), "2.345,67");
    EXPECT_TRUE(Textos("erro").empty());

    tara->clear();
    // A lone "x" is tolerated while typing. When editing ends there is one error, naming the
    // field, and the box goes back to the last valid value, 2.345,67.
    teste::Digitar(tara, "x");
    EXPECT_TRUE(Textos("erro").empty());
    Q_EMIT tara->editingFinished();
    ASSERT_EQ(Textos("erro").size(), 1u);
    EXPECT_TRUE(Textos("erro")[0].contains("VeiculoTracaoTara")) << Textos("erro")[0].toStdString();
    EXPECT_EQ(tara->text(), "2.345,67");
}

// As listas do rodoviário na tela: "Incluir" acrescenta uma linha, a célula editada grava à
// brasileira, um código que não existe mostra o erro e fica de fora, e os componentes que
// aparecem são os do pagamento escolhido.
TEST_F(Editor, GradesDosGruposDoRodoviario) {
    Gravado();
    const auto grade = [&](const char* nome) { return Form().findChild<QTableWidget*>(QString("Grade") + nome); };
    // setText on an item raises the table's change signal just as a user's edit does. item() is
    // null for a cell that does not exist, so the row has to be added first.
    const auto editar = [&](const char* nome, int linha, int coluna, const QString& texto) {
        grade(nome)->item(linha, coluna)->setText(texto);
    };
    auto& dm = aplicacao.DM1();
    for (int i = 0; i < 2; ++i) Clicar("IncluirPagamentos");
    ASSERT_EQ(grade("Pagamentos")->rowCount(), 2);
    editar("Pagamentos", 0, 3, "1.500,5");  // valor do contrato
    EXPECT_EQ(grade("Pagamentos")->item(0, 3)->text(), "1.500,50");
    // Code 9 is not in the list, so one error quotes the value and the choices, and the cell stays
    // empty. The check uses startsWith, leaving the rest of the message free.
    editar("Pagamentos", 0, 5, "9");  // forma de pagamento
    ASSERT_EQ(Textos("erro").size(), 1u);
    EXPECT_TRUE(Textos("erro")[0].startsWith("'9' não vale em Forma: escolha 0 - À vista, 1 - A prazo"))
        << Textos("erro")[0].toStdString();
    EXPECT_EQ(grade("Pagamentos")->item(0, 5)->text(), "");
    // A choice may also be typed by its description, in lower case. The cell then shows code and
    // description, while the dataset keeps the bare code "1", checked at the end of the test.
    editar("Pagamentos", 0, 5, "a prazo");
    EXPECT_EQ(grade("Pagamentos")->item(0, 5)->text(), "1 - A prazo");

    // The current payment row decides which payment receives the new component, so it must be
    // selected before the click.
    grade("Pagamentos")->setCurrentCell(0, 0);
    Clicar("IncluirComponentes");
    // The code is completed to two digits: "4" becomes "04 - Frete".
    editar("Componentes", 0, 0, "4");
    EXPECT_EQ(grade("Componentes")->item(0, 0)->text(), "04 - Frete");
    // Moving to the second payment empties the component grid because that payment has none. Going
    // back to the first shows its component again, so the change of row filters and does not
    // delete.
    grade("Pagamentos")->setCurrentCell(1, 0);
    EXPECT_EQ(grade("Componentes")->rowCount(), 0);
    grade("Pagamentos")->setCurrentCell(0, 0);
    EXPECT_EQ(grade("Componentes")->rowCount(), 1);

    Clicar("IncluirProdutoPredominante");
    // The second click must be refused with a warning and leave the grid at one row.
    Clicar("IncluirProdutoPredominante");
    EXPECT_EQ(grade("ProdutoPredominante")->rowCount(), 1);
    EXPECT_EQ(Textos("aviso").back(), "Produto predominante: o manifesto aceita só 1.");
    EXPECT_EQ(Contar("tabmdfepag"), 2);
    EXPECT_EQ(Contar("tabmdfepagcomp"), 1);
    EXPECT_EQ(dm.TbPagamentos.FieldByName("indPag").AsString(), "1");
}

// "Duplicar" num manifesto emitido: o editor passa à cópia, que se pode editar e não tem
// número nem situação.
TEST_F(Editor, DuplicarUmEmitidoAbreACopiaEditavel) {
    Gravado("Em Trânsito");
    // Writing through the dataset does not pass through the editor's key guard, so an issued
    // manifest can be prepared here with a driver name for the copy to carry over.
    Tb().Edit();
    Tb().FieldByName("CondutorNome").SetAsString("JOAO");
    Tb().Post();
    Clicar("BotaoDuplicar");
    EXPECT_EQ(Textos("informação").back(),
              "Manifesto duplicado. Inclua os CT-e ou NF-e desta viagem, confira e emita.");
    // Two rows: the original stays in the table, and the editor and TbMDFE now stand on the copy.
    EXPECT_EQ(Contar("tabmdfe"), 2);
    EXPECT_EQ(Campo("CondutorNome")->text(), "JOAO");
    EXPECT_EQ(Tb().FieldByName("Status").AsString(), "");
    EXPECT_EQ(Tb().FieldByName("NumMDFE").AsString(), "");
    teste::Digitar(Campo("CondutorNome"), "X");
    EXPECT_TRUE(Textos("erro").empty());  // a cópia não tem a guarda do emitido
}

// A aba "Eventos": os eventos registrados na grade e, num manifesto que não está em viagem,
// o aviso em vez do envio.
TEST_F(Editor, AbaDeEventos) {
    Gravado();
    aplicacao.DM1().RegistrarEvento("110114", 1, "941250000000009", TDataHora::Criar(2025, 1, 16, 9),
                                    "Inclusao Condutor", "/tmp/evento.xml");
    // The event was registered directly in the data module with the form already open, so the form
    // has to be refreshed before the grid can be read.
    Form().Atualizar();
    auto* grade = Form().findChild<QTableWidget*>("GradeEventos");
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->item(0, 3)->text(), "941250000000009");
    Clicar("Evento Incluir Condutor");
    EXPECT_EQ(Textos("aviso").back(),
              "Só um MDF-e autorizado e em trânsito recebe este evento. Emita o manifesto antes.");
}

// Os diálogos do Qt falam português.
TEST(Traducao, DialogosDoQtEmPortugues) {
    QTranslator traducao;
    if (!TraduzirQtParaPortugues(traducao)) GTEST_SKIP() << "traduções do Qt (qt6-translations-l10n) ausentes";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    // The translator hangs on the application object that the whole process shares. Removing it
    // keeps its texts out of later tests, and since the check above is an EXPECT, this line runs
    // even when that check fails.
    QCoreApplication::removeTranslator(&traducao);
}

// "Emitir" passa pelo fluxo (aqui, a guarda da situação); enquanto o motor trabalha, os
// botões que o chamam ficam desabilitados.
TEST_F(Editor, BotoesDoFluxo) {
    Gravado("MDFE EM TRÂNSITO");
    Clicar("SpeedButton7");
    EXPECT_EQ(Textos("erro"), std::vector<QString>{kMensagemGuarda});
    EXPECT_EQ(aplicacao.Fluxos().TipoRodado(), "-1");  // nenhum rodado escolhido
    // The busy state is set directly, so the buttons can be checked without an engine call in
    // progress.
    Form().Ocupado(true);
    for (const char* nome : {"SpeedButton7", "SpeedButton8", "SpeedButton11"})
        EXPECT_FALSE(Form().findChild<QAbstractButton*>(nome)->isEnabled()) << nome;
    Form().Ocupado(false);
    EXPECT_TRUE(Form().findChild<QAbstractButton*>("SpeedButton7")->isEnabled());
}

// O mapa: o centro de cada uma das 27 regiões dá a sigla dela, que vai para o percurso.
TEST_F(Editor, MapaDoPercurso) {
    Gravado();
    Clicar("IndPer");
    EXPECT_EQ(Textos("informação"), std::vector<QString>{"Clique nas siglas da rota desejada conforme o mapa"});
    auto* mapa = Form().findChild<QWidget*>("MapaBrasil");
    // An ASSERT, because the clicks that follow make no sense on a hidden map.
    ASSERT_TRUE(mapa->isVisible());
    QStringList esperadas;
    // The expected list is built in click order, so the comparison covers the order of the route
    // as well as its content. The dataset and the text box, with one code per line, must both
    // agree with it.
    for (const auto& r : RegioesDoMapa()) {
        QTest::mouseClick(mapa, Qt::LeftButton, {}, r.Area.center());
        esperadas << r.UF;
    }
    EXPECT_EQ(UFsDoPercurso(aplicacao.DM1()), esperadas);
    EXPECT_EQ(Form().findChild<QPlainTextEdit*>("UFPer")->toPlainText().split('\n'), esperadas);
    QTest::mouseClick(mapa, Qt::LeftButton, {}, QPoint(2, 2));  // fora dos estados: nada
    EXPECT_EQ(UFsDoPercurso(aplicacao.DM1()).size(), 27);
    EXPECT_TRUE(Form().Percurso().Indicar);
    Clicar("Button2");
    EXPECT_FALSE(mapa->isVisible());
}

// O ID é do banco: não se digita nele.
TEST_F(Editor, IdSoLeitura) {
    Gravado();
    auto* id = Campo("ID");
    const QString antes = id->text();
    // Without this, an empty ID would make the later comparison pass while proving nothing.
    ASSERT_FALSE(antes.isEmpty());
    EXPECT_TRUE(id->isReadOnly());
    id->setFocus();
    QTest::keyClicks(id, "9");
    EXPECT_EQ(id->text(), antes);
    EXPECT_EQ(Tb().State(), TEstadoDataset::dsBrowse);
}

// On a closed manifest each attempt to write is swallowed and answered with the guard message.
// Letters "a" and "b" plus the Down key on the combo box make the three messages expected at the
// end, with widget, field and dataset state unchanged.
TEST_F(Editor, ManifestoEncerradoNaoMudaEAvisaACadaTecla) {
    Gravado("MDFE ENCERRADA");
    teste::Digitar(Campo("CondutorNome"), "ab");
    auto* modal = Form().findChild<QComboBox*>("Modal");
    modal->setFocus();
    QTest::keyClick(modal, Qt::Key_Down);
    EXPECT_EQ(Campo("CondutorNome")->text(), "");
    EXPECT_EQ(modal->currentText(), "");
    EXPECT_EQ(Tb().State(), TEstadoDataset::dsBrowse);
    EXPECT_EQ(Tb().FieldByName("CondutorNome").AsString(), "");
    EXPECT_EQ(Textos("erro"), std::vector<QString>(3, kMensagemGuarda));
}

// Num manifesto emitido, Esc e Tab não são escrita: nenhuma guarda aparece.
TEST_F(Editor, EscNumEmitidoNaoMostraAGuarda) {
    Gravado("MDFE EM TRÂNSITO");
    // A separate editor object over the same data module and dialogs, so the key filter can be
    // checked by its return value. The key itself means it goes through; nullopt means it is
    // swallowed.
    TEditorMDFe editor(aplicacao.DM1(), dialogos);
    editor.FiltrarTecla("a");
    ASSERT_EQ(Textos("erro").size(), 1u);
    for (const char* tecla : {"\x1b", "\t", "\r"}) EXPECT_EQ(editor.FiltrarTecla(tecla), QString(tecla));
    EXPECT_EQ(Textos("erro").size(), 1u);
    EXPECT_EQ(editor.FiltrarTecla("\b"), std::nullopt);  // apagar é escrita
}

// Saving a row that is in dsBrowse has nothing to post: the user gets a warning and must not see
// the success message.
TEST_F(Editor, SalvarSemPendenciaAvisa) {
    Gravado();
    Clicar("SpeedButton5");
    EXPECT_EQ(Textos("aviso"), std::vector<QString>{"Manifesto não está em modo de edição ou inserção!"});
    EXPECT_TRUE(Textos("informação").empty());
}

// Follows a manifest that was inserted but not posted, and so has no ID for documents to refer to.
// One button just reports the error; the one for NF-e offers to save first and goes on if the user
// agrees.
TEST_F(Editor, IncluirEmManifestoNovoGravaAntesDeAbrir) {
    Tb().Insert();
    Form().show();
    Clicar("SpeedButton10");
    EXPECT_EQ(Textos("erro"), std::vector<QString>{"Essa MDF-e não está gravada no banco de dados. "});
    Clicar("SpeedButton1");  // Cancelar
    EXPECT_EQ(Tb().State(), TEstadoDataset::dsInsert);
    EXPECT_TRUE(lancamentos.empty());
    // A null string queued as the answer stands for OK. The earlier click had no answer queued and
    // counted as Cancel, which left the row in dsInsert and opened nothing.
    dialogos.Responder(QString());
    Clicar("SpeedButton3");  // OK: grava e abre o lançamento de NF-e
    EXPECT_EQ(Textos("confirmação").back(),
              "Essa MDF-e não está gravada no banco de dados. Para essa ação o sistema irá gravar ela "
              "automaticamente. Deseja continuar? ");
    EXPECT_EQ(Tb().State(), TEstadoDataset::dsBrowse);
    EXPECT_FALSE(Tb().FieldByName("ID").AsString().empty());
    EXPECT_EQ(lancamentos, std::vector<TDocumentoLigado>{TDocumentoLigado::NFe});
    // The manifest is saved by now, so the CT-e request goes through with no answer queued.
    Clicar("SpeedButton9");
    EXPECT_EQ(lancamentos.back(), TDocumentoLigado::CTe);
}

// Each linked table starts with two rows. After the confirmed deletion the CT-e and NF-e rows are
// gone, while the insurance and municipality rows remain, two of each.
TEST_F(Editor, ExcluirApagaDocumentosEMantemSeguroEMunicipios) {
    Gravado();
    const auto id = Tb().FieldByName("ID").AsString();
    for (const QString tabela : {"tabmdfecte", "tabmdfenfe", "tabmdfeseguro", "tabmdfemunic"})
        for (int i = 0; i < 2; ++i) {
            QSqlQuery inclusao(aplicacao.DM1().Conexao().Banco());
            ASSERT_TRUE(
                inclusao.exec("insert into " + tabela + " (idmdfe) values (" + QString::fromStdString(id) + ")"));
        }
    // The rows were inserted by plain SQL, behind the datasets. The linked datasets must be
    // reloaded first, and then the form, or the grid would still be empty.
    aplicacao.DM1().TbMDFEAfterScroll();
    Form().Atualizar();
    EXPECT_EQ(Form().findChild<QTableWidget*>("GradeCTe")->rowCount(), 2);

    Clicar("SpeedButton6");  // Cancelar
    EXPECT_EQ(Contar("tabmdfe"), 1);
    dialogos.Responder(QString());
    Clicar("SpeedButton6");
    // Both clicks ask for confirmation; the first, unanswered, deleted nothing.
    EXPECT_EQ(Textos("confirmação de aviso"), std::vector<QString>(2, "Tem certeza que deseja excluir essa geração?"));
    EXPECT_EQ(Contar("tabmdfe"), 0);
    EXPECT_EQ(Contar("tabmdfecte"), 0);
    EXPECT_EQ(Contar("tabmdfenfe"), 0);
    EXPECT_EQ(Contar("tabmdfeseguro"), 2);
    EXPECT_EQ(Contar("tabmdfemunic"), 2);
    EXPECT_FALSE(Form().isVisible());
}

// Goes through both city pickers: search by part of the name, import of the chosen row into the
// manifest, the filter by state, and the refusal to import when the manifest is not being edited.
TEST_F(Editor, SeletorDeCidadeBuscaPorValorEImporta) {
    // Um catálogo pequeno no lugar do do IBGE, com aspas e acentos nos nomes.
    QSqlQuery(aplicacao.DM1().Conexao().Banco()).exec("delete from cidades");
    QSqlQuery inclusao(aplicacao.DM1().Conexao().Banco());
    inclusao.prepare("insert into cidades (cidade, uf, codigo) values (?, ?, ?)");
    const std::tuple<const char*, const char*, int> cidades[] = {
        {"Santa Bárbara d'Oeste", "SP", 3545803}, {"São Paulo", "SP", 3550308}, {"Curitiba", "PR", 4106902}};
    for (const auto& [nome, uf, codigo] : cidades) {
        inclusao.addBindValue(QString::fromUtf8(nome));
        inclusao.addBindValue(uf);
        inclusao.addBindValue(codigo);
        ASSERT_TRUE(inclusao.exec());
    }
    Tb().Insert();
    Form().show();
    auto& tabCidades = aplicacao.DM1().TabCidades;
    Clicar("SpeedButton4");
    auto* busca = Campo("Edit2");
    ASSERT_TRUE(busca->isVisible());
    teste::Digitar(busca, "d'Oe");
    // The typed text travels as the value of PAR1, so the apostrophe in "d'Oe" finds its city and
    // the SQL text stays the same.
    EXPECT_EQ(tabCidades.SQL(), "select * from cidades where cidade like :PAR1 order by cidade");
    ASSERT_EQ(tabCidades.RecordCount(), 1);
    busca->clear();
    teste::Digitar(busca, "%");
    EXPECT_EQ(tabCidades.RecordCount(), 3);
    EXPECT_EQ(tabCidades.SQL(), "select * from cidades where cidade like :PAR1 order by cidade");
    // A linha escolhida na grade é a importada.
    auto* grade = Form().findChild<QWidget*>("SeletorEdit2")->findChild<QTableWidget*>();
    ASSERT_EQ(grade->rowCount(), 3);
    // Rows come ordered by city: Curitiba, Santa Bárbara d'Oeste, São Paulo. Row 1 is therefore
    // Santa Bárbara. Cell rectangles are in viewport coordinates, which is why the click goes to
    // the viewport.
    const QRect celula = grade->visualRect(grade->model()->index(1, 1));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    Clicar("ImportarEdit2");
    EXPECT_FALSE(busca->isVisible());
    EXPECT_EQ(Tb().FieldByName("CodMunCarreg").AsString(), "3545803");
    EXPECT_EQ(Tb().FieldByName("MunCarreg").AsString(), "Santa Bárbara d'Oeste");
    EXPECT_EQ(Campo("MunCarreg")->text(), "Santa Bárbara d'Oeste");
    EXPECT_EQ(Form().findChild<QComboBox*>("UFIni")->currentText(), "SP");

    // O seletor de descarga abre nas cidades da UF escolhida (e fechar consulta a mesma UF).
    auto* ufFim = Form().findChild<QComboBox*>("UFFim");
    ufFim->setCurrentText("PR");
    Clicar("SpeedButton2");
    EXPECT_EQ(tabCidades.RecordCount(), 1);
    EXPECT_EQ(tabCidades.FieldByName("Cidade").AsString(), "Curitiba");
    Clicar("SpeedButton2");
    EXPECT_EQ(tabCidades.RecordCount(), 1);
    // Cancelling takes the dataset out of dsInsert, so the import that follows must be refused
    // with a message.
    Tb().Cancel();
    Form().Atualizar();
    Clicar("SpeedButton2");
    Clicar("ImportarEdit1");
    EXPECT_EQ(Textos("mensagem"), std::vector<QString>{"A MDF-e não está em edição ou inserção"});
}

}  // namespace
}  // namespace lumo::app
