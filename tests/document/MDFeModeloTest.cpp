/*
 * Pins down how the manifest model behaves as a plain value, without reading or writing any
 * document. One test fixes the defaults of a new object, and the others fill nested lists and
 * check release, copying and assignment. PreencherAninhado supplies the deep tree that the release
 * and copy tests share.
 */
#include "document/MDFe.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumo {
namespace {

TEST(MDFeModelo, PadroesDeUmDocumentoNovo) {
    const TMDFe mdfe;
    EXPECT_EQ(mdfe.Ide.modal, TModalMDFe::moRodoviario);
    EXPECT_EQ(mdfe.Ide.tpEmit, TTpEmitenteMDFe::teTransportadora);
    EXPECT_EQ(mdfe.Ide.tpTransp, TTransportadorMDFe::ttNenhum);
    EXPECT_EQ(mdfe.Ide.tpAmb, TkmrTipoAmbiente::taProducao);
    EXPECT_EQ(mdfe.Ide.indCanalVerde, TIndicador::tiNao);
    EXPECT_EQ(mdfe.Ide.indCarregaPosterior, TIndicador::tiNao);
    EXPECT_TRUE(mdfe.Ide.dhEmi.DataVazia());
    EXPECT_TRUE(mdfe.Ide.dhIniViagem.DataVazia());
    EXPECT_EQ(mdfe.Ide.cMDF, 0);
    EXPECT_EQ(mdfe.tot.cUnid, TUnidMed::uM3);
    EXPECT_EQ(mdfe.prodPred.tpCarga, TCarga::tcGranelSolido);
    EXPECT_EQ(mdfe.seg.Count(), 0);
    EXPECT_EQ(mdfe.rodo.infANTT.valePed.categCombVeic, TcategCombVeic::tcNenhum);

    TMDFe outro;
    // New() appends an item and returns a reference to it, so the defaults of list items can be
    // checked directly. indAltoDesemp is the odd one out: it starts as tiSim, while the indicators
    // checked above start as tiNao.
    auto& pag = outro.rodo.infANTT.infPag.New();
    EXPECT_EQ(pag.indAltoDesemp, TIndicador::tiSim);
    EXPECT_EQ(pag.indAntecipaAdiant, TIndicador::tiNao);
    EXPECT_EQ(pag.tpAntecip, TtpAntecip::taNenhum);
    EXPECT_EQ(outro.rodo.infANTT.valePed.disp.New().tpValePed, TtpValePed::tvpNenhum);
}

// Monta uma árvore com itens em todos os níveis de listas aninhadas.
void PreencherAninhado(TMDFe& mdfe) {
    auto& mun = mdfe.infDoc.infMunDescarga.New();
    mun.cMunDescarga = 3550308;
    auto& cte = mun.infCTe.New();
    cte.chCTe = "cte";
    auto& unid = cte.infUnidTransp.New();
    unid.idUnidTransp = "ABC1234";
    unid.lacUnidTransp.New().nLacre = "L1";
    auto& carga = unid.infUnidCarga.New();
    carga.lacUnidCarga.New().nLacre = "L2";
    cte.peri.New().nONU = "1203";
    mun.infNFe.New().infUnidTransp.New().infUnidCarga.New();
    mun.infMDFeTransp.New().peri.New();
    mun.infCT.New().infUnidTransp.New();
    mun.infNF.New().infUnidTransp.New();
    mdfe.seg.New().aver.New().nAver = "A1";
    mdfe.rodo.infANTT.infPag.New().Comp.New().vComp = 10;
    // Items(0) goes back to the payment created just above; a second New() would put the
    // instalment in another payment.
    mdfe.rodo.infANTT.infPag.Items(0).infPrazo.New().nParcela = 1;
    mdfe.rodo.infANTT.infContratante.New().infContrato.NroContrato = "C";
    mdfe.rodo.veicTracao.condutor.New().CPF = "52998224725";
    mdfe.rodo.veicReboque.New().prop.xNome = "Dono";
    mdfe.aquav.infUnidTranspVazia.New();
    mdfe.ferrov.vag.New().nVag = 7;
}

TEST(MDFeModelo, ListasAninhadasSaoLiberadasComODocumento) {
    // Sem vazamento: o build com sanitizadores acusa qualquer item não liberado.
    auto mdfe = std::make_unique<TMDFe>();
    PreencherAninhado(*mdfe);
    // Walks through five nested lists to prove that the tree was really built before it is
    // released. L2 sits on the cargo unit, L1 on the transport unit above it.
    EXPECT_EQ(mdfe->infDoc.infMunDescarga.Items(0)
                  .infCTe.Items(0)
                  .infUnidTransp.Items(0)
                  .infUnidCarga.Items(0)
                  .lacUnidCarga.Items(0)
                  .nLacre,
              "L2");
    mdfe.reset();
}

TEST(MDFeModelo, AssignDeListaDeixaListasIndependentes) {
    TlacresCollection lacres;
    lacres.New().nLacre = "111";
    lacres.New().nLacre = "222";
    TMDFe mdfe;
    mdfe.lacres.New().nLacre = "antigo";
    // Assign must refill the existing list object, not swap it for another one, so its address is
    // remembered first.
    const TlacresCollection* propria = &mdfe.lacres;
    mdfe.lacres.Assign(lacres);
    EXPECT_EQ(&mdfe.lacres, propria);
    // Two items, not three: the old "antigo" entry is dropped before the new ones are copied.
    ASSERT_EQ(mdfe.lacres.Count(), 2);
    EXPECT_EQ(mdfe.lacres.Items(1).nLacre, "222");
    // Changing and then clearing the source shows that the items were copied, since the target
    // still holds "111".
    lacres.Items(0).nLacre = "mudou";
    lacres.Clear();
    EXPECT_EQ(mdfe.lacres.Items(0).nLacre, "111");
}

TEST(MDFeModelo, CopiaDeDocumentoEhProfunda) {
    TMDFe original;
    PreencherAninhado(original);
    // The copy must own its nested items. With shared items, the change made three steps down in
    // the copy would show up in the original.
    TMDFe copia = original;
    copia.infDoc.infMunDescarga.Items(0).infCTe.Items(0).chCTe = "outra";
    EXPECT_EQ(original.infDoc.infMunDescarga.Items(0).infCTe.Items(0).chCTe, "cte");
    EXPECT_EQ(copia.ferrov.vag.Items(0).nVag, 7);
}

TEST(MDFeModelo, AssinaturaClearEAssign) {
    TSignature a;
    a.URI = "#MDFe1";
    a.DigestValue = "d";
    a.SignatureValue = "s";
    a.X509Certificate = "c";
    TSignature b;
    b.Assign(a);
    EXPECT_EQ(b.X509Certificate, "c");
    // Clearing the source after Assign checks both things at once: Clear empties all four texts,
    // and the assigned object keeps its own.
    a.Clear();
    EXPECT_TRUE(a.URI.empty() && a.DigestValue.empty() && a.SignatureValue.empty() && a.X509Certificate.empty());
    EXPECT_EQ(b.URI, "#MDFe1");
}

}  // namespace
}  // namespace lumo
