// Grupos dos modais (rodo, aereo, aquav, ferrov) do escritor do MDF-e.

#include "core/Texto.h"
#include "document/MDFeW.h"
#include "document/UF.h"
#include "document/detalhe/InfPag.h"

namespace lumo {

namespace {
using enum TkmrTipoCampo;
constexpr const char* kDescRNTRC = "Registro Nacional de Transportadores Rodoviários de Carga";
constexpr const char* kDescCIOT = "Código Identificador da Operação de Transporte";
}  // namespace

void TMDFeW::GerarRodo() {
    const auto& rodo = MDFe.rodo;
    Gerador.wGrupo("rodo", "#01");
    if (V3()) {
        GerarInfANTT();
    } else {
        Gerador.wCampo(tcStr, "#02", "RNTRC", 8, 8, 0, SomenteNumeros(rodo.RNTRC), kDescRNTRC);
        Gerador.wCampo(tcStr, "#03", "CIOT", 12, 12, 0, rodo.CIOT, kDescCIOT);
    }
    GerarVeicTracao();
    GerarVeicReboque();
    if (!V3()) GerarValePed();
    Gerador.wCampo(tcStr, "#45", "codAgPorto", 1, 16, 0, rodo.codAgPorto, "Código de Agendamento no Porto");
    if (V3()) {
        for (const auto& lacre : rodo.lacRodo) {
            Gerador.wGrupo("lacRodo", "#57");
            Gerador.wCampo(tcStr, "#58", "nLacre", 1, 20, 1, lacre.nLacre, "Número dos Lacres");
            Gerador.wGrupo("/lacRodo");
        }
        AlertarMaximo(rodo.lacRodo.Count(), 990, "#57", "lacRodo");
    }
    Gerador.wGrupo("/rodo");
}

void TMDFeW::GerarInfANTT() {
    const auto& antt = MDFe.rodo.infANTT;
    if (antt.RNTRC.empty() && antt.infCIOT.Count() == 0 && antt.valePed.disp.Count() == 0 &&
        antt.infContratante.Count() == 0 && antt.infPag.Count() == 0)
        return;
    Gerador.wGrupo("infANTT", "#02");
    Gerador.wCampo(tcStr, "#02", "RNTRC", 8, 8, 0, SomenteNumeros(antt.RNTRC), kDescRNTRC);
    for (const auto& ciot : antt.infCIOT) {
        Gerador.wGrupo("infCIOT", "#04");
        Gerador.wCampo(tcStr, "#05", "CIOT", 12, 12, 0, ciot.CIOT, kDescCIOT);
        Gerador.wCampoCNPJCPF("#06", "#07", ciot.CNPJCPF);
        Gerador.wGrupo("/infCIOT");
    }
    AlertarMaximo(antt.infCIOT.Count(), 990, "#04", "infCIOT");
    GerarValePed();
    GerarInfContratante();
    GerarInfPag();
    Gerador.wGrupo("/infANTT");
}

// 3.00: vale-pedágio de infANTT, com CPF do pagador e tipo; 1.00: o de rodo.
void TMDFeW::GerarValePed() {
    const auto& vale = V3() ? MDFe.rodo.infANTT.valePed : MDFe.rodo.valePed;
    if (vale.disp.Count() == 0) return;
    Gerador.wGrupo("valePed", "#23");
    for (const auto& disp : vale.disp) {
        Gerador.wGrupo("disp", "#24");
        Gerador.wCampo(tcStr, "#25", "CNPJForn", 14, 14, 1, disp.CNPJForn,
                       "CNPJ da empresa fornecedora do Vale-Pedágio");
        const char* descPg = "CNPJ do responsável pelo pagamento do Vale-Pedágio";
        if (!V3() || disp.CNPJPg.size() == 14)
            Gerador.wCampo(tcStr, "#26", "CNPJPg", 14, 14, 0, disp.CNPJPg, descPg);
        else
            Gerador.wCampo(tcStr, "#26", "CPFPg", 11, 11, 0, disp.CNPJPg, descPg);
        Gerador.wCampo(tcStr, "#27", "nCompra", 1, 20, 0, disp.nCompra, "Número do comprovante de compra");
        if (V3()) {
            Gerador.wCampo(tcDe2, "#20", "vValePed", 1, 15, 1, disp.vValePed, "Valor do Vale-Pedagio");
            Gerador.wCampo(tcStr, "#", "tpValePed", 1, 2, 0, ParaCodigo(disp.tpValePed), "Tipo de Vale Pedágio");
        }
        Gerador.wGrupo("/disp");
    }
    AlertarMaximo(vale.disp.Count(), 990, "#24", "disp");
    if (V3())
        Gerador.wCampo(tcStr, "#", "categCombVeic", 1, 2, 0, ParaCodigo(vale.categCombVeic),
                       "Categoria de Combinação Veicular");
    Gerador.wGrupo("/valePed");
}

void TMDFeW::GerarInfContratante() {
    const auto& contratantes = MDFe.rodo.infANTT.infContratante;
    for (const auto& c : contratantes) {
        Gerador.wGrupo("infContratante", "#15");
        Gerador.wCampo(tcStr, "#", "xNome", 2, 60, 0, c.xNome, "Razão social ou Nome");
        if (!c.idEstrangeiro.empty())
            Gerador.wCampo(tcStr, "#", "idEstrangeiro", 2, 20, 0, c.idEstrangeiro, "***");
        else
            Gerador.wCampoCNPJCPF("#16", "#17", c.CNPJCPF);
        if (!c.infContrato.NroContrato.empty() && c.infContrato.vContratoGlobal != 0) {
            Gerador.wGrupo("infContrato", "#22");
            Gerador.wCampo(tcStr, "#23", "NroContrato", 1, 20, 1, c.infContrato.NroContrato,
                           "Numero do Contrato do Transportador");
            Gerador.wCampo(tcDe2, "#24", "vContratoGlobal", 1, 15, 1, c.infContrato.vContratoGlobal,
                           "Valor Global do Contrato");
            Gerador.wGrupo("/infContrato");
        }
        Gerador.wGrupo("/infContratante");
    }
    AlertarMaximo(contratantes.Count(), 990, "#15", "infContratante");
}

void TMDFeW::GerarInfPag() {
    const auto& pagamentos = MDFe.rodo.infANTT.infPag;
    for (const auto& pag : pagamentos) lumo::GerarInfPag(Gerador, pag, {});
    AlertarMaximo(pagamentos.Count(), 990, "#", "infPag");
}

void TMDFeW::GerarVeicTracao() {
    const auto& veic = MDFe.rodo.veicTracao;
    Gerador.wGrupo("veicTracao", "#04");
    Gerador.wCampo(tcStr, "#05", "cInt", 1, 10, 0, veic.cInt, "Código interno do veículo");
    Gerador.wCampo(tcStr, "#06", "placa", 1, 7, 1, veic.placa, "Placa do Veículo");
    Gerador.wCampo(tcStr, "#06a", "RENAVAM", 9, 11, 0, veic.RENAVAM, "RENAVAM");
    Gerador.wCampo(tcInt, "#07", "tara", 1, 6, 1, veic.tara, "Tara em KG");
    Gerador.wCampo(tcInt, "#08", "capKG", 1, 6, 0, veic.capKG, "Capacidade em KG");
    Gerador.wCampo(tcInt, "#09", "capM3", 1, 3, 0, veic.capM3, "Capacidade em m3");
    GerarProp(veic.prop, false);
    for (const auto& condutor : veic.condutor) {
        Gerador.wGrupo("condutor", "#18");
        Gerador.wCampo(tcStr, "#19", "xNome", 2, 60, 1, condutor.xNome, "Razão social ou Nome");
        Gerador.wCampo(tcStr, "#20", "CPF", 11, 11, 1, condutor.CPF, "CPF");
        Gerador.wGrupo("/condutor");
    }
    AlertarMaximo(veic.condutor.Count(), 10, "#18", "condutor");
    Gerador.wCampo(tcStr, "#21", "tpRod", 2, 2, 1, ParaCodigo(veic.tpRod), "Tipo de Rodado");
    Gerador.wCampo(tcStr, "#22", "tpCar", 2, 2, 1, ParaCodigo(veic.tpCar), "Tipo de Carroceria");
    Gerador.wCampo(tcStr, "#23", "UF", 2, 2, 0, veic.UF, "Código IBGE da UF");
    if (!veic.UF.empty()) AlertarUF("#23", "UF", veic.UF);
    Gerador.wGrupo("/veicTracao");
}

void TMDFeW::GerarVeicReboque() {
    const auto& reboques = MDFe.rodo.veicReboque;
    for (const auto& veic : reboques) {
        Gerador.wGrupo("veicReboque", "#24");
        Gerador.wCampo(tcStr, "#25", "cInt", 1, 10, 0, veic.cInt, "Código interno do veículo");
        Gerador.wCampo(tcStr, "#26", "placa", 1, 7, 1, veic.placa, "Placa do Veículo");
        Gerador.wCampo(tcStr, "#26a", "RENAVAM", 9, 11, 0, veic.RENAVAM, "RENAVAM");
        Gerador.wCampo(tcInt, "#27", "tara", 1, 6, 1, veic.tara, "Tara em KG");
        Gerador.wCampo(tcInt, "#28", "capKG", 1, 6, 1, veic.capKG, "Capacidade em KG");
        Gerador.wCampo(tcInt, "#29", "capM3", 1, 3, 0, veic.capM3, "Capacidade em m3");
        GerarProp(veic.prop, true);
        Gerador.wCampo(tcStr, "#38", "tpCar", 2, 2, 1, ParaCodigo(veic.tpCar), "Tipo de Carroceria");
        Gerador.wCampo(tcStr, "#39", "UF", 2, 2, 0, veic.UF, "Código IBGE da UF");
        if (!veic.UF.empty()) AlertarUF("#39", "UF", veic.UF);
        Gerador.wGrupo("/veicReboque");
    }
    AlertarMaximo(reboques.Count(), 3, "#15", "veicReboque");
}

void TMDFeW::GerarProp(const Tprop& prop, bool reboque) {
    if (prop.CNPJCPF.empty() && prop.RNTRC.empty() && prop.xNome.empty()) return;
    const auto id = [&](const char* tracao, const char* deReboque) { return reboque ? deReboque : tracao; };
    Gerador.wGrupo("prop", id("#32", "#30"));
    Gerador.wCampoCNPJCPF(id("#11", "#31"), id("#12", "#32"), prop.CNPJCPF);
    Gerador.wCampo(tcStr, id("#13", "#33"), "RNTRC", 8, 8, 1, SomenteNumeros(prop.RNTRC), kDescRNTRC);
    Gerador.wCampo(tcStr, id("#14", "#34"), "xNome", 2, 60, 1, prop.xNome, "Razão social ou Nome");
    GerarIE(id("#15", "#35"), prop.IE, prop.UF);
    Gerador.wCampo(tcStr, id("#16", "#36"), "UF", 2, 2, 1, prop.UF, "Código IBGE da UF");
    AlertarUF(id("#16", "#36"), "UF", prop.UF);
    Gerador.wCampo(tcStr, id("#17", "#37"), "tpProp", 1, 1, 1, ParaCodigo(prop.tpProp), "Tipo de Proprietário");
    Gerador.wGrupo("/prop");
}

void TMDFeW::GerarIE(std::string_view id, std::string_view IE, std::string_view /*UF*/) {
    constexpr const char* kDescIE = "Inscrição Estadual";
    if (IE.empty())
        Gerador.wCampo(tcStr, id, "IE", 0, 14, 1, std::string(), kDescIE);
    else if (IE == "ISENTO")
        Gerador.wCampo(tcStr, id, "IE", 0, 14, 1, "ISENTO", kDescIE);
    else
        Gerador.wCampo(tcStr, id, "IE", 2, 14, 1, SomenteNumeros(IE), kDescIE);
}

void TMDFeW::GerarAereo() {
    const auto& aereo = MDFe.aereo;
    Gerador.wGrupo("aereo", "#01");
    Gerador.wCampo(tcStr, "#02", "nac", 1, 4, 1, aereo.nac, "Marca da Nacionalidade da Aeronave");
    Gerador.wCampo(tcStr, "#03", "matr", 1, 6, 1, aereo.matr, "Marca da Matricula da Aeronave");
    Gerador.wCampo(tcStr, "#04", "nVoo", 5, 9, 1, aereo.nVoo, "Número do Vôo");
    Gerador.wCampo(tcStr, "#05", "cAerEmb", 3, 4, 1, aereo.cAerEmb, "Aeródromo de Embarque");
    Gerador.wCampo(tcStr, "#06", "cAerDes", 3, 4, 1, aereo.cAerDes, "Aeródromo de Destino");
    Gerador.wCampo(tcDat, "#07", "dVoo", 10, 10, 0, aereo.dVoo, "Data do Vôo");
    Gerador.wGrupo("/aereo");
}

void TMDFeW::GerarAquav() {
    const auto& aquav = MDFe.aquav;
    Gerador.wGrupo("aquav", "#01");
    if (V3())
        Gerador.wCampo(tcStr, "#03", "irin", 1, 10, 1, aquav.irin, "Irin do navio sempre deverá ser informado");
    else
        Gerador.wCampo(tcStr, "#02", "CNPJAgeNav", 14, 14, 1, aquav.CNPJAgeNav, "CNPJ da Agência de Navegação");
    Gerador.wCampo(tcStr, "#04", "tpEmb", 2, 2, 1, aquav.tpEmb, "Tipo de Embarcação");
    Gerador.wCampo(tcStr, "#05", "cEmbar", 1, 10, 1, aquav.cEmbar, "Código da Embarcação");
    Gerador.wCampo(tcStr, "#06", "xEmbar", 1, 60, 1, aquav.xEmbar, "Nome da Embarcação");
    Gerador.wCampo(tcStr, "#07", "nViag", 1, 10, 1, aquav.nViagem, "Número da Viagem");
    Gerador.wCampo(tcStr, "#08", "cPrtEmb", 1, 5, 1, aquav.cPrtEmb, "Código do Porto de Embarque");
    Gerador.wCampo(tcStr, "#09", "cPrtDest", 1, 5, 1, aquav.cPrtDest, "Código do Porto de Destino");
    if (V3()) {
        Gerador.wCampo(tcStr, "#10", "prtTrans", 1, 60, 0, aquav.prtTrans, "Porto de Transbordo");
        if (aquav.tpNav) Gerador.wCampo(tcStr, "#11", "tpNav", 1, 1, 0, ParaCodigo(*aquav.tpNav), "Tipo de Navegação");
    }
    for (const auto& term : aquav.infTermCarreg) {
        Gerador.wGrupo("infTermCarreg", "#12");
        Gerador.wCampo(tcStr, "#13", "cTermCarreg", 1, 8, 1, term.cTermCarreg, "Código do Terminal de Carregamento");
        Gerador.wCampo(tcStr, "#13", "xTermCarreg", 1, 60, 1, term.xTermCarreg, "Nome do Terminal de Carregamento");
        Gerador.wGrupo("/infTermCarreg");
    }
    AlertarMaximo(aquav.infTermCarreg.Count(), 5, "#12", "infTermCarreg");
    for (const auto& term : aquav.infTermDescarreg) {
        Gerador.wGrupo("infTermDescarreg", "#14");
        Gerador.wCampo(tcStr, "#15", "cTermDescarreg", 1, 8, 1, term.cTermDescarreg,
                       "Código do Terminal de Descarregamento");
        Gerador.wCampo(tcStr, "#15", "xTermDescarreg", 1, 60, 1, term.xTermDescarreg,
                       "Nome do Terminal de Descarregamento");
        Gerador.wGrupo("/infTermDescarreg");
    }
    AlertarMaximo(aquav.infTermDescarreg.Count(), 5, "#14", "infTermDescarreg");
    for (const auto& comb : aquav.infEmbComb) {
        Gerador.wGrupo("infEmbComb", "#16");
        Gerador.wCampo(tcStr, "#17", "cEmbComb", 1, 10, 1, comb.cEmbComb, "Código da Embarcação do comboio");
        if (V3()) Gerador.wCampo(tcStr, "#18", "xBalsa", 1, 60, 1, comb.xBalsa, "Identificador da Balsa");
        Gerador.wGrupo("/infEmbComb");
    }
    AlertarMaximo(aquav.infEmbComb.Count(), 30, "#16", "infEmbComb");
    for (const auto& vazia : aquav.infUnidCargaVazia) {
        Gerador.wGrupo("infUnidCargaVazia", "#019");
        Gerador.wCampo(tcStr, "#020", "idUnidCargaVazia", 1, 20, 1, vazia.idUnidCargaVazia,
                       "Identificação da Unidade de Carga");
        Gerador.wCampo(tcStr, "#021", "tpUnidCargaVazia", 1, 1, 1, ParaCodigo(vazia.tpUnidCargaVazia),
                       "Tipo de Unidade de Carga");
        Gerador.wGrupo("/infUnidCargaVazia");
    }
    AlertarMaximo(aquav.infUnidCargaVazia.Count(), 999, "#19", "infUnidCargaVazia");
    if (V3()) {
        for (const auto& vazia : aquav.infUnidTranspVazia) {
            Gerador.wGrupo("infUnidTranspVazia", "#022");
            Gerador.wCampo(tcStr, "#023", "idUnidTranspVazia", 1, 20, 1, vazia.idUnidTranspVazia,
                           "Identificação da Unidade de Transporte");
            Gerador.wCampo(tcStr, "#024", "tpUnidTranspVazia", 1, 1, 1, ParaCodigo(vazia.tpUnidTranspVazia),
                           "Tipo de Unidade de Transporte");
            Gerador.wGrupo("/infUnidTranspVazia");
        }
        AlertarMaximo(aquav.infUnidTranspVazia.Count(), 999, "#22", "infUnidTranspVazia");
        Gerador.wCampo(tcStr, "#27", "MMSI", 9, 9, 0, aquav.MMSI, "Maritime Mobile Service Identify");
    }
    Gerador.wGrupo("/aquav");
}

void TMDFeW::GerarFerrov() {
    const auto& ferrov = MDFe.ferrov;
    Gerador.wGrupo("ferrov", "#01");
    Gerador.wGrupo("trem", "#02");
    Gerador.wCampo(tcStr, "#03", "xPref", 1, 10, 1, ferrov.xPref, "Prefixo do Trem");
    if (!ferrov.dhTrem.DataVazia())
        CampoDataHora("#04", "dhTrem", ferrov.dhTrem, 0, "Data e Hora de liberação do Trem na origem");
    Gerador.wCampo(tcStr, "#05", "xOri", 1, 3, 1, ferrov.xOri, "Origem do Trem");
    Gerador.wCampo(tcStr, "#06", "xDest", 1, 3, 1, ferrov.xDest, "Destino do Trem");
    Gerador.wCampo(tcInt, "#07", "qVag", 1, 3, 1, ferrov.qVag, "Quantidade de vagões carregados");
    Gerador.wGrupo("/trem");
    for (const auto& vag : ferrov.vag) {
        Gerador.wGrupo("vag", "#08");
        if (V3()) {
            Gerador.wCampo(tcDe3, "#09", "pesoBC", 1, 7, 1, vag.pesoBC, "****");
            Gerador.wCampo(tcDe3, "#10", "pesoR", 1, 7, 1, vag.pesoR, "****");
            Gerador.wCampo(tcStr, "#11", "tpVag", 1, 3, 0, vag.tpVag, "****");
        }
        Gerador.wCampo(tcStr, "#12", "serie", 3, 3, 1, vag.serie, "Número de série");
        Gerador.wCampo(tcInt, "#13", "nVag", 1, 8, 1, vag.nVag, "Número de Identificação do vagão");
        Gerador.wCampo(tcInt, "#14", "nSeq", 1, 3, 0, vag.nSeq, "Sequência do vagão na composição");
        Gerador.wCampo(tcDe3, "#15", "TU", 1, 7, 1, vag.TU, "Tonelada Útil");
        Gerador.wGrupo("/vag");
    }
    AlertarMaximo(ferrov.vag.Count(), 990, "#08", "vag");
    Gerador.wGrupo("/ferrov");
}

}  // namespace lumo
