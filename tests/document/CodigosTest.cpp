/*
 * Checks the tables that tie enumerations to the codes used in the XML, plus the conversions for
 * versions, services, schemas and states. A typed suite runs the same checks over each listed
 * table, and a second group compares the tables with the enumerations found in the XSD files.
 * Plain tests then cover cases the generic ones cannot express. Most conversions report failure
 * through the ok argument and still return a value, so the tests look at both.
 */
#include <gtest/gtest.h>

#include "core/Excecoes.h"
#include "document/SchemaDFe.h"
#include "document/TiposDFe.h"
#include "document/TiposMDFe.h"
#include "document/UF.h"
#include "support/EnumeracoesXsd.h"
#include "support/Fixtures.h"

namespace lumo {
namespace {

// Toda tabela de códigos converte nos dois sentidos, linha a linha.
template <class E>
class TabelaDeCodigos : public ::testing::Test {};

using TiposCodificados =
    ::testing::Types<TkmrTipoAmbiente, TLumoTipoAmbiente, TkmrTipoEmissao, TkmrProcessoEmissao, TzrtTipoRodado,
                     TzrtTipoCarroceria, TzrtProp, TkmrUnidTransp, TkmrUnidCarga, TUnidMed, TTipoNavegacao, TIndicador,
                     TkmrTipoImpressao, TTpEmitenteMDFe, TTransportadorMDFe, TModalMDFe, TRspSegMDFe, TCarga, TIndPag,
                     TComp, TtpValePed, TcategCombVeic, TtpAntecip, TVersaoMDFe>;
// A new coded enumeration must be added to this list, or none of the typed checks below will run
// for it.
TYPED_TEST_SUITE(TabelaDeCodigos, TiposCodificados);

TYPED_TEST(TabelaDeCodigos, IdaEVoltaEmTodasAsLinhas) {
    int ordinal = 0;
    for (const auto& linha : TabelaCodigos<TypeParam>::itens) {
        // As linhas seguem a ordem da enumeração, sem lacunas.
        EXPECT_EQ(static_cast<int>(linha.valor), ordinal++);
        EXPECT_EQ(ParaCodigo(linha.valor), linha.codigo);
        bool ok = false;
        // This also proves that codes are unique within a table: if two rows shared a code, the
        // search would return the same value for both and one of them would fail.
        EXPECT_EQ(DeCodigo<TypeParam>(linha.codigo, ok), linha.valor);
        EXPECT_TRUE(ok);
    }
}

TYPED_TEST(TabelaDeCodigos, CodigoDesconhecidoDaOPrimeiroValor) {
    bool ok = true;
    // The fallback is a real value of the enumeration, so only ok tells an unknown code from the
    // first row.
    EXPECT_EQ(DeCodigo<TypeParam>("zz", ok), TabelaCodigos<TypeParam>::itens[0].valor);
    EXPECT_FALSE(ok);
}

// Onde cada tabela aparece nos schemas oficiais (elemento ou tipo nomeado).
template <class E>
constexpr const char* NoSchema = nullptr;
template <>
constexpr const char* NoSchema<TkmrTipoAmbiente> = "TAmb";
template <>
constexpr const char* NoSchema<TkmrTipoEmissao> = "tpEmis";
template <>
constexpr const char* NoSchema<TkmrProcessoEmissao> = "TProcEmi";
template <>
constexpr const char* NoSchema<TzrtTipoRodado> = "tpRod";
template <>
constexpr const char* NoSchema<TzrtTipoCarroceria> = "tpCar";
template <>
constexpr const char* NoSchema<TzrtProp> = "tpProp";
template <>
constexpr const char* NoSchema<TkmrUnidTransp> = "TtipoUnidTransp";
template <>
constexpr const char* NoSchema<TkmrUnidCarga> = "TtipoUnidCarga";
template <>
constexpr const char* NoSchema<TUnidMed> = "cUnid";
template <>
constexpr const char* NoSchema<TTipoNavegacao> = "tpNav";
template <>
constexpr const char* NoSchema<TTpEmitenteMDFe> = "TEmit";
template <>
constexpr const char* NoSchema<TTransportadorMDFe> = "TTransp";
template <>
constexpr const char* NoSchema<TModalMDFe> = "TModalMD";
template <>
constexpr const char* NoSchema<TRspSegMDFe> = "respSeg";
template <>
constexpr const char* NoSchema<TCarga> = "tpCarga";
template <>
constexpr const char* NoSchema<TIndPag> = "indPag";
template <>
constexpr const char* NoSchema<TComp> = "tpComp";
template <>
constexpr const char* NoSchema<TtpValePed> = "tpValePed";
template <>
constexpr const char* NoSchema<TcategCombVeic> = "categCombVeic";
template <>
constexpr const char* NoSchema<TtpAntecip> = "tpAntecip";

// Todo valor que o pacote de schemas atual admite tem linha na tabela.
TYPED_TEST(TabelaDeCodigos, CobreAsEnumeracoesDoSchemaAtual) {
    constexpr const char* nome = NoSchema<TypeParam>;
    // Four listed types have no specialisation above and stop here: TLumoTipoAmbiente, TIndicador,
    // TkmrTipoImpressao and TVersaoMDFe.
    if (nome == nullptr) GTEST_SKIP() << "tabela sem enumeração no schema";
    const auto valores = teste::Enumeracoes(teste::Schemas("v3.00"), nome);
    // Without this check a wrong schema name would yield no values and the loop would pass without
    // testing anything.
    ASSERT_FALSE(valores.empty()) << nome;
    for (const auto& v : valores) {
        bool ok = false;
        // The check runs one way: a code in the schema must have a row, but a row may hold a code
        // the schema lacks.
        DeCodigo<TypeParam>(v, ok);
        EXPECT_TRUE(ok) << nome << " = " << v;
    }
}

TEST(Codigos, CasosDoLeiaute) {
    bool ok = true;
    // The first row of this table is production, so a caller that ignores ok would take an unknown
    // code for the production environment.
    EXPECT_EQ(DeCodigo<TkmrTipoAmbiente>("3", ok), TkmrTipoAmbiente::taProducao);
    EXPECT_FALSE(ok);

    EXPECT_EQ(ParaCodigo(TtpValePed::tvpNenhum), "");
    EXPECT_EQ(ParaCodigo(TcategCombVeic::tcNenhum), "");
    EXPECT_EQ(ParaCodigo(TtpAntecip::taNenhum), "");
    EXPECT_EQ(DeCodigo<TtpValePed>("", ok), TtpValePed::tvpNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DeCodigo<TcategCombVeic>("", ok), TcategCombVeic::tcNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DeCodigo<TtpAntecip>("", ok), TtpAntecip::taNenhum);
    EXPECT_TRUE(ok);

    EXPECT_EQ(ParaCodigo(TcategCombVeic::tcVeicCom5Eixos), "07");
    EXPECT_EQ(ParaCodigo(TcategCombVeic::tcVeicCom7Eixos), "10");
    EXPECT_EQ(ParaCodigo(TComp::tcOutros), "99");
    EXPECT_EQ(ParaCodigo(TTransportadorMDFe::ttNenhum), "0");
    EXPECT_EQ(RspSegParaTexto(TRspSegMDFe::rsTomadorServico), "TOMADOR SERVICO");
    EXPECT_EQ(RspSegParaTexto(TRspSegMDFe::rsEmitente), "EMITENTE");
}

TEST(Codigos, LeituraIgnoraCaixa) {
    bool ok = false;
    EXPECT_EQ(ServicoParaLayOut("mdfeconsultaprotocolo", ok), TLayOutMDFe::LayMDFeConsulta);
    EXPECT_TRUE(ok);
}

TEST(Codigos, IndicadorDeAltoDesempenhoNaoGravaNao) {
    EXPECT_EQ(ParaCodigo(TIndicador::tiNao), "0");
    // The general table gives "0" for the same value; this conversion gives an empty text, and
    // reading an empty text back yields tiNao with ok set.
    EXPECT_EQ(IndAltoDesempParaCodigo(TIndicador::tiNao), "");
    EXPECT_EQ(IndAltoDesempParaCodigo(TIndicador::tiSim), "1");
    bool ok = false;
    EXPECT_EQ(CodigoParaIndAltoDesemp("", ok), TIndicador::tiNao);
    EXPECT_TRUE(ok);
}

TEST(Codigos, Versoes) {
    EXPECT_EQ(VersaoMDFeParaTexto(TVersaoMDFe::ve100), "1.00");
    EXPECT_EQ(VersaoMDFeParaTexto(TVersaoMDFe::ve300), "3.00");
    EXPECT_EQ(VersaoMDFeParaNumero(TVersaoMDFe::ve300), 3.0);
    bool ok = false;
    EXPECT_EQ(NumeroParaVersaoMDFe(3.0, ok), TVersaoMDFe::ve300);
    EXPECT_TRUE(ok);
    EXPECT_EQ(NumeroParaVersaoMDFe(1.0, ok), TVersaoMDFe::ve100);
    EXPECT_TRUE(ok);
    // ve100 is both the fallback and the legitimate result for 1.0, so the two outcomes differ
    // only in ok.
    EXPECT_EQ(NumeroParaVersaoMDFe(2.0, ok), TVersaoMDFe::ve100);
    EXPECT_FALSE(ok);
    EXPECT_EQ(VersaoModalMDFe(TVersaoMDFe::ve300, TModalMDFe::moFerroviario), "3.00");
    EXPECT_EQ(VersaoModalMDFe(TVersaoMDFe::ve100, TModalMDFe::moAereo), "1.00");
    // The cast makes a modal that has no entry, and the answer is an empty text rather than an
    // exception.
    EXPECT_EQ(VersaoModalMDFe(TVersaoMDFe::ve300, static_cast<TModalMDFe>(9)), "");
}

TEST(Codigos, ServicosESchemas) {
    struct Caso {
        TLayOutMDFe layout;
        const char* servico;
        TSchemaMDFe schema;
    };
    using enum TLayOutMDFe;
    using S = TSchemaMDFe;
    // Two layouts, LayMDFeRecepcao and LayMDFeRecepcaoSinc, share the schema schMDFe, so a layout
    // cannot be recovered from its schema.
    for (const auto& c : std::initializer_list<Caso>{
             {LayMDFeRecepcao, "MDFeRecepcao", S::schMDFe},
             {LayMDFeRetRecepcao, "MDFeRetRecepcao", S::schconsReciMDFe},
             {LayMDFeConsulta, "MDFeConsultaProtocolo", S::schconsSitMDFe},
             {LayMDFeStatusServico, "MDFeStatusServico", S::schconsStatServMDFe},
             {LayMDFeEvento, "RecepcaoEvento", S::schEventoMDFe},
             {LayMDFeConsNaoEnc, "MDFeConsNaoEnc", S::schconsMDFeNaoEnc},
             {LayMDFeDistDFeInt, "MDFeDistDFeInt", S::schdistDFeInt},
             {LayMDFeRecepcaoSinc, "MDFeRecepcaoSinc", S::schMDFe},
             {LayMDFeURLQRCode, "", S::schErro},
             {LayURLConsultaMDFe, "", S::schErro},
         }) {
        EXPECT_EQ(LayOutParaServico(c.layout), c.servico);
        EXPECT_EQ(LayOutParaSchema(c.layout), c.schema);
        // The two URL layouts have no service name, so there is nothing to convert back.
        if (*c.servico) {
            bool ok = false;
            EXPECT_EQ(ServicoParaLayOut(c.servico, ok), c.layout);
            EXPECT_TRUE(ok);
        }
    }
    bool ok = true;
    EXPECT_EQ(ServicoParaLayOut("URL-QRCode", ok), LayMDFeRecepcao);
    EXPECT_FALSE(ok);

    EXPECT_EQ(SchemaMDFeParaTexto(S::schMDFe), "MDFe");
    EXPECT_EQ(SchemaMDFeParaTexto(S::schevCancMDFe), "evCancMDFe");
    EXPECT_EQ(SchemaMDFeParaTexto(S::schmdfeModalRodoviario), "mdfeModalRodoviario");
    EXPECT_EQ(SchemaMDFeParaTexto(S::schevAlteracaoPagtoServMDFe), "evAlteracaoPagtoServMDFe");
}

TEST(Codigos, SchemaDFeEhAUnicaConversaoQueLanca) {
    // The text is cut at the underscore and gains the prefix "sch" when it lacks one:
    // resEvento_v1.01 becomes schresEvento. The third call shows that a text already prefixed is
    // not prefixed twice.
    EXPECT_EQ(StrToSchemaDFe("resEvento_v1.01"), TSchemaDFe::schresEvento);
    EXPECT_EQ(StrToSchemaDFe("procMDFe_v3.00.xsd"), TSchemaDFe::schprocMDFe);
    EXPECT_EQ(StrToSchemaDFe("schprocGTVe"), TSchemaDFe::schprocGTVe);
    EXPECT_EQ(SchemaDFeParaTexto(TSchemaDFe::schprocEventoBPe), "schprocEventoBPe");
    try {
        StrToSchemaDFe("resNada_v1.00");
        FAIL() << "deveria lançar";
    } catch (const ELumoDFeException& e) {
        // The message quotes the name after that normalisation, not the text the caller passed.
        EXPECT_STREQ(e.what(), "\"schresNada\" não é um valor TSchemaDFe válido.");
    }
}

TEST(Codigos, UFs) {
    EXPECT_EQ(CUFParaUF(35), "SP");
    EXPECT_EQ(CUFParaUF(17), "TO");
    // CUFParaUF knows only real states, while CUFParaUFFuso also maps 90 and 91 to DF and agrees
    // on ordinary codes such as 43.
    EXPECT_EQ(CUFParaUF(91), "");
    EXPECT_EQ(CUFParaUFFuso(91), "DF");
    EXPECT_EQ(CUFParaUFFuso(90), "DF");
    EXPECT_EQ(CUFParaUFFuso(43), "RS");
    EXPECT_EQ(UFParaCUF("AC"), 12);
    // EX is accepted by UFValida but has no numeric code, so a result of 0 does not prove that the
    // abbreviation is invalid.
    EXPECT_EQ(UFParaCUF("EX"), 0);
    EXPECT_EQ(UFParaCUF("XX"), 0);
    EXPECT_TRUE(CUFValido(90));
    EXPECT_TRUE(CUFValido(53));
    EXPECT_FALSE(CUFValido(10));
    EXPECT_TRUE(UFValida("EX"));
    EXPECT_TRUE(UFValida("RR"));
    EXPECT_FALSE(UFValida("XX"));
    int validos = 0;
    for (int codigo = 0; codigo < 100; ++codigo) validos += CUFValido(codigo);
    // The 27 federative units plus the codes 90 and 91.
    EXPECT_EQ(validos, 29);
}

}  // namespace
}  // namespace lumo
