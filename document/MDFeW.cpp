/*
 * Turns the manifest in the model into XML text. GerarXml first settles the version, the access
 * key and the fields that depend on it, writing them back to the model, and then appends the
 * groups in call order to the buffer of Gerador. Invalid content raises an alert there and writing
 * goes on, so the result says whether any alert was left. V3() decides which groups, fields and
 * date format the layout gets. What follows the infMDFe group is the tail: GerarCauda writes it
 * and FCauda remembers it, so that RefazerCauda can later swap that part alone.
 */
#include "document/MDFeW.h"

#include "core/Hash.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Fuso.h"
#include "document/UF.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;

constexpr int kCodigoBrasil = 1058;
// MunicipioDoEmitente does not look this code up in the table: an address that carries it keeps
// its name and UF as given, even when the name is empty.
constexpr int kMunicipioExterior = 9999999;

// Drops everything but digits, signs included, so "-5" gives 5. The cut at 18 digits keeps
// std::stoll in range, since a long long holds any 18-digit number but not any 19-digit one, and
// the test for empty avoids the exception stoll throws without digits.
long long Inteiro(std::string_view texto) {
    const std::string digitos = SomenteNumeros(texto);
    return digitos.empty() ? 0 : std::stoll(digitos.substr(0, 18));
}

}  // namespace

TMDFeW::TMDFeW(TMDFe& mdfe) : MDFe(mdfe) {
    Gerador.IgnorarTagNivel = "|?xml version|MDFe xmlns|infMDFe versao|";
    Gerador.Opcoes.QuebraLinha = ";";
}

// The limit itself is accepted: with a maximum of 50, the 50th item passes and 51 raise one alert.
// Callers run this after their loop, so the excess items are already in the XML.
void TMDFeW::AlertarMaximo(int quantidade, int maximo, std::string_view id, std::string_view tag,
                           std::string_view descricao) {
    if (quantidade > maximo) Gerador.wAlerta(id, tag, descricao, kMsgMaximoOcorrencias + std::to_string(maximo));
}

// Layout 3.00 carries the offset from UTC and 1.00 does not, hence the two sizes:
// 2024-05-10T08:30:00 has 19 characters and the suffix -03:00 brings it to 25. The offset comes
// from the state in Ide.cUF, the date itself and FusoHorario, so cUF must be filled before any
// date is written.
void TMDFeW::CampoDataHora(std::string_view id, std::string_view tag, const TDataHora& valor, int ocorrencias,
                           std::string_view descricao) {
    if (V3())
        Gerador.wCampo(tcStr, id, tag, 25, 25, ocorrencias, DataHoraComFuso(MDFe.Ide.cUF, valor, FusoHorario),
                       descricao);
    else
        Gerador.wCampo(tcDatHor, id, tag, 19, 19, ocorrencias, valor, descricao);
}

// The size limits given to wCampo accept any two letters; this also checks that they name a state.
void TMDFeW::AlertarUF(std::string_view id, std::string_view tag, std::string_view UF) {
    if (!UFValida(UF)) Gerador.wAlerta(id, tag, "Sigla da UF", kMsgConteudoInvalido);
}

// Cleans the key once and uses that same value for the tag and for the check, so what is validated
// is what was written. An empty key skips the check here, which leaves it to the required-field
// handling of wCampo instead of a second alert.
void TMDFeW::CampoChave(std::string_view id, std::string_view tag, std::string_view chave, std::string_view descricao) {
    const TValorCampo valor(LimparChave(chave));
    Gerador.wCampo(tcStr, id, tag, 44, 44, 1, valor, descricao);
    const auto& digitos = std::get<std::string>(valor);
    if (!digitos.empty() && !ChaveAcessoValida(digitos)) Gerador.wAlerta(id, tag, descricao, kMsgConteudoInvalido);
}

// Tamanho aproximado do texto, para reservar a saída de uma vez: realocar um
// manifesto de milhares de documentos custa mais que escrevê-lo.
std::size_t TMDFeW::TamanhoEstimado() const {
    // All five lists count, even those GerarInfDoc will skip for this tpEmit: guessing high costs
    // some memory, and guessing low just lets the string grow. For 10 municipalities and 1000
    // documents it gives 8192 + 2560 + 96000 = 106752 bytes.
    std::size_t documentos = 0;
    for (const auto& mun : MDFe.infDoc.infMunDescarga)
        documentos += static_cast<std::size_t>(mun.infCTe.Count() + mun.infCT.Count() + mun.infNFe.Count() +
                                               mun.infNF.Count() + mun.infMDFeTransp.Count());
    return 8192 + 256 * static_cast<std::size_t>(MDFe.infDoc.infMunDescarga.Count()) + 96 * documentos;
}

// Returns true when no alert was raised; on false the complete text is still in
// Gerador.ArquivoFormatoXML. The model does not come out untouched: versao, modelo, tpAmb, tpEmis,
// Id, cDV and cMDF are overwritten.
bool TMDFeW::GerarXml() {
    Gerador.Limpar();
    // Forgets the earlier tail before anything can fail. If an exception cuts this run short,
    // RefazerCauda finds no tail and generates the whole document again.
    FCauda.reset();
    Gerador.ArquivoFormatoXML.reserve(TamanhoEstimado());
    MDFe.infMDFe.versao = VersaoMDFeParaNumero(VersaoDF);
    const std::string atributoVersao = "versao=\"" + VersaoMDFeParaTexto(VersaoDF) + "\"";

    auto& ide = MDFe.Ide;
    // The settings of the writer win over what the model held. They must be in place before
    // MontarChaveAcesso, because the model code and the emission type are part of the key.
    ide.modelo = ModeloDF;
    ide.tpAmb = tpAmb;
    ide.tpEmis = tpEmis;
    // Kept in a member because GerarInfRespTec needs the same key for its hash. With cMDF = 0 the
    // numeric code is drawn, so two calls with equal data may give different keys.
    FChave = MontarChaveAcesso(ide.cUF, ide.dhEmi, MDFe.emit.CNPJCPF, static_cast<int>(Inteiro(ide.modelo)), ide.serie,
                               ide.nMDF, static_cast<int>(Inteiro(ParaCodigo(ide.tpEmis))), ide.cMDF);
    // Gerado de novo, um documento lido mantém a chave que já tinha: o código numérico dela
    // vale mesmo quando é 00000000, que cMDF = 0 ("sortear") não distingue.
    if (const std::string anterior = LimparChave(MDFe.infMDFe.Id); ide.cMDF == 0 && anterior.size() == 44 &&
                                                                   anterior.compare(0, 35, FChave, 0, 35) == 0 &&
                                                                   ChaveAcessoValida(anterior))
        FChave = anterior;
    // FChave is final from here on. The earlier key was taken back only if its first 35 characters
    // matched, which is everything before the numeric code and the check digit: 35 + 8 + 1 = 44. A
    // change of series, number or issuer therefore yields a new key. Id, cDV and cMDF are all
    // taken from it so that the three cannot disagree.
    MDFe.infMDFe.Id = "MDFe" + FChave;
    ide.cDV = ExtrairDigitoChaveAcesso(FChave);
    ide.cMDF = ExtrairCodigoChaveAcesso(FChave);

    const std::string ns = std::string("xmlns=\"") + kNameSpaceMDFe + "\"";
    // A protocol number is what makes the document a processed one, wrapped in mdfeProc. The
    // decision is stored in FCauda, since the closing tag must match the opening already written.
    const bool autorizado = !MDFe.procMDFe.nProt.empty();
    if (autorizado) Gerador.wGrupo("mdfeProc " + atributoVersao + " " + ns);
    Gerador.wGrupo("MDFe " + ns);
    Gerador.wGrupo("infMDFe " + atributoVersao + " Id=\"" + MDFe.infMDFe.Id + "\"");
    GerarIde();
    GerarEmit();
    GerarInfModal();
    GerarInfDoc();
    // These two groups exist just in layout 3.00, and their place between infDoc and tot matters
    // because the schema fixes the order of the elements.
    if (V3()) GerarSeg();
    if (V3()) GerarProdPred();
    GerarTot();
    GerarLacres();
    GerarAutXML();
    GerarInfAdic();
    if (V3()) {
        GerarInfRespTec();
        GerarInfSolicNFF(Gerador, MDFe.infSolicNFF);
        GerarInfPAA(Gerador, MDFe.infPAA);
    }
    Gerador.wGrupo("/infMDFe");
    // Photographs the generator at the border between body and tail: alert count, tag level and
    // indentation. It has to come before GerarCauda, which reads autorizado and atributoVersao
    // from it, and after /infMDFe, so that the level is the one the tail starts from.
    FCauda = TPontoDaCauda{
        {}, Gerador.ListaDeAlertas.size(), Gerador.TagNivel, Gerador.Opcoes.NivelIdentacao, atributoVersao, autorizado};
    // The tail is whatever GerarCauda appends after this position. A copy is kept because
    // RefazerCauda recognises the text by this exact ending.
    const std::size_t inicioDaCauda = Gerador.ArquivoFormatoXML.size();
    GerarCauda();
    FCauda->texto = Gerador.ArquivoFormatoXML.substr(inicioDaCauda);
    return Gerador.ListaDeAlertas.empty();
}

// Updates in texto what comes after infMDFe, such as the QR code, the signature or the protocol
// data, without writing the documents again. It does not look at changes to the body or to the
// version; those need GerarXml. The result covers the alerts of body and tail together.
bool TMDFeW::RefazerCauda(std::string& texto) {
    // The shortcut is valid just for a text that still ends with the tail last written. Without
    // one, or if the ending differs by a single character, the whole document is generated and
    // texto is replaced.
    if (!FCauda || !texto.ends_with(FCauda->texto)) {
        const bool semAlertas = GerarXml();
        texto = std::move(Gerador.ArquivoFormatoXML);
        return semAlertas;
    }
    // A cauda nova se gera à parte e só então entra no texto: uma falha não o deixa cortado.
    Gerador.ArquivoFormatoXML.clear();
    // Cuts the list back to the alerts of the body. If the body gave 2 and the old tail 1, the
    // list returns to 2 before the new tail adds its own; otherwise alerts already solved would
    // remain and repeat at each call.
    Gerador.ListaDeAlertas.resize(FCauda->alertas);
    // The tail closes groups opened in the body, so the generator must resume at the depth it had
    // there; starting from another level would shift the indentation.
    Gerador.TagNivel = FCauda->tagNivel;
    Gerador.Opcoes.NivelIdentacao = FCauda->nivelIdentacao;
    GerarCauda();
    // The old tail gives the cut position, so FCauda->texto may be replaced only after this line.
    // In a text of 10000 bytes with a tail of 800, everything from byte 9200 on is exchanged.
    texto.replace(texto.size() - FCauda->texto.size(), std::string::npos, Gerador.ArquivoFormatoXML);
    FCauda->texto = std::move(Gerador.ArquivoFormatoXML);
    return Gerador.ListaDeAlertas.empty();
}

// Requires FCauda to be filled. The order is that of the document: supplement and signature are
// siblings of infMDFe inside MDFe, while the protocol comes after /MDFe, inside mdfeProc.
void TMDFeW::GerarCauda() {
    GerarInfMDFeSupl();
    if (DeveGerarAssinatura()) {
        // The signature refers to the signed element by its Id attribute, so the URI is # followed
        // by the value written in infMDFe. Any other text would leave the reference pointing at
        // nothing.
        MDFe.signature.URI = "#MDFe" + LimparChave(MDFe.infMDFe.Id);
        // The signature writes to a generator of its own, which does not share the options of this
        // one; the indentation choice is copied and the finished text appended.
        MDFe.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        MDFe.signature.GerarXML();
        Gerador.wTexto(MDFe.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo("/MDFe");
    // Uses the flag saved by GerarXml, not the current nProt: the mdfeProc opening is already in
    // the text or absent from it, and a redone tail cannot change that.
    if (FCauda->autorizado) {
        Gerador.wTexto(TextoProtocolo(FCauda->atributoVersao));
        Gerador.wGrupo("/mdfeProc");
    }
}

// Runs after GerarXml has set the key, because cMDF and cDV are taken from it.
void TMDFeW::GerarIde() {
    const auto& ide = MDFe.Ide;
    Gerador.wGrupo("ide", "#004");
    Gerador.wCampo(tcInt, "#005", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF");
    if (!CUFValido(ide.cUF)) Gerador.wAlerta("#005", "cUF", "Código IBGE da UF", kMsgConteudoInvalido);
    Gerador.wCampo(tcStr, "#006", "tpAmb", 1, 1, 1, ParaCodigo(ide.tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcStr, "#007", "tpEmit", 1, 1, 1, ParaCodigo(ide.tpEmit), "Tipo do Emitente");
    // ttNenhum means not informed, and the tag is then left out instead of carrying an empty code.
    if (V3() && ide.tpTransp != TTransportadorMDFe::ttNenhum)
        Gerador.wCampo(tcStr, "#007", "tpTransp", 1, 1, 0, ParaCodigo(ide.tpTransp), "Tipo de Transportador");
    Gerador.wCampo(tcInt, "#008", "mod", 2, 2, 1, Inteiro(ide.modelo), "Modelo do Documento Fiscal");
    Gerador.wCampo(tcInt, "#009", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal");
    Gerador.wCampo(tcInt, "#010", "nMDF", 1, 9, 1, ide.nMDF, "Número do Manifesto");
    // Read back from the key in Id, so tag and key cannot differ. It goes as text padded to 8
    // positions because a number would lose the zeros on the left: 1234 must appear as 00001234.
    Gerador.wCampo(tcStr, "#011", "cMDF", 8, 8, 1,
                   PreencherEsquerda(std::to_string(ExtrairCodigoChaveAcesso(MDFe.infMDFe.Id)), 8),
                   "Código numérico que compõe a Chave de Acesso");
    Gerador.wCampo(tcInt, "#012", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
    Gerador.wCampo(tcStr, "#013", "modal", 1, 1, 1, ParaCodigo(ide.modal), "Tipo de Modal");
    CampoDataHora("#014", "dhEmi", ide.dhEmi, 1, "Data de emissão");
    Gerador.wCampo(tcStr, "#015", "tpEmis", 1, 1, 1, ParaCodigo(ide.tpEmis), "Tipo de Emissão");
    Gerador.wCampo(tcStr, "#016", "procEmi", 1, 1, 1, ParaCodigo(ide.procEmi), "Processo de emissão do DF-e");
    Gerador.wCampo(tcStr, "#017", "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão");
    Gerador.wCampo(tcStr, "#018", "UFIni", 2, 2, 1, ide.UFIni, "Sigla da UF");
    AlertarUF("#018", "UFIni", ide.UFIni);
    Gerador.wCampo(tcStr, "#019", "UFFim", 2, 2, 1, ide.UFFim, "Sigla da UF");
    AlertarUF("#019", "UFFim", ide.UFFim);
    for (const auto& mun : ide.infMunCarrega) {
        Gerador.wGrupo("infMunCarrega", "#020");
        Gerador.wCampo(tcInt, "#021", "cMunCarrega", 7, 7, 1, mun.cMunCarrega, "Código do Município de Carregamento");
        Gerador.wCampo(tcStr, "#022", "xMunCarrega", 2, 60, 1, mun.xMunCarrega, "Nome do Município de Carregamento");
        Gerador.wGrupo("/infMunCarrega");
    }
    AlertarMaximo(ide.infMunCarrega.Count(), 50, "#020", "infMunCarrega");
    for (const auto& per : ide.infPercurso) {
        Gerador.wGrupo("infPercurso", "#023");
        Gerador.wCampo(tcStr, "#024", "UFPer", 2, 2, 1, per.UFPer, "Sigla da UF do percurso do veículo");
        Gerador.wGrupo("/infPercurso");
    }
    AlertarMaximo(ide.infPercurso.Count(), 25, "#023", "infPercurso");
    // Zero milliseconds stands for a date that was never filled. Unlike the fields below, this one
    // does not depend on the layout; CampoDataHora merely picks the format.
    if (ide.dhIniViagem.Milissegundos() > 0)
        CampoDataHora("#024a", "dhIniViagem", ide.dhIniViagem, 0, "Data e Hora previstas de Inicio da Viagem");
    // The indicator is either present with 1 or absent: a "no" is expressed by omitting the tag,
    // never by writing 0.
    if (V3() && ide.indCanalVerde == TIndicador::tiSim)
        Gerador.wCampo(tcStr, "#027", "indCanalVerde", 1, 1, 0, "1", "Indicador de Canal Verde");
    if (V3() && ide.indCarregaPosterior == TIndicador::tiSim)
        Gerador.wCampo(tcStr, "#028", "indCarregaPosterior", 1, 1, 0, "1", "Indicador de Carregamento Posterior");
    Gerador.wGrupo("/ide");
}

// Completes the issuer's municipality on a copy, so the address in the model stays as the user
// filled it. It acts only with NormatizarMunicipios on, and fills just one missing side: the code
// from name and UF, or name and UF from the code. With both present the data pass as they are.
TMunicipio TMDFeW::MunicipioDoEmitente() {
    const auto& ender = MDFe.emit.enderEmit;
    TMunicipio m{ender.cMun, ender.xMun, ender.UF};
    if (!Opcoes.NormatizarMunicipios) return m;
    // The table is read at the first lookup that needs it and reused while the path stays the
    // same. The path is recorded after loading, so a load that throws is tried again next time.
    const auto tabela = [&]() -> const TTabelaMunicipios& {
        if (!FMunicipios || FPastaMunicipios != Opcoes.PathArquivoMunicipios) {
            FMunicipios = TTabelaMunicipios::Carregar(Opcoes.PathArquivoMunicipios);
            FPastaMunicipios = Opcoes.PathArquivoMunicipios;
        }
        return *FMunicipios;
    };
    // A foreign address also has code 0, but its name EXTERIOR has no entry worth searching for,
    // so it is left alone.
    if (m.codigo == 0 && m.nome != "EXTERIOR") {
        m.codigo = tabela().CodigoPorNome(m.nome, m.UF);
    } else if (m.nome.empty() && m.codigo != kMunicipioExterior) {
        // The first two of the seven digits are the state: 3550308 / 100000 = 35. The table is
        // consulted only if that prefix is a real state; otherwise the UF is emptied too, so that
        // the given one does not accompany a code belonging to no state.
        if (CUFValido(m.codigo / 100000)) {
            const TMunicipio daTabela = tabela().PorCodigo(m.codigo);
            m.nome = daTabela.nome;
            m.UF = daTabela.UF;
        } else {
            m.nome.clear();
            m.UF.clear();
        }
    }
    return m;
}

void TMDFeW::GerarEmit() {
    const auto& emit = MDFe.emit;
    const auto& ender = emit.enderEmit;
    Gerador.wGrupo("emit", "#025");
    Gerador.wCampoCNPJCPF("#026", "026a", emit.CNPJCPF);
    Gerador.wCampo(tcStr, "#027", "IE", 2, 14, 1, SomenteNumeros(emit.IE), "Inscrição Estadual");
    Gerador.wCampo(tcStr, "#028", "xNome", 2, 60, 1, emit.xNome, "Razão social ou Nome");
    Gerador.wCampo(tcStr, "#029", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia");
    // cMun, xMun and UF below come from this completed copy, while the other address fields come
    // straight from the model.
    const TMunicipio municipio = MunicipioDoEmitente();
    Gerador.wGrupo("enderEmit", "#030");
    Gerador.wCampo(tcStr, "#031", "xLgr", 2, 60, 1, ender.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "#032", "nro", 1, 60, 1, ender.nro, "Número do Logradouro");
    Gerador.wCampo(tcStr, "#033", "xCpl", 1, 60, 0, ender.xCpl, "Complemento");
    Gerador.wCampo(tcStr, "#034", "xBairro", 2, 60, 1, ender.xBairro, "Bairro");
    Gerador.wCampo(tcInt, "#035", "cMun", 7, 7, 1, municipio.codigo, "Código IBGE do município");
    if (!CodigoMunicipioValido(ender.cMun))
        Gerador.wAlerta("#035", "cMun", "Código IBGE do município", kMsgConteudoInvalido);
    Gerador.wCampo(tcStr, "#036", "xMun", 1, 60, 1, municipio.nome, "Nome do município");
    Gerador.wCampo(tcInt, "#037", "CEP", 8, 8, 0, ender.CEP, "CEP");
    Gerador.wCampo(tcStr, "#038", "UF", 2, 2, 1, municipio.UF, "Sigla da UF");
    AlertarUF("#038", "UF", municipio.UF);
    Gerador.wCampo(tcStr, "#039", "fone", 7, 12, 0, SomenteNumeros(ender.fone), "Telefone");
    Gerador.wCampo(tcStr, "#040", "email", 1, 60, 0, ender.email, "Endereço de E-mail");
    Gerador.wGrupo("/enderEmit");
    Gerador.wGrupo("/emit");
}

// Holds a single child group, the one for the transport mode. The version attribute depends on
// both layout and mode, so it is resolved from the two together.
void TMDFeW::GerarInfModal() {
    Gerador.wGrupo("infModal versaoModal=\"" + VersaoModalMDFe(VersaoDF, MDFe.Ide.modal) + "\"", "#041");
    switch (MDFe.Ide.modal) {
        case TModalMDFe::moRodoviario:
            GerarRodo();
            break;
        case TModalMDFe::moAereo:
            GerarAereo();
            break;
        case TModalMDFe::moAquaviario:
            GerarAquav();
            break;
        case TModalMDFe::moFerroviario:
            GerarFerrov();
            break;
    }
    Gerador.wGrupo("/infModal");
}

// Within a municipality, tpEmit chooses between two exclusive pairs of lists: CT-e and CT for the
// carrier, NF-e and NF for the others. Filling both pairs does not write both;
// AlertarDocumentosDeFora reports the one left behind.
void TMDFeW::GerarInfDoc() {
    const bool transportadora = MDFe.Ide.tpEmit == TTpEmitenteMDFe::teTransportadora;
    Gerador.wGrupo("infDoc", "#040");
    for (const auto& mun : MDFe.infDoc.infMunDescarga) {
        Gerador.wGrupo("infMunDescarga", "#045");
        Gerador.wCampo(tcInt, "#046", "cMunDescarga", 7, 7, 1, mun.cMunDescarga, "Código IBGE do município");
        if (!CodigoMunicipioValido(mun.cMunDescarga))
            Gerador.wAlerta("#045", "cMunDescarga", "Código IBGE do município", kMsgConteudoInvalido);
        Gerador.wCampo(tcStr, "#046", "xMunDescarga", 2, 60, 1, mun.xMunDescarga, "Nome do município");
        AlertarDocumentosDeFora(mun, transportadora);
        if (transportadora) {
            for (const auto& cte : mun.infCTe) {
                Gerador.wGrupo("infCTe", "#048");
                CampoChave("#049", "chCTe", cte.chCTe, "Chave de acesso do CT-e referenciado");
                Gerador.wCampo(tcStr, "#050", "SegCodBarra", 36, 36, 0, cte.SegCodBarra, "Segundo código de barras");
                if (V3())
                    Gerador.wCampo(tcStr, "#050", "indReentrega", 1, 1, 0, cte.indReentrega, "Indicador de reentrega");
                GerarInfUnidTransp(cte.infUnidTransp);
                if (V3()) {
                    GerarPeri(cte.peri, "#89");
                    const auto& parcial = cte.infEntregaParcial;
                    // Partial delivery belongs to air transport alone. One quantity other than
                    // zero is enough to open the group, and then both are written, since each is
                    // required inside it.
                    if (MDFe.Ide.modal == TModalMDFe::moAereo && (parcial.qtdTotal != 0 || parcial.qtdParcial != 0)) {
                        Gerador.wGrupo("infEntregaParcial", "#96");
                        Gerador.wCampo(tcDe4, "#97", "qtdTotal", 1, 15, 1, parcial.qtdTotal, "Quantidade Total");
                        Gerador.wCampo(tcDe4, "#98", "qtdParcial", 1, 15, 1, parcial.qtdParcial, "Quantidade Parcial");
                        Gerador.wGrupo("/infEntregaParcial");
                    }
                    // Any value other than 1, empty included, leaves out the indicator and also
                    // the NF-e list, even if the list has items.
                    if (cte.indPrestacaoParcial == "1") {
                        Gerador.wCampo(tcStr, "#96", "indPrestacaoParcial", 1, 1, 1, cte.indPrestacaoParcial,
                                       "Indicador de Prestação parcial");
                        for (const auto& nfe : cte.infNFePrestParcial) {
                            Gerador.wGrupo("infNFePrestParcial");
                            CampoChave("#97", "chNFe", nfe.chNFe, "NF-e entregue do CT-e");
                            Gerador.wGrupo("/infNFePrestParcial");
                        }
                        // A partial service has to say which NF-e it delivers, so the indicator
                        // without a single item raises an alert.
                        if (cte.infNFePrestParcial.Count() == 0)
                            Gerador.wAlerta("#96", "infNFePrestParcial", "NF-e da prestação parcial", kMsgNenhumValor);
                    }
                }
                Gerador.wGrupo("/infCTe");
            }
            AlertarMaximo(mun.infCTe.Count(), 20000, "#048", "infCTe");
            for (const auto& ct : mun.infCT) {
                Gerador.wGrupo("infCT", "#051");
                Gerador.wCampo(tcStr, "#052", "nCT", 1, 20, 1, ct.nCT, "Número do CT");
                Gerador.wCampo(tcInt, "#053", "serie", 1, 3, 1, ct.serie, "Série do Documento Fiscal");
                Gerador.wCampo(tcInt, "#054", "subser", 1, 2, 1, ct.subser, "Subsérie do CT");
                Gerador.wCampo(tcDat, "#055", "dEmi", 10, 10, 1, ct.dEmi, "Data de emissão");
                Gerador.wCampo(tcDe2, "#056", "vCarga", 1, 15, 1, ct.vCarga, "Valor do documento");
                GerarInfUnidTransp(ct.infUnidTransp);
                Gerador.wGrupo("/infCT");
            }
            AlertarMaximo(mun.infCT.Count(), 10000, "#051", "infCT");
        } else {
            for (const auto& nfe : mun.infNFe) {
                Gerador.wGrupo("infNFe", "#057");
                CampoChave("#058", "chNFe", nfe.chNFe, "Chave de acesso das NF-e referenciadas");
                Gerador.wCampo(tcStr, "#059", "SegCodBarra", 36, 36, 0, nfe.SegCodBarra, "Segundo código de barras");
                if (V3())
                    Gerador.wCampo(tcStr, "#050", "indReentrega", 1, 1, 0, nfe.indReentrega, "Indicador de reentrega");
                GerarInfUnidTransp(nfe.infUnidTransp);
                if (V3()) GerarPeri(nfe.peri, "#369");
                Gerador.wGrupo("/infNFe");
            }
            AlertarMaximo(mun.infNFe.Count(), 20000, "#057", "infNFe");
            for (const auto& nf : mun.infNF) {
                Gerador.wGrupo("infNF", "#060");
                Gerador.wCampoCNPJ("#061", nf.CNPJ, kCodigoBrasil, true);
                Gerador.wCampo(tcStr, "#062", "UF", 2, 2, 1, nf.UF, "Inscrição Estadual");
                // The model keeps a number, but the tag is text of 1 to 20 characters, hence the
                // conversion.
                Gerador.wCampo(tcStr, "#063", "nNF", 1, 20, 1, std::to_string(nf.nNF), "Numero do Documento Fiscal");
                Gerador.wCampo(tcInt, "#064", "serie", 1, 3, 1, nf.serie, "Série do Documento Fiscal");
                Gerador.wCampo(tcDat, "#065", "dEmi", 10, 10, 1, nf.dEmi, "Data de emissão");
                Gerador.wCampo(tcDe2, "#066", "vNF", 1, 15, 1, nf.vNF, "Valor do documento");
                Gerador.wCampo(tcInt, "#067", "PIN", 2, 9, 0, nf.PIN, "PIN SUFRAMA");
                GerarInfUnidTransp(nf.infUnidTransp);
                Gerador.wGrupo("/infNF");
            }
            AlertarMaximo(mun.infNF.Count(), 10000, "#060", "infNF");
        }
        // Independent of the tpEmit choice above: a waterway manifest can list other manifests
        // next to its CT-e or NF-e. In other modes the list is ignored.
        if (MDFe.Ide.modal == TModalMDFe::moAquaviario) {
            for (const auto& transp : mun.infMDFeTransp) {
                Gerador.wGrupo("infMDFeTransp", "#057");
                CampoChave("#058", "chMDFe", transp.chMDFe, "Chave de acesso das NF-e referenciadas");
                if (V3())
                    Gerador.wCampo(tcStr, "#050", "indReentrega", 1, 1, 0, transp.indReentrega,
                                   "Indicador de reentrega");
                GerarInfUnidTransp(transp.infUnidTransp);
                if (V3()) GerarPeri(transp.peri, "#369");
                Gerador.wGrupo("/infMDFeTransp");
            }
            AlertarMaximo(mun.infMDFeTransp.Count(), 20000, "#057", "infMDFeTransp");
        }
        Gerador.wGrupo("/infMunDescarga");
    }
    AlertarMaximo(MDFe.infDoc.infMunDescarga.Count(), 1000, "#045", "infMunDescarga");
    Gerador.wGrupo("/infDoc");
}

// O transportador (tpEmit 1) lista CT-e; os demais, NF-e: a outra lista não vai para o XML,
// mas o total a contaria, e ninguém saberia por quê.
void TMDFeW::AlertarDocumentosDeFora(const TinfMunDescargaCollectionItem& mun, bool transportadora) {
    // Adds up both lists that will not be written. A carrier's municipality with 3 NF-e and 2 NF
    // gives 5 and a single alert, under the tag infNFe; for other issuers the tag is infCTe.
    const int deFora = transportadora ? mun.infNFe.Count() + mun.infNF.Count() : mun.infCTe.Count() + mun.infCT.Count();
    if (deFora == 0) return;
    // The alert does not interrupt the XML, but it makes GerarXml return false, so the omission
    // reaches the caller.
    Gerador.wAlerta(
        "#045", transportadora ? "infNFe" : "infCTe", "Documentos do município " + mun.xMunDescarga,
        std::to_string(deFora) + (transportadora ? " NF-e/NF não escrita(s): com tpEmit 1 (transportador) o "
                                                   "manifesto lista só CT-e"
                                                 : " CT-e/CT não escrito(s): só o transportador (tpEmit 1) "
                                                   "lista CT-e; os demais listam NF-e"));
}

// Shared by every kind of document in GerarInfDoc, in both layouts. The nesting is transport unit,
// its seals, its cargo units with their own seals, and last the apportioned quantity, which comes
// after the children at both levels. An empty collection writes nothing.
void TMDFeW::GerarInfUnidTransp(const TinfUnidTranspCTeCollection& unidades) {
    for (const auto& unid : unidades) {
        Gerador.wGrupo("infUnidTransp", "#051");
        Gerador.wCampo(tcStr, "#052", "tpUnidTransp", 1, 1, 1, ParaCodigo(unid.tpUnidTransp),
                       "Tipo de Unidade de Transporte");
        Gerador.wCampo(tcStr, "#053", "idUnidTransp", 1, 20, 1, unid.idUnidTransp,
                       "Identificação da Unidade de Transporte");
        for (const auto& lacre : unid.lacUnidTransp) {
            Gerador.wGrupo("lacUnidTransp", "#054");
            Gerador.wCampo(tcStr, "#055", "nLacre", 1, 20, 1, lacre.nLacre, "Número dos Lacres");
            Gerador.wGrupo("/lacUnidTransp");
        }
        for (const auto& carga : unid.infUnidCarga) {
            Gerador.wGrupo("infUnidCarga", "#056");
            Gerador.wCampo(tcStr, "#057", "tpUnidCarga", 1, 1, 1, ParaCodigo(carga.tpUnidCarga),
                           "Tipo de Unidade de Carga");
            Gerador.wCampo(tcStr, "#058", "idUnidCarga", 1, 20, 1, carga.idUnidCarga,
                           "Identificação da Unidade de Carga");
            for (const auto& lacre : carga.lacUnidCarga) {
                Gerador.wGrupo("lacUnidCarga", "#059");
                Gerador.wCampo(tcStr, "#060", "nLacre", 1, 20, 1, lacre.nLacre, "Número dos Lacres");
                Gerador.wGrupo("/lacUnidCarga");
            }
            Gerador.wCampo(tcDe2, "#061", "qtdRat", 1, 5, 0, carga.qtdRat, "Quantidade Rateada");
            Gerador.wGrupo("/infUnidCarga");
        }
        Gerador.wCampo(tcDe2, "#062", "qtdRat", 1, 5, 0, unid.qtdRat, "Quantidade Rateada");
        Gerador.wGrupo("/infUnidTransp");
    }
}

// idMaximo changes just the code shown in the alert about the limit, which differs between the
// CT-e and the other documents; the fields keep the same codes for all.
void TMDFeW::GerarPeri(const TPeriCTeCollection& perigosos, std::string_view idMaximo) {
    for (const auto& peri : perigosos) {
        Gerador.wGrupo("peri", "#89");
        Gerador.wCampo(tcStr, "#90", "nONU", 1, 4, 1, peri.nONU, "Número ONU/UN");
        Gerador.wCampo(tcStr, "#91", "xNomeAE", 1, 150, 1, peri.xNomeAE, "Nome apropriado para embarque do produto");
        Gerador.wCampo(tcStr, "#92", "xClaRisco", 1, 40, 1, peri.xClaRisco, "Classe e Risco secundário");
        Gerador.wCampo(tcStr, "#93", "grEmb", 1, 6, 0, peri.grEmb, "Grupo de Embalagem");
        Gerador.wCampo(tcStr, "#94", "qTotProd", 1, 20, 1, peri.qTotProd, "Quantidade total por produto");
        Gerador.wCampo(tcStr, "#95", "qVolTipo", 1, 60, 0, peri.qVolTipo, "Quantidade e tipo de volumes");
        Gerador.wGrupo("/peri");
    }
    AlertarMaximo(perigosos.Count(), 990, idMaximo, "peri");
}

void TMDFeW::GerarSeg() {
    const auto tpEmit = MDFe.Ide.tpEmit;
    for (const auto& seg : MDFe.seg) {
        Gerador.wGrupo("seg", "#118");
        Gerador.wGrupo("infResp", "#119");
        Gerador.wCampo(tcStr, "#120", "respSeg", 1, 1, 1, ParaCodigo(seg.respSeg), "Responsável pelo Seguro");
        // The CNPJ or CPF identifies the party responsible only when that is the service taker.
        // For any other value of respSeg a filled CNPJCPF is ignored.
        if (seg.respSeg == TRspSegMDFe::rsTomadorServico) Gerador.wCampoCNPJCPF("#121", "#122", seg.CNPJCPF, false);
        Gerador.wGrupo("/infResp");
        // The two carrier types always get the insurer group, so that a missing name or CNPJ shows
        // up as a required field. For the rest it is optional and needs both values: with the name
        // alone, the group is left out and nothing is demanded.
        if (tpEmit == TTpEmitenteMDFe::teTransportadora || tpEmit == TTpEmitenteMDFe::teTranspCTeGlobalizado ||
            (!seg.xSeg.empty() && !seg.CNPJ.empty())) {
            Gerador.wGrupo("infSeg", "#123");
            Gerador.wCampo(tcStr, "#124", "xSeg", 1, 30, 1, seg.xSeg, "Nome da Seguradora");
            Gerador.wCampoCNPJ("#125", seg.CNPJ, kCodigoBrasil, true);
            Gerador.wGrupo("/infSeg");
        }
        Gerador.wCampo(tcStr, "#126", "nApol", 1, 20, 0, seg.nApol, "Número da Apólice");
        // nAver repeats directly inside seg, without a group around each one, so the limit is
        // checked on the collection after the loop.
        for (const auto& aver : seg.aver)
            Gerador.wCampo(tcStr, "#127", "nAver", 1, 40, 0, aver.nAver, "Número da Averbação");
        AlertarMaximo(seg.aver.Count(), 990, "#369", "nAver");
        Gerador.wGrupo("/seg");
    }
    AlertarMaximo(MDFe.seg.Count(), 990, "#118", "seg", "Informações de seguro da carga");
}

// The product description is the switch for the whole group: without xProd, neither the cargo type
// nor the places are written, even if filled.
void TMDFeW::GerarProdPred() {
    const auto& prod = MDFe.prodPred;
    if (prod.xProd.empty()) return;
    Gerador.wGrupo("prodPred", "#");
    Gerador.wCampo(tcStr, "#", "tpCarga", 2, 2, 1, ParaCodigo(prod.tpCarga), "Tipo de Carga");
    Gerador.wCampo(tcStr, "#", "xProd", 1, 120, 1, prod.xProd, "Descrição do Produto ou Serviço");
    Gerador.wCampo(tcStr, "#", "cEAN", 0, 14, 0, prod.cEAN, "Código de Barra do Item");
    Gerador.wCampo(tcStr, "#", "NCM", 2, 8, 0, prod.NCM, "Código NCM");
    // Zero means not informed in all three fields, so a place at exactly 0, 0 without CEP counts
    // as empty.
    const auto informado = [](const TinfLocal& l) { return l.CEP > 0 || l.latitude != 0 || l.longitude != 0; };
    if (informado(prod.infLocalCarrega) || informado(prod.infLocalDescarrega)) {
        Gerador.wGrupo("infLotacao", "#");
        // Pointers avoid copying the places, and the array fixes the order of the tags: loading
        // before unloading.
        const std::pair<const char*, const TinfLocal*> locais[] = {{"infLocalCarrega", &prod.infLocalCarrega},
                                                                   {"infLocalDescarrega", &prod.infLocalDescarrega}};
        for (const auto& [grupo, local] : locais) {
            Gerador.wGrupo(grupo, "#");
            // CEP and coordinates are alternatives, and the CEP wins if both are filled. The
            // coordinates go as a pair: one of them different from zero is enough to write both,
            // as a point on the equator has latitude 0.
            if (local->CEP > 0) {
                Gerador.wCampo(tcInt, "#", "CEP", 8, 8, 1, local->CEP, "CEP");
            } else if (local->latitude != 0 || local->longitude != 0) {
                Gerador.wCampo(tcDe6, "#", "latitude", 1, 10, 1, local->latitude, "Latitude");
                Gerador.wCampo(tcDe6, "#", "longitude", 1, 11, 1, local->longitude, "Longitude");
            }
            Gerador.wGrupo("/" + std::string(grupo));
        }
        Gerador.wGrupo("/infLotacao");
    }
    Gerador.wGrupo("/prodPred");
}

// The totals are written as the model holds them; nothing here counts the lists. Whoever adds or
// removes documents must update tot as well, or the XML will carry numbers that do not match
// infDoc.
void TMDFeW::GerarTot() {
    const auto& tot = MDFe.tot;
    Gerador.wGrupo("tot", "#068");
    Gerador.wCampo(tcInt, "#069", "qCTe", 1, 4, 0, tot.qCTe, "Quantidade total de CTe relacionados no Manifesto");
    Gerador.wCampo(tcInt, "#070", "qCT", 1, 4, 0, tot.qCT, "Quantidade total de CT relacionados no Manifesto");
    Gerador.wCampo(tcInt, "#071", "qNFe", 1, 4, 0, tot.qNFe, "Quantidade total de NFe relacionados no Manifesto");
    Gerador.wCampo(tcInt, "#072", "qNF", 1, 4, 0, tot.qNF, "Quantidade total de NF relacionados no Manifesto");
    Gerador.wCampo(tcInt, "#072", "qMDFe", 1, 4, 0, tot.qMDFe, "Quantidade total de NF relacionados no Manifesto");
    Gerador.wCampo(tcDe2, "#073", "vCarga", 1, 15, 1, tot.vCarga, "Valor do documento");
    Gerador.wCampo(tcStr, "#074", "cUnid", 2, 2, 1, ParaCodigo(tot.cUnid), "Código da unidade de medida");
    Gerador.wCampo(tcDe4, "#075", "qCarga", 1, 15, 1, tot.qCarga,
                   "Peso Bruto Total da Carga / Mercadoria Transportada");
    Gerador.wGrupo("/tot");
}

void TMDFeW::GerarLacres() {
    for (const auto& lacre : MDFe.lacres) {
        Gerador.wGrupo("lacres", "#076");
        Gerador.wCampo(tcStr, "#077", "nLacre", 1, 60, 1, lacre.nLacre, "Número dos Lacres");
        Gerador.wGrupo("/lacres");
    }
    AlertarMaximo(MDFe.lacres.Count(), 990, "#076", "lacres", "Grupo de lacres");
}

// One group per person allowed to download the XML, with either a CNPJ or a CPF; from the 11th on
// an alert is raised.
void TMDFeW::GerarAutXML() {
    for (const auto& aut : MDFe.autXML) {
        Gerador.wGrupo("autXML", "#140");
        Gerador.wCampoCNPJCPF("#141", "#142", aut.CNPJCPF);
        Gerador.wGrupo("/autXML");
    }
    AlertarMaximo(MDFe.autXML.Count(), 10, "#140", "autXML");
}

// Both texts are optional, but the group may not be empty, so it opens only if at least one is
// present.
void TMDFeW::GerarInfAdic() {
    const auto& adic = MDFe.infAdic;
    if (adic.infAdFisco.empty() && adic.infCpl.empty()) return;
    Gerador.wGrupo("infAdic", "#078");
    Gerador.wCampo(tcStr, "#079", "infAdFisco", 1, 2000, 0, adic.infAdFisco,
                   "Informações adicionais de interesse do Fisco");
    Gerador.wCampo(tcStr, "#080", "infCpl", 1, 5000, 0, adic.infCpl,
                   "Informações complementares de interesse do Contribuinte");
    Gerador.wGrupo("/infAdic");
}

// The CNPJ decides whether the group exists. Once it is there, contact, e-mail and telephone
// become required, and blanks are no longer simply omitted.
void TMDFeW::GerarInfRespTec() {
    const auto& resp = MDFe.infRespTec;
    if (resp.CNPJ.empty()) return;
    Gerador.wGrupo("infRespTec", "#081");
    Gerador.wCampoCNPJ("#82", resp.CNPJ, kCodigoBrasil, true);
    Gerador.wCampo(tcStr, "#083", "xContato", 2, 60, 1, resp.xContato, "Nome da pessoa a ser contatada");
    Gerador.wCampo(tcStr, "#084", "email", 6, 60, 1, resp.email, "Endereço de E-mail");
    Gerador.wCampo(tcStr, "#085", "fone", 7, 12, 1, resp.fone, "Telefone");
    // Identifier and hash make sense just as a pair: the first tells which token was used to
    // compute the second. If either setting is missing, neither tag is written.
    if (IdCSRT != 0 && !CSRT.empty()) {
        Gerador.wCampo(tcInt, "#086", "idCSRT", 3, 3, 1, IdCSRT,
                       "Identificador do código de segurança do responsável técnico");
        // Hashes the token followed by the 44 digits of the key, without the MDFe prefix. SHA-1
        // gives 20 bytes and Base64 turns them into 28 characters, the fixed size of the field.
        // The key must already be the final one: a hash over another key would not match the
        // document. The conversion to Windows-1252 sets which bytes are hashed when the token has
        // accented letters.
        Gerador.wCampo(tcStr, "#087", "hashCSRT", 28, 28, 1, CodificarBase64(Sha1(Utf8ParaWin1252(CSRT + FChave))),
                       "Hash do token do código de segurança do responsável técnico");
    }
    Gerador.wGrupo("/infRespTec");
}

// Sits outside infMDFe, the element the signature covers, so the QR code can be filled in or
// changed without altering the signed content. That is why it belongs to the tail.
void TMDFeW::GerarInfMDFeSupl() {
    const std::string& qrCode = MDFe.infMDFeSupl.qrCodMDFe;
    if (qrCode.empty()) return;
    Gerador.wGrupo("infMDFeSupl");
    // The CDATA section lets the & between the parameters of the QR code address appear as it is;
    // in ordinary XML text it would have to be escaped.
    Gerador.wCampo(tcStr, "#196", "qrCodMDFe", 50, 1000, 1, "<![CDATA[" + qrCode + "]]>",
                   "Texto com o QR-Code impresso no DAMDFE", false);
    Gerador.wGrupo("/infMDFeSupl");
}

// Decides by the three values that make up a signature. One partly filled, say with DigestValue
// alone, is neither complete nor empty, so both conditional options refuse it; taSempre writes the
// group whatever its state.
bool TMDFeW::DeveGerarAssinatura() const {
    const auto& sig = MDFe.signature;
    const bool completa = !sig.DigestValue.empty() && !sig.SignatureValue.empty() && !sig.X509Certificate.empty();
    const bool vazia = sig.DigestValue.empty() && sig.SignatureValue.empty() && sig.X509Certificate.empty();
    switch (Opcoes.GerarTagAssinatura) {
        case TkmrTagAssinatura::taNunca:
            return false;
        case TkmrTagAssinatura::taSomenteSeAssinada:
            return completa;
        case TkmrTagAssinatura::taSomenteParaNaoAssinada:
            return vazia;
        case TkmrTagAssinatura::taSempre:
            return true;
    }
    // Reached only by a value outside the enumeration; the signature is then left out.
    return false;
}

// Assembled as a single string without passing through wCampo, so the protocol adds no alerts and
// its values are not measured. The version attribute is the one saved by GerarXml, the same as in
// the opening tags.
std::string TMDFeW::TextoProtocolo(const std::string& atributoVersao) const {
    const auto& p = MDFe.procMDFe;
    std::string texto = "<protMDFe " + atributoVersao + "><infProt><tpAmb>" + ParaCodigo(p.tpAmb) +
                        "</tpAmb><verAplic>" + p.verAplic + "</verAplic><chMDFe>" + p.chMDFe + "</chMDFe><dhRecbto>" +
                        p.dhRecbto.TextoXML() +
                        (p.dhRecbtoFuso.empty() ? FusoDaUF(MDFe.emit.enderEmit.UF, p.dhRecbto) : p.dhRecbtoFuso) +
                        "</dhRecbto><nProt>" + p.nProt + "</nProt><digVal>" + p.digVal + "</digVal><cStat>" +
                        std::to_string(p.cStat) + "</cStat><xMotivo>" + p.xMotivo + "</xMotivo></infProt>";
    // A code or a message alone is enough to include the tax authority's note, and both tags are
    // then written: with just the text, cMsg goes as 0.
    if (p.cMsg > 0 || !p.xMsg.empty())
        texto += "<infFisco><cMsg>" + std::to_string(p.cMsg) + "</cMsg><xMsg>" + p.xMsg + "</xMsg></infFisco>";
    return texto + "</protMDFe>";
}

}  // namespace lumo
