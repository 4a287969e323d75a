// O percurso pelo mapa, os municípios de descarga e os seguros, sem janela, sobre o SQLite
// embutido com o catálogo do IBGE.

#include <gtest/gtest.h>

#include "DialogosRoteiro.h"
#include "PastaDoTeste.h"
#include "app/logica/EditorMDFe.h"
#include "app/logica/Fluxos.h"
#include "app/logica/MunicipiosESeguro.h"
#include "app/logica/Percurso.h"
#include "app/logica/PreencherMDFe.h"
#include "core/Excecoes.h"
#include "core/Pastas.h"
#include "engine/Manifestos.h"

namespace lumo::app {
namespace {

class Descarga : public ::testing::Test {
  protected:
    void SetUp() override {
        dm.TbMDFE.Insert();
        dm.TbMDFE.FieldByName("UFIni").SetAsString("PR");
        dm.TbMDFE.Post();
        dm.TbMDFEAfterScroll();
    }
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    banco::TDM1 dm{banco::LinkPadrao(pasta.Caminho()), pasta.Caminho(), PastaDeDados("municipios-ibge.tsv")};
};

// O centro de cada região é o estado dela; SP, MG, SP ficam três linhas, em ordem.
TEST_F(Descarga, PercursoPeloMapa) {
    for (const auto& r : RegioesDoMapa()) EXPECT_EQ(UFNoPonto(r.Area.center()), QString(r.UF)) << r.Nome;
    EXPECT_EQ(UFNoPonto({1, 1}), std::nullopt);
    for (const char* uf : {"SP", "MG", "SP"}) IncluirNoPercurso(dm, uf);
    EXPECT_EQ(UFsDoPercurso(dm), (QStringList{"SP", "MG", "SP"}));
    dm.TbMDFE.Post();
    EXPECT_EQ(dm.TbMDFE.FieldByName("UFPer").AsString(), "SP\r\nMG\r\nSP\r\n");
}

TEST_F(Descarga, BuscasEInclusaoDeMunicipios) {
    TMunicipiosDescarga m(dm, dialogos);
    m.BuscarPorCodigo("4106902");  // o código inteiro + Enter: o nome vem
    EXPECT_EQ(m.CidadeEscolhida(), (std::pair<QString, QString>{"4106902", "CURITIBA"}));
    m.BuscarFinal("curitib");                   // texto que não é número: sem erro
    EXPECT_EQ(dm.TabCidades.RecordCount(), 2);  // CURITIBA e CURITIBANOS
    m.BuscarFinal("4106902");
    EXPECT_EQ(dm.TabCidades.RecordCount(), 1);
    m.BuscarNaEntrada("' or 1=1 --");
    EXPECT_EQ(dm.TabCidades.RecordCount(), 0);

    m.Incluir("", "CURITIBA");
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Você deve inserir o código do municipio e a descrição");
    EXPECT_THROW(m.Incluir("41O6902", "CURITIBA"), ELumoDFeException);
    dialogos.Caixas.clear();
    m.Incluir("4106902", "CURITIBA");
    m.Incluir("4106902", "CURITIBA");
    EXPECT_TRUE(dialogos.Caixas.empty());
    m.Incluir("9999999", "NENHURES");
    ASSERT_EQ(dialogos.Caixas.size(), 1u);
    EXPECT_EQ(dialogos.Caixas[0].Tipo, "aviso");

    // "Trajeto": pelo código.
    m.Incluir("3304557", "RIO DE JANEIRO");
    dm.RecarregarMunicipios(true);
    QStringList codigos;
    for (int i = 0; i < dm.TabMunicDesc.RecordCount(); ++i)
        codigos << QString::fromStdString(dm.TabMunicDesc.CampoDaLinha(i, "CodMunDescarga").AsString());
    EXPECT_EQ(codigos, (QStringList{"3304557", "4106902", "4106902", "9999999"}));

    // O mesmo município duas vezes: dois grupos de descarga no documento.
    TComponentes componentes(std::make_unique<TLumoMDFeDAMDFeClass>(), nullptr);
    TAjustes ajustes(pasta.Caminho(), pasta.Caminho(), "mdfe-app", "");
    ajustes.Definir(TAjuste::EmitenteCodCidade, QString("4106902"));
    PreencherMDFe("5", {dm, componentes.LumoMDFe(), ajustes, dialogos, pasta.Caminho(), {}, "1"});
    const auto& descargas = componentes.LumoMDFe().Manifestos().Items(0).MDFe().infDoc.infMunDescarga;
    ASSERT_EQ(descargas.Count(), 4);
    EXPECT_EQ(descargas.Items(1).cMunDescarga, 4106902);
    EXPECT_EQ(descargas.Items(2).cMunDescarga, 4106902);
}

TEST_F(Descarga, MunicipioFinalESeguros) {
    TMunicipiosDescarga m(dm, dialogos);
    m.BuscarFinal("4106902");
    // Gravado e não emitido, importar já edita; emitido, a guarda recusa e nada muda.
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("Status").SetAsString(kEmTransito);
    dm.TbMDFE.Post();
    m.ImportarFinal();
    EXPECT_EQ(dialogos.Caixas.back().Texto, kMensagemGuarda);
    EXPECT_EQ(dm.TbMDFE.State(), banco::TEstadoDataset::dsBrowse);
    dm.TbMDFE.Edit();
    dm.TbMDFE.FieldByName("Status").SetAsString("");
    dm.TbMDFE.Post();
    m.ImportarFinal();
    EXPECT_EQ(dm.TbMDFE.State(), banco::TEstadoDataset::dsEdit);
    EXPECT_EQ(dm.TbMDFE.FieldByName("UFFim").AsString(), "PR");
    EXPECT_EQ(dm.TbMDFE.FieldByName("MunDescarga").AsString(), "CURITIBA");
    dm.TbMDFE.Post();

    TSeguros s(dm, dialogos);
    dialogos.Caixas.clear();
    s.Salvar();  // nada pendente: nada
    EXPECT_TRUE(dialogos.Caixas.empty());
    s.Incluir();
    dm.TabSeguro.FieldByName("NomeSeguro").SetAsString("SEGURADORA X");
    s.Salvar();
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Gravado com sucesso");
    EXPECT_EQ(dm.TabSeguro.FieldByName("IDMDFE").AsString(), dm.TbMDFE.FieldByName("ID").AsString());
    s.Cancelar();
    EXPECT_EQ(dialogos.Caixas.back().Texto, "Cancelado");
    dialogos.Responder(QString());
    s.Excluir();
    EXPECT_TRUE(dm.TabSeguro.IsEmpty());
}

}  // namespace
}  // namespace lumo::app
