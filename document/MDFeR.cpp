/*
 * Rebuilds the MDFe model from the XML of a manifest, along with its signature, QR code and
 * authorisation protocol when they are present. LerXml checks the root attributes, settles the
 * layout generation in FV3 and then hands each group it finds to the method for it. The methods
 * share Leitor, which works as a cursor: extracting a group at a level makes it the one searched
 * by the field reads that follow. A group's own fields are therefore read before its children, or
 * after a return with GrupoDoNivel. Repeated groups go through LerLista, which runs a lambda for
 * each item with the cursor on it.
 */
#include "document/MDFeR.h"

#include <cmath>

#include "core/Excecoes.h"
#include "core/Texto.h"
#include "document/Fuso.h"
#include "document/detalhe/InfPag.h"

namespace lumo {

namespace {
using enum TkmrTipoCampo;

// Only the exact text "1" counts as yes. "0", "01" or an empty text gives tiNao, so an absent tag
// is stored as a definite no.
TIndicador IndicadorSim(const std::string& conteudo) {
    return conteudo == "1" ? TIndicador::tiSim : TIndicador::tiNao;
}
}  // namespace

bool TMDFeR::LerXml() {
    auto& L = Leitor;
    // Level 0 is the whole text. Children of infMDFe, such as ide, and its siblings, such as
    // protMDFe, are both looked up at level 1, so infMDFe has no level of its own.
    L.GrupoDoNivel(0);
    const std::string id = L.rAtributo("Id=", "infMDFe");
    // The Id needs at least one digit: a bare "MDFe" is refused just like a missing attribute. The
    // digits serve only for this test; the attribute is stored whole, prefix included.
    if (SomenteNumeros(id).empty()) throw ELumoDFeException("Não encontrei o atributo: Id");
    // The -1 is the fallback for text that does not convert, so a missing and a malformed version
    // end in the same exception.
    const double versao = LerDecimal(L.rAtributo("versao=", "infMDFe"), -1);
    if (versao == -1) throw ELumoDFeException("Não encontrei o atributo: versao");
    // The model is first touched here, after both checks, so a refused text leaves it as it was.
    MDFe.infMDFe.Id = id;
    MDFe.infMDFe.versao = versao;
    // Must be set before any group is read, because the methods below choose tags and nesting by
    // it: "3.00" gives true, "1.00" gives false.
    FV3 = versao >= 3;

    if (!L.rExtrai(1, "ide").empty()) LerIde();
    if (!L.rExtrai(1, "emit").empty()) LerEmit();
    // The modal is chosen by the group actually present, not by ide.modal. The level 2 lookups
    // depend on infModal having been extracted at level 1 just before.
    if (!L.rExtrai(1, "infModal").empty()) {
        if (!L.rExtrai(2, "rodo").empty()) LerRodo();
        if (!L.rExtrai(2, "aereo").empty()) LerAereo();
        if (!L.rExtrai(2, "aquav").empty()) LerAquav();
        if (!L.rExtrai(2, "ferrov").empty()) LerFerrov();
    }
    if (!L.rExtrai(1, "infDoc").empty()) LerInfDoc();
    // Called with no presence test because seg is a repeated group: LerLista inside does the
    // searching, and with none found there is no item to read.
    if (FV3) LerSeg();
    if (FV3 && !L.rExtrai(1, "prodPred").empty()) LerProdPred();
    if (!L.rExtrai(1, "tot").empty()) LerTot();
    LerDemais();
    LerProtocolo();
    // The result is never false; a refusal leaves this method as an exception.
    return true;
}

void TMDFeR::LerIde() {
    auto& L = Leitor;
    auto& ide = MDFe.Ide;
    ide.cUF = Inteiro("cUF");
    ide.tpAmb = Codigo<TkmrTipoAmbiente>("tpAmb");
    ide.tpEmit = Codigo<TTpEmitenteMDFe>("tpEmit");
    if (FV3) ide.tpTransp = Codigo<TTransportadorMDFe>("tpTransp");
    ide.modelo = L.rTexto("mod");
    ide.serie = Inteiro("serie");
    ide.nMDF = Inteiro("nMDF");
    ide.cMDF = static_cast<int>(L.rInteiro("cMDF"));
    ide.cDV = Inteiro("cDV");
    ide.modal = Codigo<TModalMDFe>("modal");
    ide.dhEmi = L.rData(tcDatHor, "dhEmi");
    ide.tpEmis = Codigo<TkmrTipoEmissao>("tpEmis");
    ide.procEmi = Codigo<TkmrProcessoEmissao>("procEmi");
    ide.verProc = L.rTexto("verProc");
    ide.UFIni = L.rTexto("UFIni");
    ide.UFFim = L.rTexto("UFFim");
    ide.dhIniViagem = L.rData(tcDatHor, "dhIniViagem");
    if (FV3) {
        ide.indCanalVerde = IndicadorSim(L.rTexto("indCanalVerde"));
        ide.indCarregaPosterior = IndicadorSim(L.rTexto("indCarregaPosterior"));
    }
    // The lists come last in this method: each item moves the cursor down to level 2, where the
    // fields of ide can no longer be read.
    LerLista(2, "infMunCarrega", ide.infMunCarrega, [&](auto& m) {
        m.cMunCarrega = Inteiro("cMunCarrega");
        m.xMunCarrega = L.rTexto("xMunCarrega");
    });
    LerLista(2, "infPercurso", ide.infPercurso, [&](auto& p) { p.UFPer = L.rTexto("UFPer"); });
}

void TMDFeR::LerEmit() {
    auto& L = Leitor;
    auto& emit = MDFe.emit;
    emit.CNPJCPF = L.rCampoCNPJCPF();
    emit.IE = L.rTexto("IE");
    emit.xNome = L.rTexto("xNome");
    emit.xFant = L.rTexto("xFant");
    // Without an address the method ends here and enderEmit keeps its previous values. From this
    // point on, the reads search enderEmit and not emit.
    if (L.rExtrai(2, "enderEmit").empty()) return;
    auto& ender = emit.enderEmit;
    ender.xLgr = L.rTexto("xLgr");
    ender.nro = L.rTexto("nro");
    ender.xCpl = L.rTexto("xCpl");
    ender.xBairro = L.rTexto("xBairro");
    ender.cMun = Inteiro("cMun");
    ender.xMun = L.rTexto("xMun");
    ender.CEP = Inteiro("CEP");
    ender.UF = L.rTexto("UF");
    ender.fone = L.rTexto("fone");
    ender.email = L.rTexto("email");
}

void TMDFeR::LerRodo() {
    auto& L = Leitor;
    auto& rodo = MDFe.rodo;
    // O primeiro RNTRC antes do grupo do proprietário: em 3.00, o de infANTT.
    rodo.RNTRC = L.rTexto("RNTRC", "prop");
    rodo.CIOT = L.rTexto("CIOT");
    rodo.codAgPorto = L.rTexto("codAgPorto");
    // The toll voucher changes place with the layout: from 3.00 on it sits inside infANTT and
    // LerInfANTT reads it at level 4; before that it is a direct child of rodo, at level 3.
    if (FV3) {
        if (!L.rExtrai(3, "infANTT").empty()) LerInfANTT();
    } else if (!L.rExtrai(3, "valePed").empty()) {
        LerValePed(3, rodo.valePed);
    }
    // Either tag name fills veicTracao. The || matters: when veicTracao is found, veicPrincipal is
    // not extracted, so the cursor stays on the group that LerVeiculo is about to read.
    if (!L.rExtrai(3, "veicTracao").empty() || !L.rExtrai(3, "veicPrincipal").empty())
        LerVeiculo(3, &rodo.veicTracao, nullptr);
    LerLista(3, "veicReboque", rodo.veicReboque, [&](auto& reboque) { LerVeiculo(3, nullptr, &reboque); });
    // Os lacres do rodoviário também são lidos: sem eles, regravar o manifesto os perderia.
    if (FV3) LerLista(3, "lacRodo", rodo.lacRodo, [&](auto& lacre) { lacre.nLacre = L.rTexto("nLacre"); });
}

void TMDFeR::LerInfANTT() {
    auto& L = Leitor;
    auto& antt = MDFe.rodo.infANTT;
    antt.RNTRC = L.rTexto("RNTRC");
    LerLista(4, "infCIOT", antt.infCIOT, [&](auto& ciot) {
        ciot.CIOT = L.rTexto("CIOT");
        ciot.CNPJCPF = L.rCampoCNPJCPF();
    });
    if (!L.rExtrai(4, "valePed").empty()) LerValePed(4, antt.valePed);
    LerLista(4, "infContratante", antt.infContratante, [&](auto& c) {
        c.xNome = L.rTexto("xNome");
        c.idEstrangeiro = L.rTexto("idEstrangeiro");
        // A foreign identifier takes precedence: when it is present, CNPJCPF is not read and keeps
        // its value.
        if (c.idEstrangeiro.empty()) c.CNPJCPF = L.rCampoCNPJCPF();
        c.infContrato.NroContrato = L.rTexto("NroContrato");
        c.infContrato.vContratoGlobal = L.rDecimal(tcDe2, "vContratoGlobal");
    });
    LerLista(4, "infPag", antt.infPag, [&](auto& pag) { LerInfPag(L, 5, pag, true); });
}

// nivel is the level of valePed itself, already extracted by the caller; its disp items are one
// below, so 3 leads to 4 in the older layout and 4 to 5 inside infANTT.
void TMDFeR::LerValePed(int nivel, TvalePed& vale) {
    auto& L = Leitor;
    if (FV3) vale.categCombVeic = Codigo<TcategCombVeic>("categCombVeic");
    LerLista(nivel + 1, "disp", vale.disp, [&](auto& disp) {
        disp.CNPJForn = L.rTexto("CNPJForn");
        disp.CNPJPg = L.rTexto("CNPJPg");
        disp.nCompra = L.rTexto("nCompra");
        // Leaves only the lambda, that is, this one item; the remaining disp items are still read.
        if (!FV3) return;
        // The payer may be a company or a person. Both end up in CNPJPg, and the CPF is used only
        // when the CNPJ is empty.
        if (disp.CNPJPg.empty()) disp.CNPJPg = L.rTexto("CPFPg");
        disp.vValePed = L.rDecimal(tcDe2, "vValePed");
        disp.tpValePed = Codigo<TtpValePed>("tpValePed");
    });
}

// Needs the cursor on the vehicle group. The owner group has a UF tag too, so a plain search could
// take the owner's state for the vehicle's. When the vehicle's own UF cannot be told apart, the
// value received in atual is returned and the model does not change.
std::string TMDFeR::UFDoVeiculo(const std::string& atual) {
    const std::string_view grupo = Leitor.Grupo();
    if (grupo.find("<prop>") == std::string_view::npos) return Leitor.rTexto("UF");
    // Com proprietário, só a UF logo depois de tpCar (espaços à parte) é a do veículo.
    auto pos = grupo.find("</tpCar>");
    if (pos == std::string_view::npos) return atual;
    // The 8 is the length of "</tpCar>", so the search starts right after the tag.
    pos = grupo.find_first_not_of(" \t\r\n", pos + 8);
    if (pos == std::string_view::npos || grupo.substr(pos, 4) != "<UF>") return atual;
    const auto fim = grupo.find("</UF>", pos);
    // The 4 skips "<UF>". In "<UF>SP</UF>" with pos at 0, fim is 6, so the piece starts at 4 and
    // has 6 - 0 - 4 = 2 characters: "SP".
    return fim == std::string_view::npos ? atual : Aparar(grupo.substr(pos + 4, fim - pos - 4));
}

// The caller passes exactly one of the two pointers: with tracao given, reboque is ignored; with
// tracao null, reboque is dereferenced without a test.
void TMDFeR::LerVeiculo(int nivel, TveicTracao* tracao, TveicReboqueCollectionItem* reboque) {
    auto& L = Leitor;
    // Fields common to both vehicle types, written once as a generic lambda. It has to run before
    // LerProp, which moves the cursor to the owner, while UFDoVeiculo inspects the current group.
    const auto ler = [&](auto& v) {
        v.cInt = L.rTexto("cInt");
        v.placa = L.rTexto("placa");
        v.RENAVAM = L.rTexto("RENAVAM");
        v.tara = Inteiro("tara");
        v.capKG = Inteiro("capKG");
        v.capM3 = Inteiro("capM3");
        v.tpCar = Codigo<TzrtTipoCarroceria>("tpCar");
        v.UF = UFDoVeiculo(v.UF);
    };
    if (tracao) {
        ler(*tracao);
        tracao->tpRod = Codigo<TzrtTipoRodado>("tpRod");
        LerProp(nivel + 1, tracao->prop);
        LerLista(nivel + 1, "condutor", tracao->condutor, [&](auto& c) {
            c.xNome = L.rTexto("xNome");
            c.CPF = L.rTexto("CPF");
        });
    } else {
        ler(*reboque);
        LerProp(nivel + 1, reboque->prop);
    }
}

void TMDFeR::LerProp(int nivel, Tprop& prop) {
    auto& L = Leitor;
    if (L.rExtrai(nivel, "prop").empty()) return;
    prop.CNPJCPF = L.rCampoCNPJCPF();
    prop.RNTRC = L.rTexto("RNTRC");
    prop.xNome = L.rTexto("xNome");
    prop.IE = L.rTexto("IE");
    prop.UF = L.rTexto("UF");
    prop.tpProp = Codigo<TzrtProp>("tpProp");
}

void TMDFeR::LerAereo() {
    auto& L = Leitor;
    auto& aereo = MDFe.aereo;
    aereo.nac = L.rTexto("nac");
    aereo.matr = L.rTexto("matr");
    aereo.nVoo = L.rTexto("nVoo");
    aereo.cAerEmb = L.rTexto("cAerEmb");
    aereo.cAerDes = L.rTexto("cAerDes");
    aereo.dVoo = L.rData(tcDat, "dVoo");
}

void TMDFeR::LerAquav() {
    auto& L = Leitor;
    auto& aquav = MDFe.aquav;
    aquav.CNPJAgeNav = L.rTexto("CNPJAgeNav");
    aquav.tpEmb = L.rTexto("tpEmb");
    aquav.cEmbar = L.rTexto("cEmbar");
    aquav.xEmbar = L.rTexto("xEmbar");
    aquav.nViagem = L.rTexto("nViag");
    aquav.cPrtEmb = L.rTexto("cPrtEmb");
    aquav.cPrtDest = L.rTexto("cPrtDest");
    if (FV3) {
        aquav.irin = L.rTexto("irin");
        aquav.prtTrans = L.rTexto("prtTrans");
        // Converted only when there is text, so an absent tpNav leaves the field as it was.
        if (const std::string tpNav = L.rTexto("tpNav"); !tpNav.empty()) aquav.tpNav = DeCodigo<TTipoNavegacao>(tpNav);
    }
    LerLista(3, "infTermCarreg", aquav.infTermCarreg, [&](auto& t) {
        t.cTermCarreg = L.rTexto("cTermCarreg");
        t.xTermCarreg = L.rTexto("xTermCarreg");
    });
    LerLista(3, "infTermDescarreg", aquav.infTermDescarreg, [&](auto& t) {
        t.cTermDescarreg = L.rTexto("cTermDescarreg");
        t.xTermDescarreg = L.rTexto("xTermDescarreg");
    });
    LerLista(3, "infEmbComb", aquav.infEmbComb, [&](auto& c) {
        c.cEmbComb = L.rTexto("cEmbComb");
        if (FV3) c.xBalsa = L.rTexto("xBalsa");
    });
    LerLista(3, "infUnidCargaVazia", aquav.infUnidCargaVazia, [&](auto& u) {
        u.idUnidCargaVazia = L.rTexto("idUnidCargaVazia");
        u.tpUnidCargaVazia = Codigo<TkmrUnidCarga>("tpUnidCargaVazia");
    });
    if (FV3)
        LerLista(3, "infUnidTranspVazia", aquav.infUnidTranspVazia, [&](auto& u) {
            u.idUnidTranspVazia = L.rTexto("idUnidTranspVazia");
            u.tpUnidTranspVazia = Codigo<TkmrUnidTransp>("tpUnidTranspVazia");
        });
    if (FV3) {
        // The lists above left the cursor on one of their groups; this returns it to aquav, at
        // level 2, where MMSI is searched.
        L.GrupoDoNivel(2);
        aquav.MMSI = L.rTexto("MMSI");
    }
}

void TMDFeR::LerFerrov() {
    auto& L = Leitor;
    auto& ferrov = MDFe.ferrov;
    if (!L.rExtrai(3, "trem").empty()) {
        ferrov.xPref = L.rTexto("xPref");
        ferrov.dhTrem = L.rData(tcDatHor, "dhTrem");
        ferrov.xOri = L.rTexto("xOri");
        ferrov.xDest = L.rTexto("xDest");
        ferrov.qVag = Inteiro("qVag");
    }
    LerLista(3, "vag", ferrov.vag, [&](auto& vag) {
        if (FV3) {
            vag.pesoBC = L.rDecimal(tcDe3, "pesoBC");
            vag.pesoR = L.rDecimal(tcDe3, "pesoR");
            vag.tpVag = L.rTexto("tpVag");
        }
        vag.serie = L.rTexto("serie");
        vag.nVag = Inteiro("nVag");
        vag.nSeq = Inteiro("nSeq");
        vag.TU = L.rDecimal(tcDe3, "TU");
    });
}

void TMDFeR::LerInfDoc() {
    auto& L = Leitor;
    // Three levels nest here: the municipality at 2, its documents at 3, and their transport units
    // and dangerous goods at 4. The municipality's own fields are read before the first document
    // list moves the cursor.
    LerLista(2, "infMunDescarga", MDFe.infDoc.infMunDescarga, [&](auto& mun) {
        mun.cMunDescarga = Inteiro("cMunDescarga");
        mun.xMunDescarga = L.rTexto("xMunDescarga");
        LerLista(3, "infCTe", mun.infCTe, [&](auto& cte) {
            cte.chCTe = L.rTexto("chCTe");
            cte.SegCodBarra = L.rTexto("SegCodBarra");
            if (FV3) cte.indReentrega = L.rTexto("indReentrega");
            LerInfUnidTransp(4, cte.infUnidTransp);
            // Ends only the current infCTe in older layouts; the next ones are still read.
            if (!FV3) return;
            LerPeri(4, cte.peri);
            if (!L.rExtrai(4, "infEntregaParcial").empty()) {
                cte.infEntregaParcial.qtdTotal = L.rDecimal(tcDe4, "qtdTotal");
                cte.infEntregaParcial.qtdParcial = L.rDecimal(tcDe4, "qtdParcial");
            }
            // The cursor may be on a level 4 child by now; this returns it to the current infCTe
            // before its remaining field is read.
            L.GrupoDoNivel(3);
            cte.indPrestacaoParcial = L.rTexto("indPrestacaoParcial");
            LerLista(4, "infNFePrestParcial", cte.infNFePrestParcial,
                     [&](auto& nfe) { nfe.chNFe = L.rTexto("chNFe"); });
        });
        LerLista(3, "infCT", mun.infCT, [&](auto& ct) {
            ct.nCT = L.rTexto("nCT");
            ct.serie = Inteiro("serie");
            ct.subser = Inteiro("subser");
            ct.dEmi = L.rData(tcDat, "dEmi");
            ct.vCarga = L.rDecimal(tcDe2, "vCarga");
            LerInfUnidTransp(4, ct.infUnidTransp);
        });
        LerLista(3, "infNFe", mun.infNFe, [&](auto& nfe) {
            nfe.chNFe = L.rTexto("chNFe");
            nfe.SegCodBarra = L.rTexto("SegCodBarra");
            if (FV3) nfe.indReentrega = L.rTexto("indReentrega");
            LerInfUnidTransp(4, nfe.infUnidTransp);
            if (FV3) LerPeri(4, nfe.peri);
        });
        LerLista(3, "infNF", mun.infNF, [&](auto& nf) {
            nf.CNPJ = L.rTexto("CNPJ");
            nf.UF = L.rTexto("UF");
            nf.nNF = Inteiro("nNF");
            nf.serie = Inteiro("serie");
            nf.dEmi = L.rData(tcDat, "dEmi");
            nf.vNF = L.rDecimal(tcDe2, "vNF");
            nf.PIN = Inteiro("PIN");
            LerInfUnidTransp(4, nf.infUnidTransp);
        });
        LerLista(3, "infMDFeTransp", mun.infMDFeTransp, [&](auto& transp) {
            transp.chMDFe = L.rTexto("chMDFe");
            if (FV3) transp.indReentrega = L.rTexto("indReentrega");
            LerInfUnidTransp(4, transp.infUnidTransp);
            if (FV3) LerPeri(4, transp.peri);
        });
    });
}

// Shared by the five document types. nivel is the level of infUnidTransp, whose seals and cargo
// units are one below, and the seals of a cargo unit two below.
void TMDFeR::LerInfUnidTransp(int nivel, TinfUnidTranspCTeCollection& unidades) {
    auto& L = Leitor;
    LerLista(nivel, "infUnidTransp", unidades, [&](auto& unid) {
        unid.tpUnidTransp = Codigo<TkmrUnidTransp>("tpUnidTransp");
        unid.idUnidTransp = L.rTexto("idUnidTransp");
        // A quantidade da unidade é a que vem depois das unidades de carga.
        const std::string_view texto = L.Nivel(nivel);
        // The positions count from 1, and 0 means not found. With no cargo unit fimCarga is 0, so
        // any closing qtdRat passes the comparison below.
        const std::size_t fimCarga = PosLast("</infUnidCarga>", texto);
        const std::size_t abre = PosLast("<qtdRat>", texto);
        const std::size_t fecha = PosLast("</qtdRat>", texto);
        // An absent quantity becomes 0 here, instead of keeping the previous value.
        unid.qtdRat = 0;
        // A last qtdRat that closes before the last cargo unit ends belongs to that cargo unit and
        // is ignored. The other two tests ensure that the opening tag exists and that the length
        // below, which is unsigned, does not wrap around.
        if (fecha > fimCarga && abre > 0 && abre + 8 <= fecha) {
            // In "<qtdRat>2.50</qtdRat>" abre is 1 and fecha is 13, so the piece starts at index 8
            // and has 13 - 1 - 8 = 4 characters: "2.50".
            const double valor = LerDecimal(std::string_view(texto).substr(abre + 7, fecha - abre - 8));
            // Rounds to four decimal places: 1.23456 becomes 12345.6, then 12346, then 1.2346.
            unid.qtdRat = std::nearbyint(valor * 10000) / 10000;
        }
        LerLista(nivel + 1, "lacUnidTransp", unid.lacUnidTransp,
                 [&](auto& lacre) { lacre.nLacre = L.rTexto("nLacre"); });
        LerLista(nivel + 1, "infUnidCarga", unid.infUnidCarga, [&](auto& carga) {
            carga.tpUnidCarga = Codigo<TkmrUnidCarga>("tpUnidCarga");
            carga.idUnidCarga = L.rTexto("idUnidCarga");
            carga.qtdRat = L.rDecimal(tcDe2, "qtdRat");
            LerLista(nivel + 2, "lacUnidCarga", carga.lacUnidCarga,
                     [&](auto& lacre) { lacre.nLacre = L.rTexto("nLacre"); });
        });
    });
}

void TMDFeR::LerPeri(int nivel, TPeriCTeCollection& peri) {
    auto& L = Leitor;
    LerLista(nivel, "peri", peri, [&](auto& p) {
        p.nONU = L.rTexto("nONU");
        p.xNomeAE = L.rTexto("xNomeAE");
        p.xClaRisco = L.rTexto("xClaRisco");
        p.grEmb = L.rTexto("grEmb");
        p.qTotProd = L.rTexto("qTotProd");
        p.qVolTipo = L.rTexto("qVolTipo");
    });
}

void TMDFeR::LerSeg() {
    auto& L = Leitor;
    LerLista(1, "seg", MDFe.seg, [&](auto& seg) {
        seg.nApol = L.rTexto("nApol");
        // nAver is a plain repeated tag, not a group with children, so the list and the read
        // inside it use the same name.
        LerLista(2, "nAver", seg.aver, [&](auto& aver) { aver.nAver = L.rTexto("nAver"); });
        // The responsible party and the insurer each have a CNPJ, so each is read only with the
        // cursor inside its own group.
        if (!L.rExtrai(2, "infResp").empty()) {
            seg.respSeg = Codigo<TRspSegMDFe>("respSeg");
            seg.CNPJCPF = L.rCampoCNPJCPF();
        }
        if (!L.rExtrai(2, "infSeg").empty()) {
            seg.xSeg = L.rTexto("xSeg");
            seg.CNPJ = L.rTexto("CNPJ");
        }
    });
}

void TMDFeR::LerProdPred() {
    auto& L = Leitor;
    auto& prod = MDFe.prodPred;
    prod.tpCarga = Codigo<TCarga>("tpCarga");
    prod.xProd = L.rTexto("xProd");
    prod.cEAN = L.rTexto("cEAN");
    prod.NCM = L.rTexto("NCM");
    if (L.rExtrai(2, "infLotacao").empty()) return;
    const std::pair<const char*, TinfLocal*> locais[] = {{"infLocalCarrega", &prod.infLocalCarrega},
                                                         {"infLocalDescarrega", &prod.infLocalDescarrega}};
    // Both places have the same fields and hang from infLotacao, so one loop fills them through
    // pointers into the model. A missing place is skipped and keeps its values.
    for (const auto& [grupo, local] : locais) {
        if (L.rExtrai(3, grupo).empty()) continue;
        local->CEP = Inteiro("CEP");
        local->latitude = L.rDecimal(tcDe6, "latitude");
        local->longitude = L.rDecimal(tcDe6, "longitude");
    }
}

void TMDFeR::LerTot() {
    auto& L = Leitor;
    auto& tot = MDFe.tot;
    tot.qCTe = Inteiro("qCTe");
    tot.qCT = Inteiro("qCT");
    tot.qNFe = Inteiro("qNFe");
    tot.qNF = Inteiro("qNF");
    tot.qMDFe = Inteiro("qMDFe");
    tot.vCarga = L.rDecimal(tcDe2, "vCarga");
    tot.cUnid = Codigo<TUnidMed>("cUnid");
    tot.qCarga = L.rDecimal(tcDe4, "qCarga");
}

void TMDFeR::LerDemais() {
    auto& L = Leitor;
    LerLista(1, "lacres", MDFe.lacres, [&](auto& lacre) { lacre.nLacre = L.rTexto("nLacre"); });
    LerLista(1, "autXML", MDFe.autXML, [&](auto& aut) { aut.CNPJCPF = L.rCampoCNPJCPF(); });
    if (!L.rExtrai(1, "infAdic").empty()) {
        MDFe.infAdic.infAdFisco = L.rTexto("infAdFisco");
        MDFe.infAdic.infCpl = L.rTexto("infCpl");
    }
    if (FV3 && !L.rExtrai(1, "infRespTec").empty()) {
        auto& resp = MDFe.infRespTec;
        resp.CNPJ = L.rTexto("CNPJ");
        resp.xContato = L.rTexto("xContato");
        resp.email = L.rTexto("email");
        resp.fone = L.rTexto("fone");
        resp.idCSRT = Inteiro("idCSRT");
        resp.hashCSRT = L.rTexto("hashCSRT");
    }
    if (FV3) {
        LerInfSolicNFF(L, 1, MDFe.infSolicNFF);
        LerInfPAA(L, 1, MDFe.infPAA);
    }
    // A assinatura do próprio grupo: o PAA também tem um SignatureValue, antes dela.
    if (L.rExtrai(1, "Signature").empty()) L.GrupoDoNivel(0);
    // The reads come from Signature or, when there is none, from the whole text, since the groups
    // read before have moved the cursor.
    auto& sig = MDFe.signature;
    sig.URI = L.rAtributo("URI", "Reference");
    sig.DigestValue = L.rTexto("DigestValue");
    sig.SignatureValue = L.rTexto("SignatureValue");
    sig.X509Certificate = L.rTexto("X509Certificate");
    if (!L.rExtrai(1, "infMDFeSupl").empty()) MDFe.infMDFeSupl.qrCodMDFe = L.rTexto("qrCodMDFe");
}

void TMDFeR::LerProtocolo() {
    auto& L = Leitor;
    // Without a protocol, procMDFe stays untouched. When there is one, the extraction also makes
    // tpAmb below the protocol's own and not the one in ide.
    if (L.rExtrai(1, "protMDFe").empty()) return;
    auto& prot = MDFe.procMDFe;
    prot.tpAmb = Codigo<TkmrTipoAmbiente>("tpAmb");
    prot.verAplic = L.rTexto("verAplic");
    prot.chMDFe = L.rTexto("chMDFe");
    prot.dhRecbto = L.rData(tcDatHor, "dhRecbto");
    // The same tag is read a second time, now as raw text, because the offset, such as "-03:00",
    // is kept in a field apart from the date.
    prot.dhRecbtoFuso = FusoDoTexto(L.rTexto("dhRecbto"));
    prot.nProt = L.rTexto("nProt");
    prot.digVal = L.rTexto("digVal");
    prot.cStat = Inteiro("cStat");
    prot.xMotivo = L.rTexto("xMotivo");
    prot.cMsg = Inteiro("cMsg");
    prot.xMsg = L.rTexto("xMsg");
}

}  // namespace lumo
