/*
 * Writes one freight payment as an infPag group and reads it back. The data steers the writing:
 * foreign id or CNPJ/CPF, instalments for payment in terms, and one of three ways to identify the
 * bank. The reader expects infPag to be extracted already at nivel - 1 and to be the current
 * group. It takes the plain fields first and then goes through Comp, infPrazo and infBanc at
 * nivel, because each extraction replaces the current group.
 */
#include "document/detalhe/InfPag.h"

#include "core/Texto.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;

// The limit is inclusive: 990 items raise nothing and 991 raise one alert. It is called after the
// loops, so the extra items are written all the same.
void AlertarMaximo(TGerador& g, int quantidade, const char* tag) {
    if (quantidade > 990) g.wAlerta("#", tag, "", "Número de ocorrências maior que o máximo permitido - Máximo 990");
}

}  // namespace

void GerarInfPag(TGerador& g, const TinfPagCollectionItem& pag, const TOpcoesInfPag& opcoes) {
    g.wGrupo("infPag", "#");
    g.wCampo(tcStr, "#", "xNome", 2, 60, 0, pag.xNome, "Razão social ou Nome");
    // The foreign id excludes CNPJ/CPF: when both are filled, CNPJCPF is not written.
    if (!pag.idEstrangeiro.empty())
        g.wCampo(tcStr, "#", "idEstrangeiro", 2, 20, 0, pag.idEstrangeiro, "Identificação do Estrangeiro");
    else
        g.wCampoCNPJCPF("#", "#", pag.CNPJCPF);
    for (const auto& comp : pag.Comp) {
        g.wGrupo("Comp", "#");
        g.wCampo(tcStr, "#", "tpComp", 2, 2, 1, ParaCodigo(comp.tpComp), "Tipo de Componente de Pagamento do Frete");
        g.wCampo(tcDe2, "#", "vComp", 1, 15, 1, comp.vComp, "Valor do Componente de Pagamento do Frete");
        g.wCampo(tcStr, "#", "xComp", 2, 60, 0, comp.xComp, "Descrição do Componente de Pagamento do Frete (Outros)");
        g.wGrupo("/Comp");
    }
    if (opcoes.alertarMaximos) AlertarMaximo(g, pag.Comp.Count(), "Comp");
    g.wCampo(tcDe2, "#", "vContrato", 1, 15, 1, pag.vContrato, "Valor do Contrato");
    if (opcoes.altoDesempenho)
        g.wCampo(tcStr, "#", "indAltoDesemp", 1, 1, 0, IndAltoDesempParaCodigo(pag.indAltoDesemp));
    g.wCampo(tcStr, "#", "indPag", 1, 1, 1, ParaCodigo(pag.indPag), "Indicador da forma de pagamento");
    g.wCampo(tcDe2, "#", "vAdiant", 1, 15, 0, pag.vAdiant, "Valor do Adiantamento");
    if (pag.indAntecipaAdiant == TIndicador::tiSim) g.wCampo(tcStr, "#", "indAntecipaAdiant", 1, 1, 1, "1");
    // Instalments present in infPrazo are ignored for any other form of payment.
    if (pag.indPag == TIndPag::ipPrazo) {
        for (const auto& prazo : pag.infPrazo) {
            g.wGrupo("infPrazo", "#");
            // The number is widened on the left because wCampo receives 3 as both minimum and
            // maximum length.
            g.wCampo(tcStr, "#", "nParcela", 3, 3, 1, PreencherEsquerda(std::to_string(prazo.nParcela), 3),
                     "Numero da Parcela");
            g.wCampo(tcDat, "#", "dVenc", 10, 10, 1, prazo.dVenc, "Data de vencimento");
            g.wCampo(tcDe2, "#", "vParcela", 1, 15, 1, prazo.vParcela, "Valor da Parcela");
            g.wGrupo("/infPrazo");
        }
        if (opcoes.alertarMaximos) AlertarMaximo(g, pag.infPrazo.Count(), "infPrazo");
    }
    g.wCampo(tcStr, "#", "tpAntecip", 1, 1, 0, ParaCodigo(pag.tpAntecip),
             "Tipo de Permissão de Antecipação das parcelas");
    const auto& banco = pag.infBanc;
    g.wGrupo("infBanc", "#");
    // PIX wins over CNPJIPEF, and both win over bank and branch. With all of them empty, the last
    // branch still calls wCampo for codBanco and codAgencia as required fields.
    if (!banco.PIX.empty()) {
        g.wCampo(tcStr, "#", "PIX", 2, 60, 1, banco.PIX, "Chave PIX");
    } else if (!banco.CNPJIPEF.empty()) {
        g.wCampo(tcStr, "#", "CNPJIPEF", 14, 14, 1, banco.CNPJIPEF,
                 "CNPJ da Instituição de pagamento Eletrônico do Frete");
    } else {
        g.wCampo(tcStr, "#", "codBanco", 3, 5, 1, banco.codBanco, "Código do Banco");
        g.wCampo(tcStr, "#", "codAgencia", 1, 10, 1, banco.codAgencia, "Código da Agência");
    }
    g.wGrupo("/infBanc");
    g.wGrupo("/infPag");
}

void LerInfPag(TLeitor& L, int nivel, TinfPagCollectionItem& pag, bool altoDesempenho) {
    pag.xNome = L.rTexto("xNome");
    pag.idEstrangeiro = L.rTexto("idEstrangeiro");
    if (pag.idEstrangeiro.empty()) pag.CNPJCPF = L.rCampoCNPJCPF();
    pag.vContrato = L.rDecimal(tcDe2, "vContrato");
    if (altoDesempenho) {
        bool ok;
        pag.indAltoDesemp = CodigoParaIndAltoDesemp(L.rTexto("indAltoDesemp"), ok);
    }
    pag.indPag = DeCodigo<TIndPag>(L.rTexto("indPag"));
    pag.vAdiant = L.rDecimal(tcDe2, "vAdiant");
    // A missing tag leaves the field as it was; "1" gives tiSim and any other content gives tiNao.
    if (const std::string antecipa = L.rTexto("indAntecipaAdiant"); !antecipa.empty())
        pag.indAntecipaAdiant = antecipa == "1" ? TIndicador::tiSim : TIndicador::tiNao;
    pag.tpAntecip = DeCodigo<TtpAntecip>(L.rTexto("tpAntecip"));
    pag.Comp.Clear();
    // Items count from 1 until an extraction comes back empty. That last extraction also empties
    // the current group, so a plain field of infPag read after this loop would not be found.
    for (int i = 1; !L.rExtrai(nivel, "Comp", "", i).empty(); ++i) {
        auto& comp = pag.Comp.New();
        comp.tpComp = DeCodigo<TComp>(L.rTexto("tpComp"));
        comp.vComp = L.rDecimal(tcDe2, "vComp");
        comp.xComp = L.rTexto("xComp");
    }
    if (pag.indPag == TIndPag::ipPrazo) {
        pag.infPrazo.Clear();
        for (int i = 1; !L.rExtrai(nivel, "infPrazo", "", i).empty(); ++i) {
            auto& prazo = pag.infPrazo.New();
            prazo.nParcela = static_cast<int>(L.rInteiro("nParcela"));
            prazo.dVenc = L.rData(tcDat, "dVenc");
            prazo.vParcela = L.rDecimal(tcDe2, "vParcela");
        }
    }
    if (L.rExtrai(nivel, "infBanc").empty()) return;
    auto& banco = pag.infBanc;
    banco.PIX = L.rTexto("PIX");
    // Same priority as in the writer: once one form of identification is found, the remaining bank
    // fields are left untouched.
    if (!banco.PIX.empty()) return;
    banco.CNPJIPEF = L.rTexto("CNPJIPEF");
    if (!banco.CNPJIPEF.empty()) return;
    banco.codBanco = L.rTexto("codBanco");
    banco.codAgencia = L.rTexto("codAgencia");
}

}  // namespace lumo
