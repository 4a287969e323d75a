#include "support/Manifestos.h"

#include "document/ChaveAcesso.h"

namespace lumo::teste {

namespace {

const TDataHora kEmissao = TDataHora::Criar(2025, 1, 15, 10, 20, 30);

void UnidadeDeTransporte(TinfUnidTranspCTeCollection& unidades) {
    auto& unid = unidades.New();
    unid.tpUnidTransp = TkmrUnidTransp::utRodoReboque;
    unid.idUnidTransp = "ABC1234";
    unid.lacUnidTransp.New().nLacre = "LAC1";
    auto& carga = unid.infUnidCarga.New();
    carga.tpUnidCarga = TkmrUnidCarga::ucContainer;
    carga.idUnidCarga = "CONT123";
    carga.lacUnidCarga.New().nLacre = "LAC2";
    carga.qtdRat = 1.5;
    unid.qtdRat = 2;
}

void Perigoso(TPeriCTeCollection& peri) {
    auto& p = peri.New();
    p.nONU = "1203";
    p.xNomeAE = "GASOLINA";
    p.xClaRisco = "3";
    p.grEmb = "II";
    p.qTotProd = "1000 L";
    p.qVolTipo = "5 tambores";
}

void Proprietario(Tprop& prop, const char* IE) {
    prop.CNPJCPF = kCPFValido;
    prop.RNTRC = "87654321";
    prop.xNome = "Dono do Veiculo";
    prop.IE = IE;
    prop.UF = "PR";
    prop.tpProp = TzrtProp::tpTACIndependente;
}

void RodoCompleto(Trodo& rodo) {
    auto& antt = rodo.infANTT;
    antt.RNTRC = "12345678";
    auto& ciot = antt.infCIOT.New();
    ciot.CIOT = "123456789012";
    ciot.CNPJCPF = kCNPJEmitente;
    auto& disp = antt.valePed.disp.New();
    disp.CNPJForn = "11222333000181";
    disp.CNPJPg = kCNPJEmitente;
    disp.nCompra = "998877";
    disp.vValePed = 123.45;
    disp.tpValePed = TtpValePed::tvpTAG;
    auto& disp2 = antt.valePed.disp.New();
    disp2.CNPJForn = "11222333000181";
    disp2.CNPJPg = kCPFValido;
    disp2.vValePed = 10;
    antt.valePed.categCombVeic = TcategCombVeic::tcVeicCom5Eixos;
    auto& contratante = antt.infContratante.New();
    contratante.xNome = "Contratante SA";
    contratante.CNPJCPF = "11222333000181";
    contratante.infContrato.NroContrato = "CT-1";
    contratante.infContrato.vContratoGlobal = 5000;
    auto& estrangeiro = antt.infContratante.New();
    estrangeiro.xNome = "Foreign Ltd";
    estrangeiro.idEstrangeiro = "AR123456";
    auto& pag = antt.infPag.New();
    pag.xNome = "Transportador";
    pag.CNPJCPF = kCNPJEmitente;
    auto& comp = pag.Comp.New();
    comp.tpComp = TComp::tcOutros;
    comp.vComp = 900;
    comp.xComp = "Frete";
    pag.vContrato = 900;
    pag.indPag = TIndPag::ipPrazo;
    pag.vAdiant = 100;
    pag.indAntecipaAdiant = TIndicador::tiSim;
    auto& prazo = pag.infPrazo.New();
    prazo.nParcela = 1;
    prazo.dVenc = TDataHora::Criar(2025, 2, 15);
    prazo.vParcela = 800;
    pag.tpAntecip = TtpAntecip::taPermiteAntecipar;
    pag.infBanc.codBanco = "001";
    pag.infBanc.codAgencia = "1234";
    auto& pix = antt.infPag.New();
    pix.idEstrangeiro = "AR99999";
    pix.Comp.New().vComp = 50;
    pix.vContrato = 50;
    pix.indAltoDesemp = TIndicador::tiNao;
    pix.infBanc.PIX = "chave@pix.com";

    auto& veic = rodo.veicTracao;
    veic.cInt = "V01";
    veic.placa = "ABC1D23";
    veic.RENAVAM = "123456789";
    veic.tara = 8000;
    veic.capKG = 20000;
    veic.capM3 = 80;
    Proprietario(veic.prop, "ISENTO");
    auto& condutor = veic.condutor.New();
    condutor.xNome = "João da Silva";
    condutor.CPF = kCPFValido;
    veic.tpRod = TzrtTipoRodado::trCavaloMecanico;
    veic.tpCar = TzrtTipoCarroceria::tcFechada;
    veic.UF = "PR";
    auto& reboque = rodo.veicReboque.New();
    reboque.cInt = "R01";
    reboque.placa = "XYZ9A87";
    reboque.RENAVAM = "98765432100";
    reboque.tara = 5000;
    reboque.capKG = 25000;
    reboque.capM3 = 90;
    Proprietario(reboque.prop, "1234567890");
    reboque.tpCar = TzrtTipoCarroceria::tcAberta;
    reboque.UF = "SC";
    rodo.codAgPorto = "AG123";
    rodo.lacRodo.New().nLacre = "LR1";
}

void RodoMinimo(Trodo& rodo) {
    rodo.veicTracao.placa = "ABC1234";
    rodo.veicTracao.tara = 8000;
    auto& condutor = rodo.veicTracao.condutor.New();
    condutor.xNome = "Motorista";
    condutor.CPF = kCPFValido;
    rodo.veicTracao.tpRod = TzrtTipoRodado::trTruck;
    rodo.veicTracao.tpCar = TzrtTipoCarroceria::tcAberta;
}

void Aereo(Taereo& aereo) {
    aereo.nac = "PR";
    aereo.matr = "ABCDE";
    aereo.nVoo = "AB1234";
    aereo.cAerEmb = "SBCT";
    aereo.cAerDes = "SBGR";
    aereo.dVoo = TDataHora::Criar(2025, 1, 16);  // o schema exige
}

void Aquav(Taquav& aquav, bool completo) {
    aquav.irin = "PP1234";
    aquav.tpEmb = "01";
    aquav.cEmbar = "EMB1";
    aquav.xEmbar = "Navio Teste";
    aquav.nViagem = "123";
    aquav.cPrtEmb = "BRPNG";
    aquav.cPrtDest = "BRSSZ";
    aquav.tpNav = TTipoNavegacao::tnCabotagem;
    if (!completo) return;
    aquav.prtTrans = "Porto de Itajai";
    auto& carreg = aquav.infTermCarreg.New();
    carreg.cTermCarreg = "T1";
    carreg.xTermCarreg = "Terminal 1";
    auto& descarreg = aquav.infTermDescarreg.New();
    descarreg.cTermDescarreg = "T2";
    descarreg.xTermDescarreg = "Terminal 2";
    auto& comb = aquav.infEmbComb.New();
    comb.cEmbComb = "C1";
    comb.xBalsa = "Balsa 1";
    auto& cargaVazia = aquav.infUnidCargaVazia.New();
    cargaVazia.idUnidCargaVazia = "CV1";
    cargaVazia.tpUnidCargaVazia = TkmrUnidCarga::ucPallet;
    auto& transpVazia = aquav.infUnidTranspVazia.New();
    transpVazia.idUnidTranspVazia = "TV1";
    transpVazia.tpUnidTranspVazia = TkmrUnidTransp::utRodoReboque;
    aquav.MMSI = "710000123";
}

void Ferrov(Tferrov& ferrov, bool completo) {
    ferrov.xPref = "PREF1";
    ferrov.xOri = "CTB";
    ferrov.xDest = "PNG";
    ferrov.qVag = 1;
    auto& vag = ferrov.vag.New();
    vag.pesoBC = 50.5;
    vag.pesoR = 49.25;
    vag.serie = "ABC";
    vag.nVag = 1234;
    vag.TU = 60;
    if (!completo) return;
    ferrov.dhTrem = TDataHora::Criar(2025, 1, 15, 22, 0);
    vag.tpVag = "HFE";
    vag.nSeq = 1;
}

void DocumentosVinculados(TMDFe& mdfe, bool completo) {
    auto& mun = mdfe.infDoc.infMunDescarga.Items(0);
    const bool propria = mdfe.Ide.tpEmit != TTpEmitenteMDFe::teTransportadora;
    if (propria) {
        auto& nfe = mun.infNFe.New();
        nfe.chNFe = ChaveDeTeste(55, 1);
        if (completo) {
            nfe.SegCodBarra = std::string(36, '1');
            nfe.indReentrega = "1";
            UnidadeDeTransporte(nfe.infUnidTransp);
            Perigoso(nfe.peri);
        }
        mdfe.tot.qNFe = 1;
    } else {
        auto& cte = mun.infCTe.New();
        cte.chCTe = ChaveDeTeste(57, 1);
        if (completo) {
            cte.SegCodBarra = std::string(36, '2');
            cte.indReentrega = "1";
            UnidadeDeTransporte(cte.infUnidTransp);
            Perigoso(cte.peri);
            cte.infEntregaParcial.qtdTotal = 10;
            cte.infEntregaParcial.qtdParcial = 4;
            cte.indPrestacaoParcial = "1";
            cte.infNFePrestParcial.New().chNFe = ChaveDeTeste(55, 2);
        }
        mdfe.tot.qCTe = 1;
    }
    if (completo && mdfe.Ide.modal == TModalMDFe::moAquaviario) {
        auto& transp = mun.infMDFeTransp.New();
        transp.chMDFe = ChaveDeTeste(58, 77);
        transp.indReentrega = "1";
        UnidadeDeTransporte(transp.infUnidTransp);
        Perigoso(transp.peri);
        mdfe.tot.qMDFe = 1;
    }
}

}  // namespace

TDataHora DiaDosExemplos() {
    const auto d = kEmissao.Decodificar();
    return TDataHora::Criar(d.ano, d.mes, d.dia);
}

std::string ChaveDeTeste(int modelo, int numero) {
    return MontarChaveAcesso(41, kEmissao, kCNPJEmitente, modelo, 1, numero, 1, 10203040);
}

void PreencherBasico(TMDFe& mdfe, TModalMDFe modal) {
    auto& ide = mdfe.Ide;
    ide.cUF = 41;
    ide.tpEmit = TTpEmitenteMDFe::teTransportadora;
    ide.serie = 1;
    ide.nMDF = 123;
    ide.cMDF = 7654321;
    ide.modal = modal;
    ide.dhEmi = kEmissao;
    ide.verProc = "Lumo 1.0";
    ide.UFIni = "PR";
    ide.UFFim = "SP";
    auto& carrega = ide.infMunCarrega.New();
    carrega.cMunCarrega = kCuritiba;
    carrega.xMunCarrega = "Curitiba";

    auto& emit = mdfe.emit;
    emit.CNPJCPF = kCNPJEmitente;
    emit.IE = "90123456-78";
    emit.xNome = "Transportes Lumo Ltda";
    auto& ender = emit.enderEmit;
    ender.xLgr = "Rua das Flores";
    ender.nro = "100";
    ender.xBairro = "Centro";
    ender.cMun = kCuritiba;
    ender.xMun = "Curitiba";
    ender.UF = "PR";

    auto& descarga = mdfe.infDoc.infMunDescarga.New();
    descarga.cMunDescarga = kSaoPaulo;
    descarga.xMunDescarga = "São Paulo";
    mdfe.tot.vCarga = 1000.5;
    mdfe.tot.cUnid = TUnidMed::uKG;
    mdfe.tot.qCarga = 1500;
}

void PreencherMinimo(TMDFe& mdfe, TModalMDFe modal) {
    PreencherBasico(mdfe, modal);
    switch (modal) {
        case TModalMDFe::moRodoviario:
            RodoMinimo(mdfe.rodo);
            break;
        case TModalMDFe::moAereo:
            Aereo(mdfe.aereo);
            break;
        case TModalMDFe::moAquaviario:
            Aquav(mdfe.aquav, false);
            break;
        case TModalMDFe::moFerroviario:
            Ferrov(mdfe.ferrov, false);
            break;
    }
    DocumentosVinculados(mdfe, false);
}

void PreencherCompleto(TMDFe& mdfe, TModalMDFe modal) {
    PreencherBasico(mdfe, modal);
    auto& ide = mdfe.Ide;
    // O modal aquaviário exercita o caminho de carga própria (NF-e).
    if (modal == TModalMDFe::moAquaviario) ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
    ide.tpTransp = TTransportadorMDFe::ttETC;
    ide.infPercurso.New().UFPer = "SC";
    ide.dhIniViagem = TDataHora::Criar(2025, 1, 15, 12, 0);
    ide.indCanalVerde = TIndicador::tiSim;
    ide.indCarregaPosterior = TIndicador::tiSim;
    auto& emit = mdfe.emit;
    emit.xFant = "Lumo & Cia";
    emit.enderEmit.xCpl = "Sala 2";
    emit.enderEmit.CEP = 80010000;
    emit.enderEmit.fone = "(41) 3333-4444";
    emit.enderEmit.email = "fiscal@lumo.com.br";
    switch (modal) {
        case TModalMDFe::moRodoviario:
            RodoCompleto(mdfe.rodo);
            break;
        case TModalMDFe::moAereo:
            Aereo(mdfe.aereo);
            break;
        case TModalMDFe::moAquaviario:
            Aquav(mdfe.aquav, true);
            break;
        case TModalMDFe::moFerroviario:
            Ferrov(mdfe.ferrov, true);
            break;
    }
    DocumentosVinculados(mdfe, true);

    auto& seg = mdfe.seg.New();
    seg.respSeg = TRspSegMDFe::rsTomadorServico;
    seg.CNPJCPF = "11222333000181";
    seg.xSeg = "Seguradora X";
    seg.CNPJ = "11222333000181";
    seg.nApol = "AP-1";
    seg.aver.New().nAver = "AV-1";
    seg.aver.New().nAver = "AV-2";
    auto& prod = mdfe.prodPred;
    prod.tpCarga = TCarga::tcCargaGeral;
    prod.xProd = "Peças automotivas";
    prod.cEAN = "7891234567895";
    prod.NCM = "87089990";
    prod.infLocalCarrega.CEP = 80010000;
    prod.infLocalDescarrega.latitude = -23.5505199;
    prod.infLocalDescarrega.longitude = -46.6333094;
    mdfe.lacres.New().nLacre = "LACRE-1";
    mdfe.autXML.New().CNPJCPF = "11222333000181";
    mdfe.autXML.New().CNPJCPF = kCPFValido;
    mdfe.infAdic.infAdFisco = "Informação ao fisco";
    mdfe.infAdic.infCpl = "Entregar\r\nno portão 2";
    auto& resp = mdfe.infRespTec;
    resp.CNPJ = "11222333000181";
    resp.xContato = "Suporte";
    resp.email = "suporte@lumo.com.br";
    resp.fone = "4133334444";
    PreencherGruposDFe(mdfe.infSolicNFF, mdfe.infPAA);
}

void PreencherGruposDFe(TinfSolicNFF& nff, TinfPAA& paa) {
    nff.xSolic = "{\"origem\":\"NFF\",\"pedido\":42}";
    paa.CNPJPAA = "LUMO7TRA000210";
    paa.SignatureValue = "c2lnbmF0dXJlLWRvLWVtaXRlbnRl";
    paa.Modulus =
        "xA7SEU+"
        "e0yQH5rm9kbCDN9o3aPIo7HbP7tX6WOocLZAtNfyxSZDU16ksL6WjubafOqNEpcwR3RdFsT7bCqnXPBe5ELh5u4VEy19MzxkXRgrMvavzyBpVR"
        "gBUwUlV5foK5hhmbktQhyNdy/6LpQRhDUDsTvK+g9Ucj47es9AQJ3U=";
    paa.Exponent = "AQAB";
}

}  // namespace lumo::teste
