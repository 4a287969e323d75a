// Os lançamentos de CT-e e NF-e sem janela, no SQLite e no PostgreSQL, num banco de cliente
// com as notas e os clientes do ERP inseridos pelo teste.

#include "app/logica/Lancamento.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <tuple>

#include "DialogosRoteiro.h"
#include "document/ChaveAcesso.h"
#include "store/ArmazemDeTeste.h"

namespace lumo::app {
namespace {

using banco::TEstadoDataset;

const std::string kChaveErp =
    MontarChaveAcesso(41, TDataHora::Criar(2026, 12, 1), "12345678000195", 55, 1, 1234, 1, 10203040);

class Lancamento : public lumo::teste::Armazem {
  protected:
    void SetUp() override {
        Armazem::SetUp();
        if (IsSkipped()) return;
        auto& dm = Modulo();
        QSqlQuery q(dm.Conexao().Banco());
        // No banco de um cliente as tabelas do ERP são dele: o teste as cria como o ERP tem.
        ASSERT_TRUE(
            q.exec("create table if not exists venda (numnfe integer, chavenfe varchar(60), cliente "
                   "varchar(150), totalgeral numeric(19,4), data timestamp)"));
        ASSERT_TRUE(
            q.exec("create table if not exists cli_fornec (nome varchar(150), razaosocial varchar(150), "
                   "codcidade integer, cidade varchar(150))"));
        q.prepare("insert into venda (numnfe, chavenfe, cliente, totalgeral) values (?, ?, ?, ?)");
        q.addBindValue(1234);
        q.addBindValue(QString::fromStdString(kChaveErp));
        q.addBindValue("CLIENTE DO ERP");
        q.addBindValue(1500.5);
        ASSERT_TRUE(q.exec());
        q.prepare("insert into cli_fornec (nome, razaosocial, codcidade, cidade) values (?, ?, ?, ?)");
        q.addBindValue("CLIENTE DO ERP");
        q.addBindValue("CLIENTE DO ERP LTDA");
        q.addBindValue(3550308);
        q.addBindValue("SAO PAULO");
        ASSERT_TRUE(q.exec());
        dm.TbMDFE.Insert();
        dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString("ABC1D23");
        dm.TbMDFE.FieldByName("CodMunDescarga").SetAsInteger(4106902);
        dm.TbMDFE.FieldByName("MunDescarga").SetAsString("CURITIBA");
        dm.TbMDFE.FieldByName("ValorTotal").SetAsFloat(10);
        dm.TbMDFE.Post();
        dm.TbMDFEAfterScroll();
    }
    banco::TDataset& Tb() { return Modulo().TbMDFE; }
    int Municipios() {
        QSqlQuery q(Modulo().Conexao().Banco());
        q.exec("select count(*) from tabmdfemunic");
        q.next();
        return q.value(0).toInt();
    }
    teste::TDialogosRoteiro dialogos;
};

// Os totais do manifesto são os dos documentos que ele tem: o valor digitado antes à mão (10)
// some na primeira mudança.
TEST_P(Lancamento, CTeSomaETiraDosTotais) {
    TLancamento l(Modulo(), dialogos, TTipoLancamento::CTe);
    auto& d = l.Documentos();
    dialogos.Responder(QString());  // incluir: OK
    l.IncluirSalvar();
    EXPECT_TRUE(l.PainelHabilitado());
    EXPECT_EQ(d.FieldByName("PlacaUnTransporte").AsString(), "ABC1D23");
    EXPECT_EQ(d.FieldByName("NumLacre").AsString(), "SEM LACRE");
    d.FieldByName("ChaveCTE").SetAsString("41261212345678000195570010000000111102030405");
    d.FieldByName("ValorCTE").SetAsFloat(100.00);
    dialogos.Responder(QString());
    l.IncluirSalvar();
    d.FieldByName("ChaveCTE").SetAsString("41261212345678000195570010000000121102030405");
    d.FieldByName("ValorCTE").SetAsFloat(50.50);
    l.IncluirSalvar();  // a pergunta seguinte é cancelada
    EXPECT_EQ(Tb().FieldByName("QtdCTE").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(Tb().FieldByName("ValorTotal").AsFloat(), 150.50);
    d.First();
    dialogos.Responder(QString());
    l.ExcluirCancelar();
    EXPECT_EQ(Tb().FieldByName("QtdCTE").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Tb().FieldByName("ValorTotal").AsFloat(), 50.50);
    EXPECT_EQ(d.RecordCount(), 1);
}

// O manifesto no banco: quantidades e valor total como uma conexão nova os lê.
std::tuple<int, int, double> TotaisNoBanco(banco::TDM1& dm) {
    QSqlQuery q(dm.Conexao().Banco());
    EXPECT_TRUE(q.exec("select QtdCTE, QtdNFE, ValorTotal from tabmdfe"));
    EXPECT_TRUE(q.next());
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()};
}

// A linha escolhida na grade é a que "Excluir / Cancelar" apaga; editar a grade com uma
// entrada em andamento grava a entrada como "Incluir/Salvar" (conferência do município,
// totais) ou não grava nada; editar o valor de uma linha move o total. Em toda ordem de
// cliques, os totais são os das NF-e que o manifesto tem.
TEST_P(Lancamento, GradeEscolheEEditaSemDesencontrarOsTotais) {
    TLancamento l(Modulo(), dialogos, TTipoLancamento::NFe);
    auto& d = l.Documentos();
    const auto incluir = [&](const std::string& chave, double valor, bool comMunicipio) {
        dialogos.Responder(QString());
        l.IncluirSalvar();
        d.FieldByName("ChaveNFE").SetAsString(chave);
        d.FieldByName("ValorNFE").SetAsFloat(valor);
        if (!comMunicipio) d.FieldByName("CodMunDescarga").Clear();
    };
    incluir("A", 100, true);
    incluir("B", 200, true);
    incluir("C", 400, true);
    l.IncluirSalvar();  // grava C; a próxima pergunta fica sem resposta
    ASSERT_EQ(d.RecordCount(), 3);
    EXPECT_EQ(TotaisNoBanco(Modulo()), std::make_tuple(0, 3, 700.0));

    // Escolhida a primeira linha, é ela que sai (a corrente era a última gravada).
    ASSERT_TRUE(l.EscolherLinha(0));
    dialogos.Responder(QString());
    l.ExcluirCancelar();
    EXPECT_EQ(TotaisNoBanco(Modulo()), std::make_tuple(0, 2, 600.0));
    EXPECT_EQ(d.CampoDaLinha(0, "ChaveNFE").AsString(), "B");

    // Entrada sem município em andamento: a edição da grade é recusada e nada é gravado.
    incluir("D", 50, false);
    l.EditarCelula(0, "ValorNFE", "250");
    EXPECT_EQ(dialogos.Caixas.back().Texto,
              "Para salvar o registro o código do município e o nome devem ser preenchidos");
    EXPECT_EQ(d.State(), TEstadoDataset::dsInsert);
    EXPECT_FALSE(l.EscolherLinha(1));
    l.VerificarMunicipios();
    EXPECT_EQ(TotaisNoBanco(Modulo()), std::make_tuple(0, 2, 600.0));

    // Com o município, a entrada grava com os totais, e só então a célula muda.
    d.FieldByName("CodMunDescarga").SetAsInteger(4106902);
    l.EditarCelula(0, "ValorNFE", "250,00");
    EXPECT_EQ(d.RecordCount(), 3);
    EXPECT_EQ(TotaisNoBanco(Modulo()), std::make_tuple(0, 3, 700.0));
    EXPECT_DOUBLE_EQ(Tb().FieldByName("ValorTotal").AsFloat(), 700.0);
    EXPECT_EQ(Tb().FieldByName("QtdNFE").AsInteger(), 3);
}

// Conhecida no ERP: valor e município preenchidos, e o município registrado uma vez, mesmo
// com a entrada cancelada; desconhecida: o aviso vermelho e a chave digitada fica.
TEST_P(Lancamento, NFeDoErpEForaDele) {
    TLancamento l(Modulo(), dialogos, TTipoLancamento::NFe);
    auto& d = l.Documentos();
    dialogos.Responder(QString());
    l.IncluirSalvar();
    d.FieldByName("ChaveNFE").SetAsString(kChaveErp);
    l.SairDaChave();
    EXPECT_FALSE(l.ChaveNaoIdentificada());
    EXPECT_DOUBLE_EQ(d.FieldByName("ValorNFE").AsFloat(), 1500.5);
    EXPECT_EQ(d.FieldByName("CodMunDescarga").AsString(), "3550308");
    EXPECT_EQ(l.AvisoDaChave(), "");
    l.SairDaChave();
    EXPECT_EQ(Municipios(), 1);
    l.ExcluirCancelar();
    EXPECT_EQ(Municipios(), 1);

    dialogos.Responder(QString());
    l.IncluirSalvar();
    std::string desconhecida = kChaveErp;  // o mesmo, com outro dígito verificador
    desconhecida.back() = static_cast<char>('0' + (desconhecida.back() - '0' + 1) % 10);
    d.FieldByName("ChaveNFE").SetAsString(desconhecida);
    l.SairDaChave();
    EXPECT_TRUE(l.ChaveNaoIdentificada());
    EXPECT_EQ(d.FieldByName("ChaveNFE").AsString(), desconhecida);
    EXPECT_EQ(l.AvisoDaChave(), "Chave inválida: DV inválido");

    // Sem município não grava.
    d.FieldByName("CodMunDescarga").Clear();
    l.IncluirSalvar();
    EXPECT_EQ(dialogos.Caixas.back().Texto,
              "Para salvar o registro o código do município e o nome devem ser preenchidos");
    EXPECT_EQ(d.State(), TEstadoDataset::dsInsert);
}

// Textos hostis na chave só são valores: nenhum comando muda e "%" não casa com todas.
TEST_P(Lancamento, ChaveComAspasOuPorcentoNaoMudaOComando) {
    TLancamento l(Modulo(), dialogos, TTipoLancamento::NFe);
    auto& d = l.Documentos();
    for (const char* hostil : {"%", "' or '1'='1", "4126%"}) {
        dialogos.Responder(QString());
        l.IncluirSalvar();
        d.FieldByName("ChaveNFE").SetAsString(hostil);
        l.SairDaChave();
        EXPECT_TRUE(l.ChaveNaoIdentificada()) << hostil;
        EXPECT_EQ(d.FieldByName("ChaveNFE").AsString(), hostil);
        EXPECT_FALSE(l.AvisoDaChave().isEmpty());
        l.ExcluirCancelar();
    }
    QSqlQuery q(Modulo().Conexao().Banco());
    ASSERT_TRUE(q.exec("select count(*) from venda"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// Três NF-e em dois municípios: "Incluir nos descarregamentos" deixa duas linhas.
TEST_P(Lancamento, DescarregamentosDasNFe) {
    TLancamento l(Modulo(), dialogos, TTipoLancamento::NFe);
    auto& d = l.Documentos();
    const std::pair<int, const char*> municipios[] = {
        {4106902, "CURITIBA"}, {3550308, "SAO PAULO"}, {4106902, "CURITIBA"}};
    int n = 1;
    for (const auto& [codigo, nome] : municipios) {
        dialogos.Responder(QString());
        l.IncluirSalvar();
        d.FieldByName("ChaveNFE").SetAsString(std::to_string(n++));
        d.FieldByName("CodMunDescarga").SetAsInteger(codigo);
        d.FieldByName("MunDescarga").SetAsString(nome);
    }
    l.IncluirSalvar();
    EXPECT_EQ(d.RecordCount(), 3);
    EXPECT_EQ(Municipios(), 2);
    dialogos.Responder(QString());
    l.IncluirNosDescarregamentos();
    EXPECT_EQ(Municipios(), 2);
}

// Entrar no segundo código de barras com a chave preenchida grava a entrada na hora.
TEST_P(Lancamento, EntrarNoSegundoCodigoGrava) {
    TLancamento l(Modulo(), dialogos, TTipoLancamento::CTe);
    auto& d = l.Documentos();
    dialogos.Responder(QString());
    l.IncluirSalvar();
    d.FieldByName("ChaveCTE").SetAsString("41261212345678000195570010000000111102030405");
    l.EntrarNaChave();
    EXPECT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(Tb().FieldByName("QtdCTE").AsInteger(), 1);
    l.ImportarCidade();  // a próxima pergunta foi cancelada: nada em edição
    EXPECT_EQ(dialogos.Caixas.back().Texto, "A MDF-e não está em edição ou inserção");
}

INSTANTIATE_TEST_SUITE_P(Bancos, Lancamento, ::testing::Values("sqlite", "postgresql"), lumo::teste::NomeDoBanco);

}  // namespace
}  // namespace lumo::app
