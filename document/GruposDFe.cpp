/*
 * Moves two optional groups, infSolicNFF and infPAA, between their structs and XML or INI text.
 * One key field decides for a whole group: with xSolic or CNPJPAA empty, nothing of that group is
 * written, even if its other fields are filled. The XML readers must extract the group before
 * reading fields, because the extraction sets the text that those reads search.
 */
#include "document/GruposDFe.h"

#include "core/Documentos.h"
#include "core/Ini.h"
#include "document/Gerador.h"
#include "document/Leitor.h"

namespace lumo {

namespace {
using enum TkmrTipoCampo;
}  // namespace

void GerarInfSolicNFF(TGerador& g, const TinfSolicNFF& nff) {
    if (nff.xSolic.empty()) return;
    g.wGrupo("infSolicNFF");
    g.wCampo(tcStr, "", "xSolic", 2, 8000, 1, nff.xSolic, "Solicitação do pedido de emissão da NFF");
    g.wGrupo("/infSolicNFF");
}

void GerarInfPAA(TGerador& g, const TinfPAA& paa) {
    if (paa.CNPJPAA.empty()) return;
    constexpr int kBase64 = 100000;  // sem limite no leiaute
    g.wGrupo("infPAA");
    g.wCampo(tcStr, "", "CNPJPAA", 14, 14, 1, paa.CNPJPAA, "CNPJ do Provedor de Assinatura e Autorização");
    // The alert does not hold the value back: wCampo has already been called with it.
    if (!ValidarCNPJ(paa.CNPJPAA)) g.wAlerta("", "CNPJPAA", "CNPJ do PAA", kMsgConteudoInvalido);
    g.wGrupo("PAASignature");
    g.wCampo(tcStr, "", "SignatureValue", 1, kBase64, 1, paa.SignatureValue, "Assinatura RSA do emitente");
    g.wGrupo("RSAKeyValue");
    g.wCampo(tcStr, "", "Modulus", 1, kBase64, 1, paa.Modulus, "Módulo da chave pública");
    g.wCampo(tcStr, "", "Exponent", 1, kBase64, 1, paa.Exponent, "Expoente da chave pública");
    g.wGrupo("/RSAKeyValue");
    g.wGrupo("/PAASignature");
    g.wGrupo("/infPAA");
}

void LerInfSolicNFF(TLeitor& leitor, int nivel, TinfSolicNFF& nff) {
    nff = {};
    if (leitor.rExtrai(nivel, "infSolicNFF").empty()) return;
    nff.xSolic = leitor.rTexto("xSolic");
}

void LerInfPAA(TLeitor& leitor, int nivel, TinfPAA& paa) {
    paa = {};
    if (leitor.rExtrai(nivel, "infPAA").empty()) return;
    paa.CNPJPAA = leitor.rTexto("CNPJPAA");
    // This field and the next two sit in nested groups but need no extraction of their own, since
    // the search by tag name covers the whole infPAA text at any depth.
    paa.SignatureValue = leitor.rTexto("SignatureValue");
    paa.Modulus = leitor.rTexto("Modulus");
    paa.Exponent = leitor.rTexto("Exponent");
}

void LerGruposDFeIni(const TIniTexto& ini, const std::string& sufixo, TinfSolicNFF& nff, TinfPAA& paa) {
    // With sufixo "001" the sections are infSolicNFF001 and infPAA001. Nothing is cleared first:
    // the current value of each field goes to LerTexto as its third argument.
    const std::string sn = "infSolicNFF" + sufixo;
    const std::string sp = "infPAA" + sufixo;
    nff.xSolic = ini.LerTexto(sn, "xSolic", nff.xSolic);
    paa.CNPJPAA = ini.LerTexto(sp, "CNPJPAA", paa.CNPJPAA);
    paa.SignatureValue = ini.LerTexto(sp, "SignatureValue", paa.SignatureValue);
    paa.Modulus = ini.LerTexto(sp, "Modulus", paa.Modulus);
    paa.Exponent = ini.LerTexto(sp, "Exponent", paa.Exponent);
}

}  // namespace lumo
