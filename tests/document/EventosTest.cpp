/*
 * Checks how event types convert to a code, a short and a long description and a folder, and how a
 * code is read back into a type with a success flag. A table drives both directions for the MDF-e
 * types, and further tests cover codes shared by two types and types outside that table. The last
 * test exercises the registry that finds a reading function by document family, where each step
 * relies on the registrations before it.
 */
#include "document/Eventos.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

using enum TkmrTpEvento;

TEST(Eventos, TabelaDoMDFe) {
    // The folder may be empty: 110115 to 110118 have descriptions but no folder.
    struct Caso {
        TkmrTpEvento evento;
        const char *codigo, *curto, *longo, *pasta;
    };
    for (const auto& c : std::initializer_list<Caso>{
             {teNaoMapeado, "-99999", "", "Não Definido", "NaoMapeado"},
             {teCancelamento, "110111", "Cancelamento", "CANCELAMENTO DO MDF-e", "Cancelamento"},
             {teEncerramento, "110112", "Encerramento", "ENCERRAMENTO", "Encerramento"},
             {teInclusaoCondutor, "110114", "Inclusao Condutor", "INCLUSAO CONDUTOR", "InclusaoCondutor"},
             {teInclusaoDFe, "110115", "Inclusao DF-e", "INCLUSAO DF-e", ""},
             {tePagamentoOperacao, "110116", "Pagamento Operacao MDF-e", "Pagamento Operacao MDF-e", ""},
             {teConfirmaServMDFe, "110117", "Confirmacao Servico Transporte", "Confirmacao Servico Transporte", ""},
             {teAlteracaoPagtoServMDFe, "110118", "Alteracao Pagamento Servico MDFe",
              "Alteracao Pagamento Servico MDFe", ""},
             {teEncerramentoFisco, "310112", "Encerramento Fisco", "ENCERRAMENTO FISCO", "EncerramentoFisco"},
             {teRegistroPassagemBRId, "510620", "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId",
              "RegistroPassagemBRId"},
         }) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(TpEventoParaCodigo(c.evento), c.codigo);
        EXPECT_EQ(TpEventoParaDescricao(c.evento), c.curto);
        EXPECT_EQ(TpEventoParaDescricaoLonga(c.evento), c.longo);
        EXPECT_EQ(TpEventoParaPasta(c.evento), c.pasta);
        // The flag starts false, so the check after the call proves that the call itself set it.
        // Even "-99999" reads back with true, because teNaoMapeado has its own row.
        bool ok = false;
        EXPECT_EQ(CodigoParaTpEventoMDFe(ok, c.codigo), c.evento);
        EXPECT_TRUE(ok);
    }
}

TEST(Eventos, CodigosRepetidosNaFamiliaLemPelaTabelaDoMDFe) {
    bool ok = false;
    // Writing and reading are not inverse here: teNaoEmbarque writes "110115", but reading
    // "110115" gives teInclusaoDFe.
    EXPECT_EQ(TpEventoParaCodigo(teNaoEmbarque), "110115");
    EXPECT_EQ(CodigoParaTpEventoMDFe(ok, "110115"), teInclusaoDFe);
    EXPECT_EQ(CodigoParaTpEventoMDFe(ok, "110116"), tePagamentoOperacao);
    EXPECT_EQ(CodigoParaTpEventoMDFe(ok, "110117"), teConfirmaServMDFe);
    EXPECT_EQ(CodigoParaTpEventoMDFe(ok, "110112"), teEncerramento);
    EXPECT_EQ(CodigoParaTpEventoMDFe(ok, "110110"), teNaoMapeado);  // CC-e não é do MDF-e
    // The reads before this one succeeded and left the flag true, so a failed lookup has to clear
    // it. The type alone cannot signal failure, since teNaoMapeado is also a valid result for
    // "-99999".
    EXPECT_FALSE(ok);
}

TEST(Eventos, TiposForaDoMDFe) {
    EXPECT_EQ(TpEventoParaCodigo(teCTeAutorizado), "000000");
    EXPECT_EQ(TpEventoParaCodigo(teCancInsucessoEntregaNFe), "110193");
    // Each lookup has its own fallback: teCCe has no short description, gets the generic long one,
    // and still has a folder.
    EXPECT_EQ(TpEventoParaDescricao(teCCe), "");
    EXPECT_EQ(TpEventoParaDescricaoLonga(teCCe), "Não Definido");
    EXPECT_EQ(TpEventoParaPasta(teCCe), "CCe");
    EXPECT_EQ(TpEventoParaPasta(teautorizadoRedespIntermed), "AutorizadoRedespIntermed");
    EXPECT_EQ(TpEventoParaPasta(teautorizadoServMultimodal), "AutorizadoServMultimodal");
    EXPECT_EQ(TpEventoParaPasta(teCancSubst), "CancelamentoPorSubstituicao");
    EXPECT_EQ(TpEventoParaPasta(teAlteracaoPoltrona), "AlteracaoPoltrona");
    EXPECT_EQ(TpEventoParaPasta(teComprEntrega), "");
    EXPECT_EQ(TpEventoParaPasta(teExcessoBagagem), "ExcessoBagagem");
    EXPECT_EQ(TpEventoParaPasta(teCancInsucessoEntregaCTe), "CancInsucessoEntregaCTe");
    EXPECT_EQ(TpEventoParaPasta(teInsucessoEntregaNFe), "");
}

// Ignores the text and returns teCCe, which makes it easy to tell which function the registry
// handed back.
TkmrTpEvento ConversaoDeTeste(bool& ok, std::string_view) {
    ok = true;
    return teCCe;
}

TEST(Eventos, RegistroPorFamilia) {
    ASSERT_EQ(ConversaoEvento("mdfe"), &CodigoParaTpEventoMDFe);
    RegistrarConversaoEvento("MDFE", &ConversaoDeTeste);  // o primeiro registro fica
    EXPECT_EQ(ConversaoEvento("MDFE"), &CodigoParaTpEventoMDFe);
    // Must run before "teste" is registered below. Registering in lower case and looking up in
    // upper case then shows that case is ignored.
    EXPECT_EQ(ConversaoEvento("TESTE"), nullptr);
    RegistrarConversaoEvento("teste", &ConversaoDeTeste);
    bool ok = false;
    EXPECT_EQ(ConversaoEvento("TESTE")(ok, "x"), teCCe);
}

}  // namespace
}  // namespace lumo
