/*
 * Turns the current manifest row and its child rows into an engine document and writes its XML to
 * disk. PreencherMDFe adds an empty document to the engine's list, and one TPreenchimento fills it
 * block by block through references to the context, the document and TbMDFE. Documentos sums the
 * values of the documents it maps; Totais has to come after it, since it reads those sums, the
 * lists and the issuer type set by Identificacao. Texts from the database become enum values by
 * exact lookup in constant tables.
 */
#include "app/logica/PreencherMDFe.h"

#include <cmath>
#include <filesystem>
#include <map>

#include "app/logica/GruposNoMDFe.h"
#include "app/logica/Numeros.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "core/Texto.h"
#include "engine/Manifestos.h"
#include "store/Colunas.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

namespace fs = std::filesystem;
using banco::TDataset;

std::string Coluna(TDataset& d, const std::string& nome) {
    return d.FieldByName(nome).AsString();
}
// O CEP das configurações, sem a máscara; vazio é sem CEP. Um CEP que não é CEP para a emissão
// com o motivo, em vez de sair como 0.
int CEP(const std::string& digitado) {
    // "01000-000" becomes "01000000" and returns 1000000. The integer loses the leading zero, so
    // the length has to be checked on the text.
    const std::string cep = LimparMascara(digitado);
    if (cep.empty()) return 0;
    if (cep.size() != 8 || !SaoDigitos(cep))
        throw ELumoDFeException("CEP do emitente inválido nas configurações: \"" + digitado +
                                "\". Digite os 8 números do CEP, com ou sem o hífen.");
    // Eight digits reach 99999999 at most, which fits an int.
    return std::stoi(cep);
}

// CPF, CNPJ, placa... como o escritório digitou, na forma do leiaute.
std::string SemMascaraDe(TDataset& d, const std::string& nome) {
    return LimparMascara(Coluna(d, nome));
}

// Valor da tabela pelo texto exato; nada quando o texto não está nela.
template <class E>
std::optional<E> Pelo(const std::map<std::string, E>& tabela, const std::string& texto) {
    const auto achado = tabela.find(texto);
    if (achado == tabela.end()) return std::nullopt;
    return achado->second;
}

// An empty optional leaves the destination untouched, so a text missing from its table keeps the
// value the document already had.
template <class E>
void SeHouver(E& destino, std::optional<E> valor) {
    if (valor) destino = *valor;
}

// The keys must equal the column text exactly, accents and case included; changing one here stops
// it matching rows already saved.
const std::map<std::string, TModalMDFe> kModais{{"Rodoviario", TModalMDFe::moRodoviario},
                                                {"Aereo", TModalMDFe::moAereo},
                                                {"Aquaviario", TModalMDFe::moAquaviario},
                                                {"Ferroviario", TModalMDFe::moFerroviario}};
// Keyed by index, not by label: the key comes from TipoRodado in the context, so "3" gives
// trCavaloMecanico.
const std::map<std::string, TzrtTipoRodado> kRodados{
    {"0", TzrtTipoRodado::trNaoAplicavel},   {"1", TzrtTipoRodado::trTruck}, {"2", TzrtTipoRodado::trToco},
    {"3", TzrtTipoRodado::trCavaloMecanico}, {"4", TzrtTipoRodado::trVAN},   {"5", TzrtTipoRodado::trUtilitario},
    {"6", TzrtTipoRodado::trOutros}};
// "Não" has its accent and "Aplicavel" has none; the lookup depends on this exact spelling.
const std::map<std::string, TzrtTipoCarroceria> kCarrocerias{{"Não Aplicavel", TzrtTipoCarroceria::tcNaoAplicavel},
                                                             {"Aberta", TzrtTipoCarroceria::tcAberta},
                                                             {"Fechada", TzrtTipoCarroceria::tcFechada},
                                                             {"Graneleira", TzrtTipoCarroceria::tcGraneleira},
                                                             {"Porta Container", TzrtTipoCarroceria::tcPortaContainer},
                                                             {"Sider", TzrtTipoCarroceria::tcSider}};
// Documento turns a text outside this table into utOutros; an unknown cargo unit, in the next
// table, keeps its default instead.
const std::map<std::string, TkmrUnidTransp> kUnidadesTransporte{{"Rodo. Tracao", TkmrUnidTransp::utRodoTracao},
                                                                {"Rodo. Reboque", TkmrUnidTransp::utRodoReboque},
                                                                {"Navio", TkmrUnidTransp::utNavio},
                                                                {"Balsa", TkmrUnidTransp::utBalsa},
                                                                {"Aeronave", TkmrUnidTransp::utAeronave},
                                                                {"Vagao", TkmrUnidTransp::utVagao}};
const std::map<std::string, TkmrUnidCarga> kUnidadesCarga{{"Container", TkmrUnidCarga::ucContainer},
                                                          {"ULD", TkmrUnidCarga::ucULD},
                                                          {"Pallet", TkmrUnidCarga::ucPallet},
                                                          {"Outros", TkmrUnidCarga::ucOutros}};
const std::map<std::string, TUnidMed> kUnidadesMedida{{"M3", TUnidMed::uM3},
                                                      {"KG", TUnidMed::uKG},
                                                      {"TON", TUnidMed::uTON},
                                                      {"UNIDADE", TUnidMed::uUNIDADE},
                                                      {"LITROS", TUnidMed::uLITROS}};

// Arredondado ao inteiro mais próximo, metades para o par.
int Inteiro(TDataset& d, const std::string& nome) {
    // 7500.5 becomes 7500 and 7501.5 becomes 7502, under the default rounding mode.
    return static_cast<int>(std::lrint(d.FieldByName(nome).AsFloat()));
}

// Os campos comuns ao veículo de tração e ao reboque, das colunas de mesmo prefixo.
template <class Veiculo>
void CamposDoVeiculo(TDataset& tb, const std::string& prefixo, Veiculo& v) {
    // The column name is the prefix plus a suffix: "VeiculoReboque" reads the plate from
    // VeiculoReboquePlaca. Both sets of columns must therefore keep the same suffixes.
    v.cInt = Coluna(tb, prefixo + "CodInt");
    v.placa = SemMascaraDe(tb, prefixo + "Placa");
    v.RENAVAM = Coluna(tb, prefixo + "Renavan");
    v.tara = Inteiro(tb, prefixo + "Tara");
    v.capKG = Inteiro(tb, prefixo + "Capacidade");
    v.capM3 = Inteiro(tb, prefixo + "CapM3");
    v.UF = Coluna(tb, prefixo + coluna::UF);
}

// Fills one document and lives only during the call to PreencherMDFe. It owns none of what it
// refers to, so the context, the document in the engine's list and TbMDFE must outlive it. The two
// sums start at zero and only grow, so Documentos may run just once per object.
class TPreenchimento {
  public:
    TPreenchimento(const TContextoMDFe& c, TMDFe& m) : C(c), M(m), Tb(c.DM.TbMDFE) {}

    void Identificacao(const std::string& numero);
    void Seguros();
    void Emitente();
    void Rodoviario();
    void Documentos();
    void Totais();

  private:
    // O bloco de um documento: chave, segundo código de barras, unidade de transporte e de carga.
    template <class Item>
    void Documento(TDataset& linhas, Item& item, std::string Item::*chave, const char* colunaChave,
                   const char* colunaValor);
    // A placa da unidade de transporte: a do documento, ou, sem ela, a do veículo do manifesto
    // daquele tipo de unidade (as NF-e importadas do ERP chegam sem placa).
    std::string Placa(TDataset& linhas);
    void DocumentosDoMunicipio(TinfMunDescargaCollectionItem& municipio, const std::string& codigo);
    // A cancelled box counts as an empty answer, so the filling goes on instead of stopping.
    QString Perguntar(const QString& titulo, const QString& pergunta) const {
        return C.Dialogos.PerguntarTexto(titulo, pergunta).value_or(QString());
    }

    const TContextoMDFe& C;
    TMDFe& M;
    TDataset& Tb;
    // O valor dos CT-e e das NF-e mapeados: a carga do manifesto é a deles.
    double FValorCTe = 0, FValorNFe = 0;
};

void TPreenchimento::Identificacao(const std::string& numero) {
    auto& ide = M.Ide;
    ide.cUF = C.Motor.Configuracoes().WebServices().UFCodigo();
    ide.tpAmb = C.Ajustes.Ambiente();
    // Any text other than this exact one means carrier. The choice also decides in Totais whether
    // the CT-e or the NF-e are counted.
    ide.tpEmit = Coluna(Tb, coluna::TipoEmissao) == "Transp. Carga Propria" ? TTpEmitenteMDFe::teTranspCargaPropria
                                                                            : TTpEmitenteMDFe::teTransportadora;
    ide.modelo = "58";
    ide.serie = 1;
    ide.nMDF = static_cast<int>(InteiroOu(QString::fromStdString(numero), 0));
    // Código numérico sorteado: fixo em 1, o número 1 não passaria (cMDF igual a nMDF) e
    // toda chave seria previsível.
    ide.cMDF = 0;
    // An unknown modal text keeps the document's default.
    SeHouver(ide.modal, Pelo(kModais, Coluna(Tb, coluna::Modal)));
    // A hora da UF do emitente, seja qual for o fuso da máquina.
    ide.dhEmi = ide.dhIniViagem = C.Motor.Agora();
    ide.tpEmis = TkmrTipoEmissao::teNormal;
    ide.procEmi = TkmrProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = "1.0";
    ide.UFIni = Coluna(Tb, coluna::UFIni);
    // With the box unticked the route is left out, even when the list has UFs. The order of the
    // list is kept, as it is the order of the journey.
    if (C.Percurso.Indicar)
        for (const QString& uf : C.Percurso.UFs) ide.infPercurso.New().UFPer = S(uf);
    ide.UFFim = Coluna(Tb, coluna::UFFim);
    auto& carrega = ide.infMunCarrega.New();
    carrega.cMunCarrega = static_cast<int>(Tb.FieldByName(coluna::CodMunCarreg).AsInteger());
    carrega.xMunCarrega = Coluna(Tb, coluna::MunCarreg);
}

void TPreenchimento::Seguros() {
    auto& seguros = C.DM.TabSeguro;
    // A closed dataset means no insurance block, not an error.
    if (!seguros.Active()) return;
    for (int i = 0; i < seguros.RecordCount(); ++i) {
        const auto campo = [&](const char* nome) { return seguros.CampoDaLinha(i, nome).AsString(); };
        auto& seg = M.seg.New();
        // Only the exact text "Emitente" names the issuer; anything else, empty included, becomes
        // the service taker.
        seg.respSeg = campo(coluna::RespSeguro) == "Emitente" ? TRspSegMDFe::rsEmitente : TRspSegMDFe::rsTomadorServico;
        seg.xSeg = campo(coluna::NomeSeguro);
        seg.nApol = campo(coluna::SegApolice);
        // Each insurance gets exactly one endorsement entry, even when the column is empty.
        seg.aver.New().nAver = campo(coluna::Aver);
        seg.CNPJ = LimparMascara(campo(coluna::SegCNPJ));
    }
}

void TPreenchimento::Emitente() {
    const TDadosEmitente d = C.Ajustes.Emitente();
    auto& e = M.emit;
    e.CNPJCPF = LimparMascara(d.CNPJ);
    e.IE = d.IE;
    e.xNome = d.RazaoSocial;
    e.xFant = d.Fantasia;
    auto& end = e.enderEmit;
    end.xLgr = d.Logradouro;
    end.nro = d.Numero;
    end.xCpl = d.Complemento;
    end.xBairro = d.Bairro;
    // Unlike the other city codes, this one is converted with no fallback value.
    end.cMun = static_cast<int>(InteiroOuErro(QString::fromStdString(d.CodigoCidade)));
    end.xMun = d.Cidade;
    // A malformed CEP throws here, before any XML is generated or written. The half-filled
    // document stays in the engine's list, which is why the caller has to empty it before another
    // attempt.
    end.CEP = CEP(d.CEP);
    end.UF = d.UF;
    end.fone = LimparMascara(d.Fone);
    // The address is the user of the e-mail account settings, not a field of the issuer.
    end.email = C.Ajustes.Email().Usuario;
}

void TPreenchimento::Rodoviario() {
    auto& rodo = M.rodo;
    // Written here for both layouts; under 3.00 it is copied into infANTT as well.
    rodo.RNTRC = Coluna(Tb, coluna::RNTRC);
    // No leiaute 3.00 RNTRC, CIOT, pagamentos e vale-pedágio ficam em infANTT.
    const bool leiaute300 = C.Motor.Configuracoes().Geral().VersaoDF == TVersaoMDFe::ve300;
    if (leiaute300)
        rodo.infANTT.RNTRC = rodo.RNTRC;
    else
        rodo.CIOT = Coluna(Tb, coluna::CIOT);
    PreencherGruposDoRodoviario(C.DM, M, leiaute300);
    auto& t = rodo.veicTracao;
    CamposDoVeiculo(Tb, "VeiculoTracao", t);
    // The wheel type comes from the editor's choice in the context, not from the manifest row.
    SeHouver(t.tpRod, Pelo(kRodados, S(C.TipoRodado)));
    SeHouver(t.tpCar, Pelo(kCarrocerias, Coluna(Tb, coluna::VeiculoTracaoTipoCarga)));
    auto& condutor = t.condutor.New();
    condutor.xNome = Coluna(Tb, coluna::CondutorNome);
    condutor.CPF = SemMascaraDe(Tb, coluna::CondutorCPF);

    // The plate decides whether there is a trailer: without it no trailer block is created, even
    // if its other columns are filled.
    if (!Coluna(Tb, coluna::VeiculoReboquePlaca).empty()) {
        auto& r = rodo.veicReboque.New();
        CamposDoVeiculo(Tb, "VeiculoReboque", r);
        // The new trailer falls back to tcNaoAplicavel, while the towing vehicle above keeps its
        // default body type.
        r.tpCar = Pelo(kCarrocerias, Coluna(Tb, coluna::VeiculoReboqueTipoCarga))
                      .value_or(TzrtTipoCarroceria::tcNaoAplicavel);
    }
}

// One body serves both kinds of document: the member pointer says which field takes the key, and
// the value column's name says which sum grows. The names are compared as text; whatever is not
// ValorCTE adds to the NF-e sum.
template <class Item>
void TPreenchimento::Documento(TDataset& linhas, Item& item, std::string Item::*chave, const char* colunaChave,
                               const char* colunaValor) {
    item.*chave = Coluna(linhas, colunaChave);
    (std::string_view(colunaValor) == coluna::ValorCTE ? FValorCTe : FValorNFe) +=
        linhas.FieldByName(colunaValor).AsFloat();
    // The column only decides whether to ask; the code itself comes from the answer. The box opens
    // once for each document with the column filled.
    if (!Coluna(linhas, coluna::ChSegCodBarras).empty())
        item.SegCodBarra = S(Perguntar("Código de barras", "Digite o segundo código de barras"));
    // The same seal goes to the transport unit and to the cargo unit inside it.
    const std::string lacre = Coluna(linhas, coluna::NumLacre);
    // Both units are created for every document, even when its columns are empty; only the
    // identifiers and the seal depend on having a value.
    auto& transp = item.infUnidTransp.New();
    transp.tpUnidTransp =
        Pelo(kUnidadesTransporte, Coluna(linhas, coluna::TipoUnTransporte)).value_or(TkmrUnidTransp::utOutros);
    if (const std::string placa = Placa(linhas); !placa.empty()) transp.idUnidTransp = placa;
    if (!lacre.empty()) transp.lacUnidTransp.New().nLacre = lacre;
    transp.qtdRat = 1.0;
    auto& carga = transp.infUnidCarga.New();
    SeHouver(carga.tpUnidCarga, Pelo(kUnidadesCarga, Coluna(linhas, coluna::TipoUnCarga)));
    if (const std::string id = Coluna(linhas, coluna::IdUnCarga); !id.empty()) carga.idUnidCarga = id;
    if (!lacre.empty()) carga.lacUnidCarga.New().nLacre = lacre;
    carga.qtdRat = 1.0;
}

// The document's own plate wins. Without it, only the two road types borrow a plate from the
// manifest row; for a type such as "Navio" the result is empty, and Documento then leaves the
// identifier out.
std::string TPreenchimento::Placa(TDataset& linhas) {
    if (std::string placa = SemMascaraDe(linhas, coluna::PlacaUnTransporte); !placa.empty()) return placa;
    const std::string tipo = Coluna(linhas, coluna::TipoUnTransporte);
    if (tipo == "Rodo. Reboque") return SemMascaraDe(Tb, coluna::VeiculoReboquePlaca);
    if (tipo == "Rodo. Tracao") return SemMascaraDe(Tb, coluna::VeiculoTracaoPlaca);
    return {};
}

// Os documentos do manifesto corrente num município, em conjuntos só deste mapeamento: as
// listas do editor continuam com todos os documentos. O ID e o código vão como valores.
void TPreenchimento::DocumentosDoMunicipio(TinfMunDescargaCollectionItem& municipio, const std::string& codigo) {
    // Opens a new dataset on the same connection and hands its ownership to the caller. The table
    // name is joined into the SQL, so it must stay one of the fixed names used below.
    const auto doMunicipio = [&](const char* tabela) {
        auto filhos =
            std::make_unique<TDataset>(C.DM.Conexao(), std::string("select * from ") + tabela +
                                                           " where idmdfe = :PAR1 and CodMunDescarga = :PAR2");
        filhos->SetParametro(1, QVariant(Tb.FieldByName(coluna::ID).AsInteger()));
        // An empty code goes as null, and in SQL an equality with null matches no row, so that
        // municipality gets no documents. A code that is not a number falls back to 0.
        filhos->SetParametro(2, codigo.empty() ? QVariant() : QVariant(InteiroOu(QString::fromStdString(codigo), 0)));
        filhos->Open();
        return filhos;
    };
    const auto ctes = doMunicipio("tabmdfecte");
    for (ctes->First(); !ctes->Eof(); ctes->Next())
        Documento(*ctes, municipio.infCTe.New(), &TinfCTeCollectionItem::chCTe, coluna::ChaveCTE, coluna::ValorCTE);
    const auto nfes = doMunicipio("tabmdfenfe");
    for (nfes->First(); !nfes->Eof(); nfes->Next())
        Documento(*nfes, municipio.infNFe.New(), &TinfNFeCollectionItem::chNFe, coluna::ChaveNFE, coluna::ValorNFE);
}

// Has two modes. With two or more unloading municipalities, each gets an item and its own
// documents by query; with none or one, a single item takes all the documents of the open editor
// lists.
void TPreenchimento::Documentos() {
    auto& municipios = C.DM.TabMunicDesc;
    auto& lista = M.infDoc.infMunDescarga;
    // A single row does not count as a list: its municipality is not read here, and the item below
    // takes it from the documents or from the manifest.
    if (municipios.Active() && municipios.RecordCount() >= 2) {
        for (int i = 0; i < municipios.RecordCount(); ++i) {
            auto& item = lista.New();
            const std::string codigo = municipios.CampoDaLinha(i, coluna::CodMunDescarga).AsString();
            item.cMunDescarga = static_cast<int>(InteiroOu(QString::fromStdString(codigo), 0));
            item.xMunDescarga = municipios.CampoDaLinha(i, coluna::MunDescarga).AsString();
            DocumentosDoMunicipio(item, codigo);
        }
        return;
    }
    // Um item só: cada CT-e põe nele o seu município; cada NF-e, o do manifesto. Vale o último.
    auto& item = lista.New();
    // The order matters for the municipality, since the last document wins. CT-e for cities 10 and
    // 20 leave 20; one NF-e after them puts the manifest's city in its place.
    for (auto* filhos : {&C.DM.TbMDFECTE, &C.DM.TbMDFENFE}) {
        if (!filhos->Active()) continue;
        const bool cte = filhos == &C.DM.TbMDFECTE;
        // Walks the editor's own datasets, so their current row moves and ends past the last one.
        for (filhos->First(); !filhos->IsEmpty() && !filhos->Eof(); filhos->Next()) {
            TDataset& origem = cte ? *filhos : Tb;
            item.cMunDescarga = static_cast<int>(origem.FieldByName(coluna::CodMunDescarga).AsInteger());
            item.xMunDescarga = Coluna(origem, coluna::MunDescarga);
            if (cte)
                Documento(*filhos, item.infCTe.New(), &TinfCTeCollectionItem::chCTe, coluna::ChaveCTE,
                          coluna::ValorCTE);
            else
                Documento(*filhos, item.infNFe.New(), &TinfNFeCollectionItem::chNFe, coluna::ChaveNFE,
                          coluna::ValorNFE);
        }
    }
}

// As quantidades e o valor dos documentos que o manifesto lista de fato: os de um município
// fora da lista de descargas não vão, e o transportador lista só os CT-e, os demais só as
// NF-e (a outra lista o escritor deixa de fora, com um alerta).
void TPreenchimento::Totais() {
    // Counted from the document itself, not from the tables, so the totals match what was mapped.
    int ctes = 0, nfes = 0;
    for (const auto& municipio : M.infDoc.infMunDescarga) {
        ctes += municipio.infCTe.Count();
        nfes += municipio.infNFe.Count();
    }
    const bool transportadora = M.Ide.tpEmit == TTpEmitenteMDFe::teTransportadora;
    // With 3 CT-e and 2 NF-e mapped, a carrier reports 3 and 0, any other issuer 0 and 2.
    M.tot.qCTe = transportadora ? ctes : 0;
    M.tot.qNFe = transportadora ? 0 : nfes;
    // Rounds to cents, since sums of doubles drift: 0.1 + 0.2 gives 0.30000000000000004 and comes
    // out as 0.3.
    M.tot.vCarga = std::round((transportadora ? FValorCTe : FValorNFe) * 100) / 100;
    SeHouver(M.tot.cUnid, Pelo(kUnidadesMedida, Coluna(Tb, coluna::UnidadeMedidaCarga)));
    // The weight is the one typed in the manifest, not a sum over the documents.
    M.tot.qCarga = Tb.FieldByName(coluna::PesoTotalCarga).AsFloat();
    M.infAdic.infCpl = Coluna(Tb, coluna::Observacoes);
    M.infAdic.infAdFisco = Coluna(Tb, coluna::InformacoesFisco);
}

}  // namespace

std::string PreencherMDFe(const std::string& numero, const TContextoMDFe& contexto) {
    auto& manifestos = contexto.Motor.Manifestos();
    // The object keeps a reference to the document just added, so the list must not be cleared
    // before the last step.
    TPreenchimento p(contexto, manifestos.Add().MDFe());
    p.Identificacao(numero);
    p.Seguros();
    p.Emitente();
    p.Rodoviario();
    p.Documentos();
    p.Totais();
    // The XML is generated from the finished fields; a field set after this would miss the file.
    manifestos.GerarMDFe();
    const fs::path pasta = fs::path(contexto.PastaXML) / "XML";
    // Creates only the last level, and an existing "XML" folder is fine. PastaXML itself must
    // already exist, or this throws.
    fs::create_directory(pasta);
    // Number "12" gives "12-mdfe.xml", so the same number always leads to the same path.
    const std::string arquivo = (pasta / (numero + "-mdfe.xml")).string();
    manifestos.GravarXML(arquivo);
    return arquivo;
}

}  // namespace lumo::app
