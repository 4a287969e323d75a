/*
 * Holds a whole manifest as a tree of plain values rooted in TMDFe, so one object carries the
 * input, the signature and the authorisation reply. Zero, an empty string and an empty date count
 * as "not informed" for the INI text, which leaves such fields out; enums start at their
 * value-initialised enumerator unless a default is given. The groups of the four transport modals
 * exist side by side, and Ide.modal tells which one the INI code walks. The INI templates reach
 * fields by name, so a member renamed here must be renamed there too.
 */
#pragma once

// Modelo em memória de um MDF-e (leiautes 1.00 e 3.00): classes de dados com os
// nomes dos grupos e elementos do leiaute. Cada filho é criado com o pai e vive
// com ele; as listas possuem e copiam seus itens.

#include <optional>
#include <string>

#include "core/DataHora.h"
#include "core/ListaObjetos.h"
#include "document/Gerador.h"
#include "document/GruposDFe.h"
#include "document/TiposDFe.h"
#include "document/TiposMDFe.h"

namespace lumo {

// ---- identificação ----------------------------------------------------------------

struct TinfMDFe {
    std::string Id;  // "MDFe" + chave de acesso, preenchido pelo gerador
    // Kept as a number: 3.00 goes to the INI text as "3" and 1.00 as "1", because the shortest
    // form is written.
    double versao = 0;
};

// An item with code 0 and no name writes no keys, yet it still gets its numbered INI section, so
// the items after it keep their place when read back.
struct TinfMunCarregaCollectionItem {
    int cMunCarrega = 0;
    std::string xMunCarrega;
};
using TinfMunCarregaCollection = TLumoObjectList<TinfMunCarregaCollectionItem>;

// The position in the list is part of the data: the INI section number comes from it
// (infPercurso001 is the first item), so sorting or removing items changes what is written.
struct TinfPercursoCollectionItem {
    std::string UFPer;
};
using TinfPercursoCollection = TLumoObjectList<TinfPercursoCollectionItem>;

struct TIde {
    int cUF = 0;
    TkmrTipoAmbiente tpAmb{};
    TTpEmitenteMDFe tpEmit{};
    TTransportadorMDFe tpTransp{};  // ttNenhum: não gravado
    std::string modelo;             // elemento "mod"
    // 0 is not written to the INI text; it comes back as 0 only because that is also the default
    // of a new object.
    int serie = 0;
    int nMDF = 0;
    int cMDF = 0;  // 0: sortear
    int cDV = 0;
    // Selects the transport group that goes to and from the INI text. Data left in the other three
    // groups stays in memory but is not written.
    TModalMDFe modal{};
    TDataHora dhEmi;
    TkmrTipoEmissao tpEmis{};
    TkmrProcessoEmissao procEmi{};
    std::string verProc;
    std::string UFIni;
    std::string UFFim;
    TinfMunCarregaCollection infMunCarrega;
    TinfPercursoCollection infPercurso;
    TDataHora dhIniViagem;
    // The default is spelled out because a value-initialised TIndicador is tiSim, as noted at
    // indAltoDesemp. With plain braces a new manifest would claim both indicators.
    TIndicador indCanalVerde = TIndicador::tiNao;
    TIndicador indCarregaPosterior = TIndicador::tiNao;
};

// ---- emitente ---------------------------------------------------------------------

struct TenderEmit {
    std::string xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    std::string xMun;
    // A number, so leading zeros are not stored: 01234567 is held as 1234567, and code that prints
    // it must pad it to eight digits.
    int CEP = 0;
    std::string UF;
    std::string fone;
    std::string email;
};

struct Temit {
    // Text, so leading zeros survive; the one field takes either kind of number.
    std::string CNPJCPF;
    std::string IE;
    std::string xNome;
    std::string xFant;
    TenderEmit enderEmit;
};

// ---- modal rodoviário -------------------------------------------------------------

struct TinfCIOTCollectionItem {
    std::string CIOT;
    std::string CNPJCPF;
};
using TinfCIOTCollection = TLumoObjectList<TinfCIOTCollectionItem>;

// Has no INI section of its own: its two values are keys in the section of the contracting party
// that owns it.
struct TinfContrato {
    std::string NroContrato;
    double vContratoGlobal = 0;
};

struct TinfContratanteCollectionItem {
    std::string xNome;
    std::string CNPJCPF;
    std::string idEstrangeiro;  // preenchido, substitui o CNPJ/CPF
    TinfContrato infContrato;
};
using TinfContratanteCollection = TLumoObjectList<TinfContratanteCollectionItem>;

struct TdispCollectionItem {
    std::string CNPJForn;
    std::string CNPJPg;  // 14 caracteres: CNPJ; outro tamanho: CPF
    std::string nCompra;
    double vValePed = 0;
    TtpValePed tpValePed{};
};
using TdispCollection = TLumoObjectList<TdispCollectionItem>;

// The INI writer takes disp as the sign that the group exists. With an empty list, categCombVeic
// is not written either.
struct TvalePed {
    TdispCollection disp;
    TcategCombVeic categCombVeic{};
};

struct TCompCollectionItem {
    TComp tpComp{};
    double vComp = 0;
    std::string xComp;
};
using TCompCollection = TLumoObjectList<TCompCollectionItem>;

// nParcela is stored apart from the position in the list. The INI code copies it as given and does
// not number the instalments itself.
struct TInfPrazoCollectionItem {
    int nParcela = 0;
    TDataHora dVenc;
    double vParcela = 0;
};
using TInfPrazoCollection = TLumoObjectList<TInfPrazoCollectionItem>;

// Flattened in the INI text: its fields are keys of the owning infPag section, so their names must
// not clash with those of the payment.
struct TinfBanc {
    std::string codBanco;
    std::string codAgencia;
    std::string CNPJIPEF;
    std::string PIX;
};

struct TinfPagCollectionItem {
    std::string xNome;
    std::string CNPJCPF;
    std::string idEstrangeiro;
    TCompCollection Comp;
    double vContrato = 0;
    TIndicador indAltoDesemp{};  // tiSim: gravado "1" até ser posto em tiNao
    TIndPag indPag{};
    double vAdiant = 0;
    // Needs the explicit tiNao for the same reason as the indicators in TIde. The INI writer
    // treats it as an ordinary code, so tiNao is written out rather than left to the default.
    TIndicador indAntecipaAdiant = TIndicador::tiNao;
    TInfPrazoCollection infPrazo;
    TtpAntecip tpAntecip{};
    TinfBanc infBanc;
};
using TinfPagCollection = TLumoObjectList<TinfPagCollectionItem>;

struct TinfANTT {
    std::string RNTRC;
    TinfCIOTCollection infCIOT;
    TinfContratanteCollection infContratante;
    TvalePed valePed;
    TinfPagCollection infPag;
};

// Proprietário do veículo que não é do emitente; gravado só com CNPJCPF, RNTRC ou xNome.
struct Tprop {
    std::string CNPJCPF;
    std::string RNTRC;
    std::string xNome;
    std::string IE;
    std::string UF;
    TzrtProp tpProp{};
};

struct TcondutorCollectionItem {
    std::string xNome;
    std::string CPF;
};
using TcondutorCollection = TLumoObjectList<TcondutorCollectionItem>;

// The fields it shares with TveicReboqueCollectionItem must keep the same names and suitable types
// in both, because a single INI template handles the two.
struct TveicTracao {
    std::string cInt;
    std::string placa;
    std::string RENAVAM;
    int tara = 0;
    int capKG = 0;
    int capM3 = 0;
    Tprop prop;
    TcondutorCollection condutor;
    TzrtTipoRodado tpRod{};
    TzrtTipoCarroceria tpCar{};
    std::string UF;
};

// Has neither tpRod nor drivers, which is why the INI code handles those for the tractor alone,
// outside the shared template.
struct TveicReboqueCollectionItem {
    std::string cInt;
    std::string placa;
    std::string RENAVAM;
    int tara = 0;
    int capKG = 0;
    int capM3 = 0;
    Tprop prop;
    TzrtTipoCarroceria tpCar{};
    std::string UF;
};
using TveicReboqueCollection = TLumoObjectList<TveicReboqueCollectionItem>;

// Lacres: usados em lacRodo, lacres, lacUnidTransp e lacUnidCarga.
struct TlacresCollectionItem {
    std::string nLacre;
};
using TlacresCollection = TLumoObjectList<TlacresCollectionItem>;

// RNTRC and valePed appear both here and inside infANTT, one place for each layout. The two are
// independent values: the INI text keeps them in different sections, and setting one does not fill
// the other.
struct Trodo {
    std::string RNTRC;  // leiaute 1.00
    std::string CIOT;   // leiaute 1.00
    TinfANTT infANTT;   // leiaute 3.00
    TveicTracao veicTracao;
    TveicReboqueCollection veicReboque;
    TvalePed valePed;  // lugar do leiaute 1.00
    std::string codAgPorto;
    TlacresCollection lacRodo;
};

// ---- modais aéreo, aquaviário e ferroviário ---------------------------------------

struct Taereo {
    std::string nac;
    std::string matr;
    std::string nVoo;
    std::string cAerEmb;
    std::string cAerDes;
    TDataHora dVoo;
};

struct TinfTermCarregCollectionItem {
    std::string cTermCarreg;
    std::string xTermCarreg;
};
using TinfTermCarregCollection = TLumoObjectList<TinfTermCarregCollectionItem>;

struct TinfTermDescarregCollectionItem {
    std::string cTermDescarreg;
    std::string xTermDescarreg;
};
using TinfTermDescarregCollection = TLumoObjectList<TinfTermDescarregCollectionItem>;

struct TinfEmbCombCollectionItem {
    std::string cEmbComb;
    std::string xBalsa;
};
using TinfEmbCombCollection = TLumoObjectList<TinfEmbCombCollectionItem>;

struct TinfUnidCargaVaziaCollectionItem {
    std::string idUnidCargaVazia;
    TkmrUnidCarga tpUnidCargaVazia{};
};
using TinfUnidCargaVaziaCollection = TLumoObjectList<TinfUnidCargaVaziaCollectionItem>;

struct TinfUnidTranspVaziaCollectionItem {
    std::string idUnidTranspVazia;
    TkmrUnidTransp tpUnidTranspVazia{};
};
using TinfUnidTranspVaziaCollection = TLumoObjectList<TinfUnidTranspVaziaCollectionItem>;

struct Taquav {
    std::string CNPJAgeNav;  // leiaute 1.00
    std::string irin;        // leiaute 3.00
    std::string tpEmb;
    std::string cEmbar;
    std::string xEmbar;
    std::string nViagem;  // elemento "nViag"
    std::string cPrtEmb;
    std::string cPrtDest;
    std::string prtTrans;
    // The optional keeps "not informed" apart from the first enumerator, which a plain
    // value-initialised enum could not do.
    std::optional<TTipoNavegacao> tpNav;  // sem valor: não informado, não gravado
    TinfTermCarregCollection infTermCarreg;
    TinfTermDescarregCollection infTermDescarreg;
    TinfEmbCombCollection infEmbComb;
    TinfUnidCargaVaziaCollection infUnidCargaVazia;
    TinfUnidTranspVaziaCollection infUnidTranspVazia;
    std::string MMSI;  // Maritime Mobile Service Identity, 9 dígitos
};

struct TvagCollectionItem {
    double pesoBC = 0;
    double pesoR = 0;
    std::string tpVag;
    // Text here, unlike the int in TIde, so it is kept character for character.
    std::string serie;
    int nVag = 0;
    int nSeq = 0;
    double TU = 0;
};
using TvagCollection = TLumoObjectList<TvagCollectionItem>;

struct Tferrov {
    std::string xPref;
    TDataHora dhTrem;
    std::string xOri;
    std::string xDest;
    // Not tied to vag.Count(): the INI code copies the number as given, so whoever changes the
    // list must also update it.
    int qVag = 0;
    TvagCollection vag;
};

// ---- documentos vinculados --------------------------------------------------------

struct TinfUnidCargaCollectionItem {
    TkmrUnidCarga tpUnidCarga{};
    std::string idUnidCarga;
    TlacresCollection lacUnidCarga;
    double qtdRat = 0;
};
using TinfUnidCargaCollection = TLumoObjectList<TinfUnidCargaCollectionItem>;

// The same item type serves all five kinds of linked document. Since the type does not say which
// document owns it, the INI code adds a tag such as "CTe" or "NF" to the section name.
struct TinfUnidTranspCollectionItem {
    TkmrUnidTransp tpUnidTransp{};
    std::string idUnidTransp;
    TlacresCollection lacUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
    double qtdRat = 0;
};
using TinfUnidTranspCTeCollection = TLumoObjectList<TinfUnidTranspCollectionItem>;

// Produto perigoso.
struct TPeriCollectionItem {
    std::string nONU;
    std::string xNomeAE;
    std::string xClaRisco;
    std::string grEmb;
    // A quantity kept as text, so no number conversion or rounding touches it on the way through
    // the INI text.
    std::string qTotProd;
    std::string qVolTipo;
};
using TPeriCTeCollection = TLumoObjectList<TPeriCollectionItem>;

// Both quantities are written as keys of the owning infCTe section. A quantity of 0 produces no
// key.
struct TinfEntregaParcial {
    double qtdTotal = 0;
    double qtdParcial = 0;
};

struct TinfNFePrestParcialCollectionItem {
    std::string chNFe;
};
using TinfNFePrestParcialCollection = TLumoObjectList<TinfNFePrestParcialCollectionItem>;

struct TinfCTeCollectionItem {
    std::string chCTe;
    std::string SegCodBarra;
    std::string indReentrega;  // "1" ou vazio
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
    TinfEntregaParcial infEntregaParcial;
    std::string indPrestacaoParcial;                   // "1" ou vazio
    TinfNFePrestParcialCollection infNFePrestParcial;  // NF-e entregues do CT-e, na prestação parcial
};
using TinfCTeCollection = TLumoObjectList<TinfCTeCollectionItem>;

// CT em papel (leiaute 1.00).
struct TinfCTCollectionItem {
    std::string nCT;
    int serie = 0;
    int subser = 0;
    TDataHora dEmi;
    double vCarga = 0;
    TinfUnidTranspCTeCollection infUnidTransp;
};
using TinfCTCollection = TLumoObjectList<TinfCTCollectionItem>;

struct TinfNFeCollectionItem {
    std::string chNFe;
    std::string SegCodBarra;
    std::string indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
};
using TinfNFeCollection = TLumoObjectList<TinfNFeCollectionItem>;

// NF em papel (leiaute 1.00).
struct TinfNFCollectionItem {
    std::string CNPJ;
    std::string UF;
    int nNF = 0;
    int serie = 0;
    TDataHora dEmi;
    double vNF = 0;
    // 0 means no PIN in the INI text, and leading zeros are not kept.
    int PIN = 0;
    TinfUnidTranspCTeCollection infUnidTransp;
};
using TinfNFCollection = TLumoObjectList<TinfNFCollectionItem>;

struct TinfMDFeTranspCollectionItem {
    std::string chMDFe;
    std::string indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
};
using TinfMDFeTranspCollection = TLumoObjectList<TinfMDFeTranspCollectionItem>;

// Each of the five lists counts its items from 1 within this municipality. The municipality's own
// index goes in front in the INI section names, so the first CT-e of two cities does not collide:
// infCTe001001 and infCTe002001.
struct TinfMunDescargaCollectionItem {
    int cMunDescarga = 0;
    std::string xMunDescarga;
    TinfCTeCollection infCTe;
    TinfCTCollection infCT;
    TinfNFeCollection infNFe;
    TinfNFCollection infNF;
    TinfMDFeTranspCollection infMDFeTransp;
};
using TinfMunDescargaCollection = TLumoObjectList<TinfMunDescargaCollectionItem>;

struct TinfDoc {
    TinfMunDescargaCollection infMunDescarga;
};

// ---- seguro, produto, totais e demais grupos ---------------------------------------

struct TAverCollectionItem {
    std::string nAver;
};
using TAverCollection = TLumoObjectList<TAverCollectionItem>;

struct TSegCollectionItem {
    TRspSegMDFe respSeg{};
    std::string CNPJCPF;  // do tomador, quando respSeg = rsTomadorServico
    std::string xSeg;
    std::string CNPJ;
    std::string nApol;
    TAverCollection aver;
};
using TSegCollection = TLumoObjectList<TSegCollectionItem>;

struct TinfLocal {
    int CEP = 0;
    // A coordinate of exactly 0 cannot be told from a missing one: the INI writer leaves out the
    // key in both cases.
    double latitude = 0;
    double longitude = 0;
};

// Gravado só quando xProd não é vazio.
struct TprodPred {
    TCarga tpCarga{};
    std::string xProd;
    std::string cEAN;
    std::string NCM;
    // The two places have INI sections of their own, but they are visited only when the prodPred
    // group itself is present.
    TinfLocal infLocalCarrega;
    TinfLocal infLocalDescarrega;
};

// Plain stored values. The INI code neither counts the linked documents nor sums their amounts, so
// these must be set to match infDoc.
struct Ttot {
    int qCTe = 0;
    int qCT = 0;
    int qNFe = 0;
    int qNF = 0;
    int qMDFe = 0;
    double vCarga = 0;
    TUnidMed cUnid{};
    double qCarga = 0;
};

struct TautXMLCollectionItem {
    std::string CNPJCPF;
};
using TautXMLCollection = TLumoObjectList<TautXMLCollectionItem>;

struct TinfAdic {
    std::string infAdFisco;
    std::string infCpl;
};

// O gerador toma o CSRT e seu id da configuração, não destes dois campos.
struct TinfRespTec {
    std::string CNPJ;
    std::string xContato;
    std::string email;
    std::string fone;
    // Both fields do travel through the INI text, so a value read from there stays in the model.
    int idCSRT = 0;
    std::string hashCSRT;
};

struct TinfMDFeSupl {
    std::string qrCodMDFe;
};

// Protocolo de autorização; nProt preenchido marca o documento como autorizado.
struct TProcMDFe {
    // mdfeProc com XML_MDFe (o manifesto assinado) e XML_Prot (o protMDFe como veio).
    bool GerarXML();

    TGerador Gerador;
    // The three paths, XML_MDFe and XML_Prot are not part of the INI text; a model rebuilt from it
    // has them at whatever they held before.
    std::string PathMDFe;
    std::string PathRetConsReciMDFe;
    std::string PathRetConsSitMDFe;
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic;
    std::string chMDFe;
    // The INI text writes this without an offset, so dhRecbtoFuso has to travel as its own key for
    // the moment to stay complete.
    TDataHora dhRecbto;
    std::string dhRecbtoFuso;  // deslocamento do recebimento ("-03:00"), como a autoridade o deu
    std::string nProt;
    std::string digVal;
    // A non-zero code is enough for the INI writer to include the protocol group, so a reply
    // without nProt is kept with its reason.
    int cStat = 0;
    std::string xMotivo;
    std::string Versao;
    int cMsg = 0;
    std::string xMsg;
    std::string XML_MDFe;
    std::string XML_Prot;
};

// Bloco XML-DSig do documento, com os textos Base64 como estão no XML.
struct TSignature {
    TGerador Gerador;
    std::string URI;  // "#MDFe" + chave de acesso
    // The INI code copies this and the three other signature texts as they are. It computes
    // nothing, so changing any field of the manifest leaves them as they were.
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;

    void Clear();
    void Assign(const TSignature& origem);
    // Escreve o modelo da assinatura em Gerador; verdadeiro quando não houve alerta.
    bool GerarXML();
};

// Copying groups by hand calls for care with the modals: Ide.modal and the matching transport
// group belong together, since the INI walk trusts modal alone and does not check which group has
// data.
struct TMDFe {
    TinfMDFe infMDFe;
    TIde Ide;
    Temit emit;
    Trodo rodo;
    Taereo aereo;
    Taquav aquav;
    Tferrov ferrov;
    TinfDoc infDoc;
    TSegCollection seg;
    Ttot tot;
    TlacresCollection lacres;
    TautXMLCollection autXML;
    TinfAdic infAdic;
    TinfRespTec infRespTec;
    TinfSolicNFF infSolicNFF;
    TinfPAA infPAA;
    TinfMDFeSupl infMDFeSupl;
    TprodPred prodPred;
    TProcMDFe procMDFe;
    TSignature signature;
};

}  // namespace lumo
