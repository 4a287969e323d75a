#include "store/Dataset.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "store/ArmazemDeTeste.h"
#include "store/Erros.h"

namespace lumo {
namespace {

using banco::EBancoDados;
using banco::TDataset;
using banco::TEstadoDataset;

using Conjunto = teste::Armazem;

std::string ErroDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const EBancoDados& e) {
        return e.what();
    }
    return "sem erro";
}

// Textos hostis digitados numa busca ou num campo: entram como valor e nada muda no banco.
TEST_P(Conjunto, TextosHostisSaoSoValores) {
    auto& dm = Modulo();
    const std::string hostis[] = {"O'Brien", "100% certo", "'; DROP TABLE tabmdfe; --", "\" OR 1=1 --", "x' OR 'x'='x",
                                  "_%_",     "\\'",        "São João d'Aliança"};
    for (const auto& texto : hostis) {
        dm.TabCidades.Insert();
        dm.TabCidades.FieldByName("Cidade").SetAsString(texto);
        dm.TabCidades.FieldByName("UF").SetAsString("GO");
        dm.TabCidades.Post();
    }
    TDataset busca(dm.Conexao(), "select * from CIDADES where cidade = :PAR1");
    for (const auto& texto : hostis) {
        busca.Close();
        busca.SetParametro(1, QString::fromStdString(texto));
        busca.Open();
        EXPECT_GE(busca.RecordCount(), 1) << texto;
        EXPECT_TRUE(dm.TabCidades.Locate("cidade", texto)) << texto;
        EXPECT_EQ(dm.TabCidades.FieldByName("Cidade").AsString(), texto);
    }
    dm.TabCidades.Close();
    dm.TabCidades.Open();
    EXPECT_EQ(dm.TabCidades.RecordCount(), static_cast<int>(std::size(hostis)));
    EXPECT_TRUE(dm.Conexao().Banco().tables().contains("tabmdfe", Qt::CaseInsensitive));
}

TEST_P(Conjunto, ConversoesDeCampo) {
    auto& dm = Modulo();
    dm.TbMDFE.Insert();
    auto qtd = dm.TbMDFE.FieldByName("qtdcte");  // sem caixa
    EXPECT_EQ(ErroDe([&] { qtd.SetAsString("abc"); }).rfind("'abc' não é um valor válido", 0), 0u);
    qtd.SetAsString("7");
    dm.TbMDFE.FieldByName("ValorTotal").SetAsString("12500,5");
    dm.TbMDFE.FieldByName("PesoTotalCarga").SetAsString("");
    dm.TbMDFE.Post();
    EXPECT_GT(dm.TbMDFE.FieldByName("ID").AsInteger(), 0);
    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    EXPECT_EQ(dm.TbMDFE.FieldByName("QtdCTE").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(dm.TbMDFE.FieldByName("ValorTotal").AsCurrency(), 12500.5);
    EXPECT_TRUE(dm.TbMDFE.FieldByName("PesoTotalCarga").IsNull());
    EXPECT_EQ(dm.TbMDFE.FieldByName("PesoTotalCarga").AsFloat(), 0);
    EXPECT_EQ(ErroDe([&] { dm.TbMDFE.FieldByName("NaoExiste"); }), "Campo 'NaoExiste' não encontrado");
    EXPECT_EQ(ErroDe([&] { dm.TbMDFE.FieldByName("Status").SetAsString("X"); }),
              "O conjunto de dados não está em edição nem em inclusão");
}

TEST_P(Conjunto, IdentidadesNavegacaoEAvisos) {
    auto& dm = Modulo();
    TDataset seguros(dm.Conexao(), "select * from tabmdfeseguro");
    seguros.Open();
    int avisos = 0;
    seguros.AfterScroll = [&](TDataset&) { ++avisos; };
    seguros.Edit();  // vazio: inclusão
    EXPECT_EQ(seguros.State(), TEstadoDataset::dsInsert);
    seguros.FieldByName("NomeSeguro").SetAsString("A");
    seguros.Post();
    seguros.Insert();
    seguros.FieldByName("NomeSeguro").SetAsString("B");
    seguros.Post();
    const long long a = (seguros.First(), seguros.FieldByName("ID").AsInteger());
    const long long b = (seguros.Next(), seguros.FieldByName("ID").AsInteger());
    EXPECT_GT(b, a);
    seguros.Next();
    EXPECT_TRUE(seguros.Eof());
    EXPECT_EQ(avisos, 4);  // duas inclusões e dois movimentos
    seguros.First();
    seguros.Delete();
    EXPECT_EQ(seguros.RecordCount(), 1);
    EXPECT_EQ(seguros.FieldByName("NomeSeguro").AsString(), "B");
}

TEST_P(Conjunto, FalhasMantemOEstado) {
    auto& dm = Modulo();
    TDataset errado(dm.Conexao(), "select * from naoexiste");
    EXPECT_NE(ErroDe([&] { errado.Open(); }), "sem erro");
    EXPECT_FALSE(errado.Active());

    TDataset seguros(dm.Conexao(), "select * from tabmdfeseguro");
    seguros.Open();
    seguros.Insert();
    seguros.FieldByName("NomeSeguro").SetAsString("C");
    QSqlQuery(dm.Conexao().Banco()).exec("DROP TABLE tabmdfeseguro");
    const std::string erro = ErroDe([&] { seguros.Post(); });
    EXPECT_NE(erro.find("tabmdfeseguro"), std::string::npos) << erro;
    EXPECT_EQ(seguros.State(), TEstadoDataset::dsInsert);
    EXPECT_EQ(seguros.FieldByName("NomeSeguro").AsString(), "C");
}

// A grade lê as linhas sem mover a corrente: nenhum aviso de rolagem, a edição pendente
// continua pendente; escolher uma linha move uma vez.
TEST_P(Conjunto, LinhasLidasSemMoverACorrente) {
    auto& dm = Modulo();
    for (const char* placa : {"AAA1111", "BBB2222", "CCC3333"}) {
        dm.TbMDFE.Insert();
        dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString(placa);
        dm.TbMDFE.Post();
    }
    dm.TbMDFE.SetRecNo(2);
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("CondutorNome").SetAsString("PENDENTE");
    int avisos = 0;
    dm.TbMDFE.AfterScroll = [&](TDataset&) { ++avisos; };
    std::vector<std::string> placas;
    for (int linha = 0; linha < dm.TbMDFE.RecordCount(); ++linha)
        placas.push_back(dm.TbMDFE.CampoDaLinha(linha, "VeiculoTracaoPlaca").AsString());
    EXPECT_EQ(placas, (std::vector<std::string>{"AAA1111", "BBB2222", "CCC3333"}));
    EXPECT_EQ(avisos, 0);
    EXPECT_EQ(dm.TbMDFE.RecNo(), 2);
    EXPECT_EQ(dm.TbMDFE.State(), TEstadoDataset::dsEdit);
    EXPECT_THROW(dm.TbMDFE.CampoDaLinha(0, "CondutorNome").SetAsString("X"), EBancoDados);
    EXPECT_THROW(dm.TbMDFE.CampoDaLinha(3, "CondutorNome"), EBancoDados);
    dm.TbMDFE.Cancel();
    dm.TbMDFE.SetRecNo(3);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").AsString(), "CCC3333");
}

INSTANTIATE_TEST_SUITE_P(Bancos, Conjunto, ::testing::Values("sqlite", "postgresql"), teste::NomeDoBanco);

TEST(Conexao, FalhaTrazAMensagemDoDriver) {
    const char* linha = std::getenv("MDFE_TESTE_PG");
    if (!linha) GTEST_SKIP() << "MDFE_TESTE_PG não definida";
    banco::TLinkDados link = banco::LerLinkDados(linha);
    link.Senha = "senha-errada";
    const std::string erro = ErroDe([&] { banco::TConexao conexao(link); });
    EXPECT_NE(erro.find("password authentication failed"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("senha-errada"), std::string::npos);
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// Sem servidor SQL Server aqui: o caminho do ODBC com FreeTDS chega até a recusa da
// conexão, com a mensagem do driver e sem a senha.
TEST(Conexao, SqlServerPeloOdbcComFreeTDS) {
    const auto link = banco::LerLinkDados(
        "[oledb]\nProvider=SQLOLEDB.1;Password=\"segredo;1\";User ID=sa;Initial Catalog=Quimo;Data Source=127.0.0.1,1");
    std::string erro;
    try {
        banco::TConexao conexao(link);
    } catch (const banco::EBancoDados& e) {
        erro = e.what();
    }
    EXPECT_FALSE(erro.empty());
    EXPECT_EQ(erro.find("indisponível"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("segredo"), std::string::npos) << erro;
}

}  // namespace
}  // namespace lumo
