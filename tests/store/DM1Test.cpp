#include "store/DM1.h"

#include <gtest/gtest.h>

#include <fstream>

#include "store/ArmazemDeTeste.h"
#include "store/Erros.h"
#include "support/Fixtures.h"

namespace lumo {
namespace {

using banco::TDataset;
using banco::TEstadoDataset;

class DM1 : public teste::Armazem {
protected:
    // Um manifesto gravado com um filho em cada tabela; devolve o seu ID.
    long long ManifestoComFilhos(const std::string& placa) {
        auto& dm = Modulo();
        dm.TbMDFE.Insert();
        dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString(placa);
        dm.TbMDFE.FieldByName("Data").SetAsDateTime(TDataHora::Criar(2025, 1, 15));
        dm.TbMDFE.Post();
        const long long id = dm.TbMDFE.FieldByName("ID").AsInteger();
        for (auto [conjunto, coluna] : {std::pair{&dm.TbMDFECTE, "IDMdfe"}, {&dm.TbMDFENFE, "IDMdfe"},
                                        {&dm.TabSeguro, "IDMDFE"}, {&dm.TabMunicDesc, "IDMdfe"}}) {
            conjunto->Insert();
            conjunto->FieldByName(coluna).SetAsInteger(id);
            conjunto->Post();
        }
        return id;
    }
};

TEST_P(DM1, RegraDaRolagemLimpaOsFilhosDaLinhaNovaECarregaOsDaGravada) {
    auto& dm = Modulo();
    const long long primeiro = ManifestoComFilhos("AAA1111");
    ManifestoComFilhos("BBB2222");
    EXPECT_GT(primeiro, 0);

    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    ASSERT_EQ(dm.TbMDFE.RecordCount(), 2);
    ASSERT_TRUE(dm.TbMDFE.Locate("VeiculoTracaoPlaca", "aaa"));
    EXPECT_EQ(dm.TbMDFE.FieldByName("ID").AsInteger(), primeiro);
    for (TDataset* filhos : {&dm.TbMDFECTE, &dm.TbMDFENFE, &dm.TabSeguro, &dm.TabMunicDesc}) {
        ASSERT_EQ(filhos->RecordCount(), 1);
        EXPECT_EQ(filhos->FieldByName("idmdfe").AsInteger(), primeiro);
    }

    dm.TbMDFE.Insert();
    for (TDataset* filhos : {&dm.TbMDFECTE, &dm.TbMDFENFE, &dm.TabSeguro, &dm.TabMunicDesc})
        EXPECT_EQ(filhos->RecordCount(), 0);
    dm.TbMDFE.Cancel();
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 1);
}

TEST_P(DM1, SituacaoComAcentoVoltaIgual) {
    auto& dm = Modulo();
    ManifestoComFilhos("CCC3333");
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("Status").SetAsString("MDFE EM TRÂNSITO");
    dm.TbMDFE.Post();
    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    EXPECT_EQ(dm.TbMDFE.FieldByName("Status").AsString(), "MDFE EM TRÂNSITO");
    EXPECT_EQ(dm.TbMDFE.FieldByName("Data").AsDateTime(), TDataHora::Criar(2025, 1, 15));
    EXPECT_TRUE(dm.TbMDFE.FieldByName("NumMDFE").IsNull());
    EXPECT_EQ(dm.TbMDFE.FieldByName("QtdCTE").AsInteger(), 0);
}

TEST_P(DM1, ContadorComecaDoZeroEGuardaOEmitido) {
    auto& dm = Modulo();
    EXPECT_EQ(dm.UltimoNumero(), 0);  // a emissão propõe 1
    dm.GravarNumero(41);
    EXPECT_EQ(dm.UltimoNumero(), 41);
    dm.GravarNumero(42);
    EXPECT_EQ(dm.UltimoNumero(), 42);
    EXPECT_EQ(dm.NumMDFE.RecordCount(), 1);
}

TEST_P(DM1, RestaurarXmlLocalGravaOArquivoEAtualizaOCaminho) {
    auto& dm = Modulo();
    ManifestoComFilhos("DDD4444");
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("NumMDFE").SetAsString("1234");
    dm.TbMDFE.FieldByName("NotaCompleta").SetAsString("<mdfeProc>São Paulo</mdfeProc>");
    dm.TbMDFE.Post();
    const std::string caminho = dm.RestaurarXmlLocal();
    EXPECT_EQ(caminho, (pasta / "1234-MDFE.xml").string());
    EXPECT_EQ(teste::LerArquivo(caminho), "<mdfeProc>São Paulo</mdfeProc>");
    dm.TbMDFE.Close();
    dm.TbMDFE.Open();
    EXPECT_EQ(dm.TbMDFE.FieldByName("LocalXML").AsString(), caminho);

    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("NumMDFE").SetAsString("../../tmp/x");
    dm.TbMDFE.Post();
    EXPECT_THROW(dm.RestaurarXmlLocal(), banco::EBancoDados);
}

TEST_P(DM1, ExcluirManifestoComCTeENFeDeixaSegurosEMunicipios) {
    auto& dm = Modulo();
    const long long id = ManifestoComFilhos("EEE5555");
    dm.ExcluirManifesto();
    EXPECT_EQ(dm.TbMDFE.RecordCount(), 0);
    for (const char* tabela : {"tabmdfeseguro", "tabmdfemunic"}) {
        TDataset resto(dm.Conexao(), std::string("select * from ") + tabela);
        resto.Open();
        ASSERT_EQ(resto.RecordCount(), 1) << tabela;
        EXPECT_EQ(resto.FieldByName("idmdfe").AsInteger(), id);
    }
    for (const char* tabela : {"tabmdfecte", "tabmdfenfe"}) {
        TDataset resto(dm.Conexao(), std::string("select * from ") + tabela);
        resto.Open();
        EXPECT_EQ(resto.RecordCount(), 0) << tabela;
    }
}

// Outra instância (ou o ERP) muda a situação enquanto o editor tem o manifesto aberto.
TEST_P(DM1, SituacaoMudadaPorOutraConexaoRecusaGravarEExcluir) {
    auto& dm = Modulo();
    const long long id = ManifestoComFilhos("FFF6666");
    banco::TDM1 outro(link, pasta.string());
    ASSERT_TRUE(outro.TbMDFE.Locate("ID", std::to_string(id)));
    outro.TbMDFE.Edit();
    outro.TbMDFE.FieldByName("Status").SetAsString("MDFE ENCERRADA");
    outro.TbMDFE.Post();

    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString("ZZZ0000");
    EXPECT_THROW(dm.TbMDFE.Post(), banco::EBancoDados);
    dm.TbMDFE.Cancel();
    EXPECT_THROW(dm.ExcluirManifesto(), banco::EBancoDados);

    // Nada mudou no banco: nem a placa, nem os filhos, nem o manifesto.
    TDataset manifesto(dm.Conexao(), "select * from tabmdfe");
    manifesto.Open();
    ASSERT_EQ(manifesto.RecordCount(), 1);
    EXPECT_EQ(manifesto.FieldByName("Status").AsString(), "MDFE ENCERRADA");
    EXPECT_EQ(manifesto.FieldByName("VeiculoTracaoPlaca").AsString(), "FFF6666");
    for (const char* tabela : {"tabmdfecte", "tabmdfenfe"}) {
        TDataset filhos(dm.Conexao(), std::string("select * from ") + tabela);
        filhos.Open();
        EXPECT_EQ(filhos.RecordCount(), 1) << tabela;
    }
    EXPECT_EQ(dm.TbMDFECTE.RecordCount(), 1);  // o retrato voltou a ser o do banco
}

INSTANTIATE_TEST_SUITE_P(Bancos, DM1, ::testing::Values("sqlite", "postgresql"), teste::NomeDoBanco);

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// Sem "Quimo.udl" o módulo cria o SQLite embutido na pasta; com ele, segue o vínculo.
TEST(DM1Vinculo, ArquivoDeVinculoOuBancoEmbutido) {
    const auto pasta = std::filesystem::temp_directory_path() / ("mdfe-vinculo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    {
        banco::TDM1 dm(pasta.string());
        EXPECT_TRUE(std::filesystem::exists(pasta / "Quimo.db"));
        EXPECT_TRUE(dm.TbMDFE.Active());
        EXPECT_TRUE(dm.NumMDFE.Active());
        EXPECT_FALSE(dm.TbMDFECTE.Active());  // aberto só pela regra da rolagem, com linhas
    }
    std::ofstream(pasta / "Quimo.udl", std::ios::binary) << "[oledb]\r\nProvider=LumoSQLite;Data Source=outro.db\r\n";
    {
        banco::TDM1 dm(pasta.string());
        EXPECT_TRUE(std::filesystem::exists(pasta / "outro.db"));
    }
    std::filesystem::remove_all(pasta);
}

}  // namespace
}  // namespace lumo
