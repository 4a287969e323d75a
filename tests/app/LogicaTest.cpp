// A lógica da aplicação sem tela nem QApplication: números à brasileira, filtros de
// arquivo, a pergunta do contador, a fronteira de erros e os componentes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "DialogosRoteiro.h"
#include "PastaDoTeste.h"
#include "app/logica/Componentes.h"
#include "app/logica/MenuPrincipal.h"
#include "app/logica/Numeros.h"
#include "app/logica/Protecao.h"
#include "store/Erros.h"

namespace lumo::app {
namespace {

TEST(Numeros, LidosEEscritosABrasileira) {
    const struct {
        const char* texto;
        std::optional<double> valor;
    } casos[] = {
        {"1.234,56", 1234.56},    {"1234,56", 1234.56},    {"12", 12},
        {" -0,5 ", -0.5},         {"1.234.567", 1234567},  {"12.5", std::nullopt},
        {"1.23,4", std::nullopt}, {"1,2,3", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt},    {",5", std::nullopt},    {"1.2345", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(LerNumero(c.texto), c.valor) << c.texto;
    EXPECT_EQ(FormatarNumero(1234.56), "1.234,56");
    EXPECT_EQ(FormatarNumero(1234.5), "1.234,5");
    EXPECT_EQ(FormatarNumero(12), "12");
    EXPECT_EQ(FormatarNumero(0.00004), "0");
    EXPECT_EQ(FormatarNumero(-1234567.125), "-1.234.567,125");
}

TEST(Dialogos, FiltroDeArquivosNaFormaDoQt) {
    EXPECT_EQ(FiltroQt("Arquivos MDFe (*-mdfe.xml)|*-mdfe.xml|Arquivos XML (*.xml)|*.xml|Todos os Arquivos (*.*)|*.*"),
              "Arquivos MDFe (*-mdfe.xml);;Arquivos XML (*.xml);;Todos os Arquivos (*.*)");
    EXPECT_EQ(FiltroQt("Certificados|*.pfx;*.p12"), "Certificados (*.pfx *.p12)");
    EXPECT_EQ(FiltroQt("Imagens (*.bmp)|*.bmp;*.jpg|Sobra"), "Imagens (*.bmp *.jpg)");
    EXPECT_EQ(FiltroQt(""), "");
}

TEST(Protecao, ErroViraCaixaEOProgramaSegue) {
    teste::TDialogosRoteiro dialogos;
    EXPECT_TRUE(Proteger(dialogos, [] {}));
    EXPECT_FALSE(Proteger(dialogos, [] { throw std::runtime_error("Falhou a gravação"); }));
    EXPECT_FALSE(Proteger(dialogos, [] { throw 42; }));
    ASSERT_EQ(dialogos.Caixas.size(), 2u);
    EXPECT_EQ(dialogos.Caixas[0].Tipo, "erro");
    EXPECT_EQ(dialogos.Caixas[0].Texto, "Falhou a gravação");
    EXPECT_EQ(dialogos.Caixas[1].Texto, "Erro inesperado, sem descrição.");
}

class Logica : public ::testing::Test {
  protected:
    teste::PastaDoTeste pasta;
    teste::TDialogosRoteiro dialogos;
    banco::TDM1 dm{banco::LinkPadrao(pasta.Caminho()), pasta.Caminho()};
};

// Vazio e texto não são o contador: a pergunta volta até um inteiro ou Cancelar.
TEST_F(Logica, ContadorPerguntadoAteUmNumeroInteiro) {
    TMenuPrincipal menu(dm, dialogos);
    for (const char* resposta : {"", "abc", "4,5", " 41 "}) dialogos.Responder(QString(resposta));
    menu.PerguntarContador();
    EXPECT_EQ(dm.UltimoNumero(), 41);
    std::vector<QString> erros;
    for (const auto& c : dialogos.Caixas)
        if (c.Tipo == "erro") erros.push_back(c.Texto);
    EXPECT_EQ(erros,
              (std::vector<QString>{"'' não é um número inteiro válido.", "'abc' não é um número inteiro válido.",
                                    "'4,5' não é um número inteiro válido."}));
    dialogos.Caixas.clear();
    menu.PerguntarContador();  // já tem: não pergunta
    EXPECT_TRUE(dialogos.Caixas.empty());
}

TEST_F(Logica, ContadorCanceladoNaoGravaNada) {
    TMenuPrincipal menu(dm, dialogos);
    dialogos.Responder(QString("x"));
    dialogos.Responder(std::nullopt);
    menu.PerguntarContador();
    EXPECT_TRUE(dm.NumMDFE.IsEmpty());
}

// Decimais entram e saem à brasileira; códigos inteiros ficam sem separador.
TEST_F(Logica, CamposNumericosDoManifesto) {
    auto& tb = dm.TbMDFE;
    tb.Insert();
    GravarTexto(tb.FieldByName("PesoTotalCarga"), "1.234,56");
    GravarTexto(tb.FieldByName("CodMunCarreg"), "4106902");
    GravarTexto(tb.FieldByName("ValorTotal"), "");
    tb.Post();
    EXPECT_DOUBLE_EQ(tb.FieldByName("PesoTotalCarga").AsFloat(), 1234.56);
    EXPECT_EQ(TextoDoCampo(tb.FieldByName("PesoTotalCarga")), "1.234,56");
    EXPECT_EQ(TextoDoCampo(tb.FieldByName("CodMunCarreg")), "4106902");
    EXPECT_TRUE(tb.FieldByName("ValorTotal").IsNull());
    tb.Edit();
    try {
        GravarTexto(tb.FieldByName("PesoTotalCarga"), "12.5");
        FAIL() << "12.5 aceito";
    } catch (const banco::EBancoDados& e) {
        EXPECT_NE(std::string(e.what()).find("PesoTotalCarga"), std::string::npos) << e.what();
    }
    EXPECT_THROW(GravarTexto(tb.FieldByName("CodMunCarreg"), "41.069,02"), banco::EBancoDados);
    tb.Cancel();

    // Dinheiro com duas casas; datas à brasileira, com a hora só quando há.
    tb.Edit();
    GravarTexto(tb.FieldByName("ValorTotal"), "1.500,5");
    tb.FieldByName("Data").SetAsDateTime(TDataHora::Criar(2026, 12, 17));
    tb.Post();
    EXPECT_EQ(TextoDoCampo(tb.FieldByName("ValorTotal")), "1.500,50");
    EXPECT_EQ(TextoDoCampo(tb.FieldByName("Data")), "17/12/2026");
    tb.Edit();
    tb.FieldByName("Data").SetAsDateTime(TDataHora::Criar(2026, 12, 17, 8, 5));
    tb.FieldByName("Observacoes").SetAsString("2026-12-17 é o dia da entrega");
    tb.Post();
    EXPECT_EQ(TextoDoCampo(tb.FieldByName("Data")), "17/12/2026 08:05");
    EXPECT_EQ(TextoDoCampo(tb.FieldByName("Observacoes")), "2026-12-17 é o dia da entrega");
}

// O motor chega ao e-mail e ao DAMDFE; no fim, um envio em segundo plano termina antes de
// os componentes sumirem.
TEST(Componentes, LigadosEDesfeitosDepoisDosEnvios) {
    std::atomic<bool> terminou = false;
    {
        TComponentes componentes(std::make_unique<TLumoMDFeDAMDFeClass>(), nullptr);
        EXPECT_EQ(componentes.LumoMDFe().MAIL(), &componentes.LumoMail());
        EXPECT_EQ(componentes.LumoMDFe().DAMDFE(), &componentes.DAMDFE());
        EXPECT_EQ(componentes.DAMDFE().LumoMDFe(), &componentes.LumoMDFe());
        componentes.FilaDeEnvios().Enfileirar([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            terminou = true;
        });
    }
    EXPECT_TRUE(terminou);
}

}  // namespace
}  // namespace lumo::app
