// Os filtros da pesquisa sobre TbMDFE, no SQLite e no PostgreSQL, com 50 manifestos em
// várias situações e datas.

#include "app/logica/Pesquisa.h"

#include <gtest/gtest.h>

#include "DialogosRoteiro.h"
#include "store/ArmazemDeTeste.h"

namespace lumo::app {
namespace {

class Pesquisa : public lumo::teste::Armazem {
  protected:
    void SetUp() override {
        Armazem::SetUp();
        if (IsSkipped()) return;
        auto& tb = Modulo().TbMDFE;
        // 50 manifestos: 1..40 emitidos (em trânsito os pares, encerrados os ímpares, em dois
        // dias), 41..50 pendentes, sem número.
        for (int i = 1; i <= 50; ++i) {
            tb.Insert();
            tb.FieldByName("Data").SetAsDateTime(TDataHora::Criar(2026, 12, i % 2 ? 14 : 15));
            if (i <= 40) {
                tb.FieldByName("NumMDFE").SetAsString(std::to_string(i));
                tb.FieldByName("Status").SetAsString(i % 2 ? "MDFE ENCERRADA" : "MDFE EM TRÂNSITO");
            }
            tb.Post();
        }
    }
    int Linhas() { return Modulo().TbMDFE.RecordCount(); }
    TPeriodo Dia(int dia) {
        return {true, TDataHora::Criar(2026, 12, dia), TDataHora::Criar(2026, 12, dia, 23, 59, 59)};
    }
    teste::TDialogosRoteiro dialogos;
};

TEST_P(Pesquisa, FiltrosDaTabela) {
    TPesquisa p(Modulo(), dialogos);
    const struct {
        const char* nome;
        std::function<void()> filtro;
        int linhas;
    } casos[] = {
        {"todos", [&] { p.Todos(); }, 50},
        {"aprovadas", [&] { p.Executar(true, {}); }, 40},
        {"aprovadas no dia 15", [&] { p.Executar(true, Dia(15)); }, 20},
        {"geradas", [&] { p.Executar(false, {}); }, 10},
        {"geradas no dia 14", [&] { p.Executar(false, Dia(14)); }, 5},
        {"encerradas", [&] { p.FiltrarStatus("MDFE ENCERRADA", {}); }, 20},
        {"em trânsito no dia 15", [&] { p.FiltrarStatus("MDFE EM TRÂNSITO", Dia(15)); }, 20},
        {"em trânsito no dia 14", [&] { p.FiltrarStatus("MDFE EM TRÂNSITO", Dia(14)); }, 0},
    };
    for (const auto& c : casos) {
        c.filtro();
        EXPECT_EQ(Linhas(), c.linhas) << c.nome;
    }
    p.Executar(true, {});
    EXPECT_EQ(Modulo().TbMDFE.FieldByName("NumMDFE").AsString(), "1");  // o primeiro também é aprovado
}

// Um manifesto novo em edição no editor quando a pesquisa refaz a lista: o que foi digitado
// é gravado, não descartado.
TEST_P(Pesquisa, RefazerAListaNaoPerdeOManifestoEmEdicao) {
    TPesquisa p(Modulo(), dialogos);
    auto& tb = Modulo().TbMDFE;
    tb.Insert();
    tb.FieldByName("VeiculoTracaoPlaca").SetAsString("ABC1D23");
    tb.FieldByName("CondutorNome").SetAsString("MOTORISTA NOVO");
    tb.FieldByName("PesoTotalCarga").SetAsFloat(1200);
    p.Todos();
    EXPECT_EQ(Linhas(), 51);
    ASSERT_TRUE(tb.Locate("CondutorNome", "MOTORISTA NOVO"));
    EXPECT_EQ(tb.FieldByName("VeiculoTracaoPlaca").AsString(), "ABC1D23");
}

TEST_P(Pesquisa, BuscaPorNumeroEHostis) {
    TPesquisa p(Modulo(), dialogos);
    dialogos.Responder(QString("1%"));
    p.BuscarPorNumero();
    EXPECT_EQ(Linhas(), 11);  // 1, 10..19
    dialogos.Responder(QString("  "));
    p.BuscarPorNumero();  // vazio: a lista fica
    EXPECT_EQ(Linhas(), 11);
    for (const char* hostil : {"' or '1'='1", "1; delete from tabmdfe", "\\"}) {
        dialogos.Responder(QString(hostil));
        p.BuscarPorNumero();
        EXPECT_EQ(Linhas(), 0) << hostil;
    }
    p.FiltrarStatus("' or 'x'='x", {});
    EXPECT_EQ(Linhas(), 0);
    p.Todos();
    EXPECT_EQ(Linhas(), 50);
}

INSTANTIATE_TEST_SUITE_P(Bancos, Pesquisa, ::testing::Values("sqlite", "postgresql"), lumo::teste::NomeDoBanco);

}  // namespace
}  // namespace lumo::app
