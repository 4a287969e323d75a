/*
 * Holds the engine's settings and turns them into effects: security values are passed on to the
 * owner's SSL facade, and folder options become directories created on disk. Proxy, timeout and
 * library setters keep a copy here and update the facade at once, while certificate accessors read
 * and write the facade directly. Folder methods all go through GetPath, which joins the base path
 * with parts chosen by the separation flags. Copying and INI reading or writing walk a field list
 * picked by the virtual Campos, so the MDF-e variant extends it by overriding that method. The
 * root object needs a valid owner before any section is built.
 */
#include "engine/Configuracoes.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "core/Arquivo.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "core/Pastas.h"
#include "core/Texto.h"
#include "document/Gerador.h"
#include "document/UF.h"
#include "engine/CamposConfiguracao.h"
#include "engine/LumoDFe.h"
#include "engine/ServicosEmbutidos.h"
#include "security/DFeSSL.h"

namespace lumo {

namespace {

// One named library set and the three choices it stands for. The table is read both ways: from
// name to choices in SetSSLLib, and from choices to name in RecalcularSSLLib.
struct LinhaSSL {
    TSSLLib lib;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib sign;
};

// Na ordem em que a combinação atual é procurada.
constexpr std::array<LinhaSSL, 5> kTabelaSSL = {{
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsXmlSec},
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
}};

// Adds one folder level, inserting a slash only when the path is not empty and does not already
// end in one. An empty folder changes nothing, so an absent tax number leaves no double slash:
// "Docs/" plus "2024" gives "Docs/2024".
void AcrescentarPasta(std::string& caminho, const std::string& pasta) {
    if (pasta.empty()) return;
    if (!caminho.empty() && caminho.back() != '/') caminho += '/';
    caminho += pasta;
}

}  // namespace

// ---- Geral ----------------------------------------------------------------------------

void TGeralConf::SetSSLLib(TSSLLib valor) {
    if (valor != TSSLLib::libCustom) {
        for (const auto& linha : kTabelaSSL) {
            if (linha.lib != valor) continue;
            // The flag silences RecalcularSSLLib while the three setters run; otherwise each step
            // would look up a half-changed combination. For libWinCrypt the setters receive
            // cryWinCrypt, httpWinHttp and xsLibXml2.
            FDefinindoSSLLib = true;
            SetSSLCryptLib(linha.crypt);
            SetSSLHttpLib(linha.http);
            SetSSLXmlSignLib(linha.sign);
            FDefinindoSSLLib = false;
        }
    }
    // Stored last and directly, so libCustom is recorded even though no row was applied.
    FSSLLib = valor;
}

// Derives the set's name from the three current choices. All three must match a row: the two
// Capicom rows differ only in the HTTP library, so changing httpWinINet to httpIndy moves the
// result from libCapicom to libCapicomSoap. With no match, libCustom stays.
void TGeralConf::RecalcularSSLLib() {
    if (FDefinindoSSLLib) return;
    FSSLLib = TSSLLib::libCustom;
    for (const auto& linha : kTabelaSSL) {
        if (linha.crypt == FSSLCryptLib && linha.http == FSSLHttpLib && linha.sign == FSSLXmlSignLib) {
            FSSLLib = linha.lib;
            return;
        }
    }
}

// The facade is updated before the local copy, so if it throws, the field and the derived set name
// keep their earlier values. The HTTP and signature setters follow the same order.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib valor) {
    FDono.SSL().SetSSLCryptLib(valor);
    FSSLCryptLib = valor;
    RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib valor) {
    FDono.SSL().SetSSLHttpLib(valor);
    FSSLHttpLib = valor;
    RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib valor) {
    FDono.SSL().SetSSLXmlSignLib(valor);
    FSSLXmlSignLib = valor;
    RecalcularSSLLib();
}

// Converts the emission type's textual code to a number; std::stoi throws if that text does not
// start with one.
int TGeralConf::FormaEmissaoCodigo() const {
    return std::stoi(ParaCodigo(FormaEmissao));
}

void TGeralConf::AplicarEm(TGeradorOpcoes& opcoes) const {
    opcoes.FormatoAlerta = FormatoAlerta();
    opcoes.RetirarAcentos = RetirarAcentos;
    opcoes.RetirarEspacos = RetirarEspacos;
    opcoes.IdentarXML = IdentarXML;
}

// One known marker anywhere in the stored text is enough to keep it. Empty text, or text without
// markers, would give alerts with no details, so the default format is returned and the stored
// value stays unchanged.
std::string TGeralConf::FormatoAlerta() const {
    for (const char* marcador : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (FFormatoAlerta.find(marcador) != std::string::npos) return FFormatoAlerta;
    return kFormatoAlertaPadrao;
}

// ---- WebServices ----------------------------------------------------------------------

void TWebServicesConf::SetUF(const std::string& valor) {
    const int codigo = UFParaCUF(valor);
    // Zero means the state was not recognised. Leaving here keeps the abbreviation and its numeric
    // code as a matching pair, for example the initial SP and 35.
    if (codigo == 0) return;
    FUF = valor;
    FUFCodigo = codigo;
}

void TWebServicesConf::SetProxyHost(const std::string& valor) {
    FProxyHost = valor;
    FDono.SSL().ProxyHost = valor;
}

void TWebServicesConf::SetProxyPort(const std::string& valor) {
    FProxyPort = valor;
    FDono.SSL().ProxyPort = valor;
}

void TWebServicesConf::SetProxyUser(const std::string& valor) {
    FProxyUser = valor;
    FDono.SSL().ProxyUser = valor;
}

// The local copy goes into the protected holder, while the facade receives the password as given.
void TWebServicesConf::SetProxyPass(const std::string& valor) {
    FProxyPass.Definir(valor);
    FDono.SSL().ProxyPass = valor;
}

void TWebServicesConf::SetTimeOut(int valor) {
    FTimeOut = valor;
    FDono.SSL().TimeOut = valor;
}

void TWebServicesConf::SetTimeOutPorThread(bool valor) {
    FTimeOutPorThread = valor;
    FDono.SSL().TimeOutPorThread = valor;
}

void TWebServicesConf::SetSSLType(TSSLType valor) {
    FSSLType = valor;
    FDono.SSL().SSLType = valor;
}

// Loads the service address table into Params. A file on disk takes precedence over the embedded
// resource, so addresses can be replaced without rebuilding; a missing file is not an error here,
// unlike in TConfiguracoes::LerParams.
void TWebServicesConf::LerParams() {
    const std::string arquivo = Aparar(FDono.Configuracoes().Arquivos().IniServicos());
    if (!arquivo.empty() && std::filesystem::exists(arquivo)) {
        Params = LerArquivoLimitado(arquivo);
        return;
    }
    Params = RecursoEmbutido(ResourceName);
}

// ---- Certificados -----------------------------------------------------------------------

const std::string& TCertificadosConf::URLPFX() const {
    // Returns the value as it was defined for this kind of source. The other certificate getters
    // ask the same facade object, so there is no second copy to keep in step.
    return FDono.SSL().Fonte().Definida(TTipoFonte::URLPFX);
}

void TCertificadosConf::SetURLPFX(const std::string& valor) {
    FDono.SSL().SetURLPFX(valor);
}

const std::string& TCertificadosConf::ArquivoPFX() const {
    return FDono.SSL().Fonte().Definida(TTipoFonte::ArquivoPFX);
}

void TCertificadosConf::SetArquivoPFX(const std::string& valor) {
    FDono.SSL().SetArquivoPFX(valor);
}

const std::string& TCertificadosConf::DadosPFX() const {
    return FDono.SSL().Fonte().Definida(TTipoFonte::DadosPFX);
}

void TCertificadosConf::SetDadosPFX(const std::string& valor) {
    FDono.SSL().SetDadosPFX(valor);
}

const std::string& TCertificadosConf::NumeroSerie() const {
    return FDono.SSL().Fonte().Definida(TTipoFonte::NumeroSerie);
}

void TCertificadosConf::SetNumeroSerie(const std::string& valor) {
    FDono.SSL().SetNumeroSerie(valor);
}

std::string TCertificadosConf::Senha() const {
    return FDono.SSL().Fonte().Senha();
}

void TCertificadosConf::SetSenha(const std::string& valor) {
    FDono.SSL().SetSenha(valor);
}

const std::string& TCertificadosConf::ArquivoCA() const {
    return FDono.SSL().ArquivoCA;
}

void TCertificadosConf::SetArquivoCA(const std::string& valor) {
    FDono.SSL().ArquivoCA = valor;
}

const std::string& TCertificadosConf::ModuloPKCS11() const {
    return FDono.SSL().ModuloPKCS11();
}

void TCertificadosConf::SetModuloPKCS11(const std::string& valor) {
    FDono.SSL().SetModuloPKCS11(valor);
}

// ---- Arquivos ---------------------------------------------------------------------------

std::string TArquivosConf::PathSalvar() {
    // A blank path, spaces included, is replaced by the default and stored, so reading the setting
    // also fixes it for later calls.
    if (Aparar(FPathSalvar).empty()) FPathSalvar = PastaDoPrograma() + "Docs";
    FPathSalvar = ComBarra(FPathSalvar);
    return FPathSalvar;
}

std::string TArquivosConf::PathSchemas() {
    if (Aparar(FPathSchemas).empty()) FPathSchemas = PastaDeDados("Schemas");
    FPathSchemas = ComBarra(FPathSchemas);
    return FPathSchemas;
}

void TArquivosConf::SetIniServicos(const std::string& valor) {
    // Setting the same file again returns early, so the owner is told to forget its address table
    // only when the path really changes.
    if (valor == FIniServicos) return;
    FIniServicos = valor;
    FDono.EsquecerParams();
}

std::string TArquivosConf::IniServicos() {
    // The default name is built on first use rather than in a constructor, because ResourceName
    // may be set later, as TConfiguracoesMDFe does. Once built it is stored, and a later change of
    // ResourceName no longer affects it.
    if (Aparar(FIniServicos).empty())
        FIniServicos = PastaDoPrograma() + FDono.Configuracoes().WebServices().ResourceName + ".ini";
    return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool valor) {
    FSepararPorMes = valor;
    // Day folders live inside month folders, so turning months off turns days off too.
    // SetSepararPorDia keeps the same rule from the other side: turning days on turns months on,
    // while turning days off leaves months as they are.
    if (!valor) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool valor) {
    FSepararPorDia = valor;
    if (valor) FSepararPorMes = true;
}

// Starts from the given path, or from PathSalvar when it is blank, and appends one folder per
// entry of OrdenacaoPath. The result is created on disk before it is returned, so a caller can
// write to it right away; create_directories throws if it fails.
std::string TArquivosConf::GetPath(const std::string& path, const std::string& literal, const std::string& CNPJ,
                                   const std::string& IE, const TDataHora& data, const std::string& modeloDescr) {
    std::string caminho = Aparar(path).empty() ? PathSalvar() : path;
    using enum TTagOrdenacaoPath;
    // An order set by the caller is respected. Otherwise the flags fill the list once, and it is
    // then kept: a flag turned on later adds no new part until the list is cleared. Within the
    // date part, the year, month and day flags are still read on each call.
    if (OrdenacaoPath.empty()) {
        if (SepararPorCNPJ) OrdenacaoPath.push_back(opCNPJ);
        if (SepararPorIE) OrdenacaoPath.push_back(opIE);
        if (SepararPorModelo) OrdenacaoPath.push_back(opModelo);
        if (SepararPorAno || FSepararPorMes || FSepararPorDia) OrdenacaoPath.push_back(opData);
        if (AdicionarLiteral) OrdenacaoPath.push_back(opLiteral);
    }
    for (const auto parte : OrdenacaoPath) {
        switch (parte) {
            case opCNPJ: {
                std::string inscricao = SemMascara(Aparar(CNPJ));
                // With no tax number given, the one in the certificate is used, but only if a
                // certificate has already been read; composing a path does not itself trigger that
                // reading.
                if (inscricao.empty() && FDono.SSL().CertificadoLido())
                    inscricao = SemMascara(FDono.SSL().DadosCertificado().CNPJ);
                AcrescentarPasta(caminho, inscricao);
                break;
            }
            case opModelo:
                AcrescentarPasta(caminho, modeloDescr.empty() ? FDono.GetNomeModeloDFe() : modeloDescr);
                break;
            case opData: {
                // An empty date falls back to the owner's clock, so the file lands in the current
                // period's folder.
                const auto p = (data.DataVazia() ? FDono.Relogio().Agora() : data).Decodificar();
                char ano[8], mes[8], dia[8];
                std::snprintf(ano, sizeof ano, "%04d", p.ano);
                std::snprintf(mes, sizeof mes, "%02d", p.mes);
                std::snprintf(dia, sizeof dia, "%02d", p.dia);
                if (SepararPorAno) AcrescentarPasta(caminho, ano);
                if (FSepararPorMes) {
                    // The month folder carries the year when there is no year folder, so the same
                    // month of different years stays apart. For 5 March 2024 with day folders on,
                    // the result is 2024/03/05 with the year flag and 202403/05 without it.
                    AcrescentarPasta(caminho, SepararPorAno ? std::string(mes) : std::string(ano) + mes);
                    if (FSepararPorDia) AcrescentarPasta(caminho, dia);
                }
                break;
            }
            case opLiteral: {
                // Skips the literal when the path composed so far already ends with it, so a base
                // of "/dados/MDFe" does not become "/dados/MDFe/MDFe".
                const bool jaTem = caminho.size() >= literal.size() &&
                                   caminho.compare(caminho.size() - literal.size(), literal.size(), literal) == 0;
                if (!literal.empty() && !jaTem) AcrescentarPasta(caminho, literal);
                break;
            }
            case opIE:
                AcrescentarPasta(caminho, SomenteNumeros(IE));
                break;
            case opNenhum:
                break;
        }
    }
    std::filesystem::create_directories(caminho);
    return caminho;
}

std::string TArquivosConf::BaseDownload(const std::string& xNome) {
    // An empty download path takes the value of PathSalvar and keeps it, so a later change to
    // PathSalvar does not move the downloads.
    if (DownloadDFe.PathDownload.empty()) DownloadDFe.PathDownload = PathSalvar();
    std::string base = DownloadDFe.PathDownload;
    if (DownloadDFe.SepararPorNome && !xNome.empty()) {
        std::string nome;
        // Drops characters that Windows forbids in file names, including both slashes, so a name
        // cannot open extra folder levels: "A/B: C" becomes "AB C". A name made up entirely of
        // such characters adds no folder.
        for (const char c : xNome)
            if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) nome += c;
        AcrescentarPasta(base, nome);
    }
    return base;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ, const std::string& IE,
                                           const TDataHora& data) {
    return GetPath(BaseDownload(xNome), "Down", CNPJ, IE, data, "");
}

std::string TArquivosConf::GetPathDownloadEvento(TkmrTpEvento tipo, const std::string& xNome, const std::string& CNPJ,
                                                 const std::string& IE, const TDataHora& data) {
    return ComPastaDoEvento(GetPath(BaseDownload(xNome), "Evento", CNPJ, IE, data, ""), tipo);
}

// GetPath has already created the parent folder; when AdicionarLiteral is on, the event type's
// subfolder is added and needs its own creation call.
std::string TArquivosConf::ComPastaDoEvento(std::string caminho, TkmrTpEvento tipo) {
    if (!AdicionarLiteral) return caminho;
    AcrescentarPasta(caminho, TpEventoParaPasta(tipo));
    std::filesystem::create_directories(caminho);
    return caminho;
}

// Copies the stored texts directly instead of calling the path getters, so a path still blank in
// the source stays blank here and gets its default on first use. The month and day flags are
// copied as a pair, which keeps the rule between them.
void TArquivosConf::CopiarDe(const TArquivosConf& de) {
    FPathSalvar = de.FPathSalvar;
    FPathSchemas = de.FPathSchemas;
    FIniServicos = de.FIniServicos;
    Salvar = de.Salvar;
    AdicionarLiteral = de.AdicionarLiteral;
    SepararPorCNPJ = de.SepararPorCNPJ;
    SepararPorIE = de.SepararPorIE;
    SepararPorModelo = de.SepararPorModelo;
    SepararPorAno = de.SepararPorAno;
    FSepararPorMes = de.FSepararPorMes;
    FSepararPorDia = de.FSepararPorDia;
    OrdenacaoPath = de.OrdenacaoPath;
    DownloadDFe = de.DownloadDFe;
}

void TArquivosConfMDFe::CopiarDe(const TArquivosConfMDFe& de) {
    TArquivosConf::CopiarDe(de);
    EmissaoPathMDFe = de.EmissaoPathMDFe;
    SalvarApenasMDFeProcessados = de.SalvarApenasMDFeProcessados;
    NormatizarMunicipios = de.NormatizarMunicipios;
    PathMDFe = de.PathMDFe;
    PathEvento = de.PathEvento;
    PathArquivoMunicipios = de.PathArquivoMunicipios;
}

std::string TArquivosConfMDFe::GetPathMDFe(const TDataHora& data, const std::string& CNPJ, const std::string& IE) {
    return GetPath(PathMDFe, "MDFe", CNPJ, IE, data, "MDFe");
}

std::string TArquivosConfMDFe::GetPathEvento(TkmrTpEvento tipo, const std::string& CNPJ, const std::string& IE,
                                             const TDataHora& data) {
    return ComPastaDoEvento(GetPath(PathEvento, "Evento", CNPJ, IE, data, ""), tipo);
}

// ---- Raiz -------------------------------------------------------------------------------

TConfiguracoes::TConfiguracoes(TLumoDFe* dono)
    : TConfiguracoes(dono, dono ? std::make_unique<TGeralConf>(*dono) : nullptr,
                     dono ? std::make_unique<TArquivosConf>(*dono) : nullptr) {}

// FDono is the first member initialised, so a null owner throws here before the later initialisers
// dereference the pointer. The public constructors pass null sections in that case, just to reach
// this check.
TConfiguracoes::TConfiguracoes(TLumoDFe* dono, std::unique_ptr<TGeralConf> geral,
                               std::unique_ptr<TArquivosConf> arquivos)
    : FDono(dono ? *dono : throw ELumoDFeException("Owner de TConfiguracoes deve ser do tipo TLumoDFe")),
      FGeral(std::move(geral)),
      FWebServices(std::make_unique<TWebServicesConf>(*dono)),
      FCertificados(std::make_unique<TCertificadosConf>(*dono)),
      FArquivos(std::move(arquivos)),
      FRespTec(std::make_unique<TRespTecConf>()) {}

TConfiguracoesMDFe::TConfiguracoesMDFe(TLumoDFe* dono)
    : TConfiguracoes(dono, dono ? std::make_unique<TGeralConfMDFe>(*dono) : nullptr,
                     dono ? std::make_unique<TArquivosConfMDFe>(*dono) : nullptr) {
    // Set after the base is built: fields with no section of their own go to the "MDFe" INI
    // section, and the resource name selects both the embedded address table and the default INI
    // file name.
    SessaoIni = "MDFe";
    FWebServices->ResourceName = kRecursoServicosMDFe;
}

// General and web service values come from the copies held here. The certificate getters read the
// facade itself, so that part hands back values it already holds.
void TConfiguracoes::EmpurrarParaSSL() {
    TDFeSSL& ssl = FDono.SSL();
    ssl.SetSSLCryptLib(FGeral->SSLCryptLib());
    ssl.SetSSLHttpLib(FGeral->SSLHttpLib());
    ssl.SetSSLXmlSignLib(FGeral->SSLXmlSignLib());
    ssl.ProxyHost = FWebServices->ProxyHost();
    ssl.ProxyPort = FWebServices->ProxyPort();
    ssl.ProxyUser = FWebServices->ProxyUser();
    ssl.ProxyPass = FWebServices->ProxyPass();
    ssl.SSLType = FWebServices->SSLType();
    ssl.TimeOut = FWebServices->TimeOut();
    ssl.TimeOutPorThread = FWebServices->TimeOutPorThread();
    ssl.SetNumeroSerie(FCertificados->NumeroSerie());
    ssl.SetSenha(FCertificados->Senha());
    ssl.SetURLPFX(FCertificados->URLPFX());
    ssl.SetArquivoPFX(FCertificados->ArquivoPFX());
    ssl.SetDadosPFX(FCertificados->DadosPFX());
    ssl.ArquivoCA = FCertificados->ArquivoCA();
    ssl.SetModuloPKCS11(FCertificados->ModuloPKCS11());
}

void TConfiguracoes::Assign(const TConfiguracoes& de) {
    if (&de == this) return;
    // The field list is the destination's, chosen by its actual type, and is walked in order
    // because some fields depend on earlier ones.
    for (const auto& campo : Campos()) campo.Copiar(de, *this);
}

void TConfiguracoes::LerParams(const std::string& arquivo) {
    if (!std::filesystem::exists(arquivo)) throw ELumoDFeException("Arquivo de Parâmetro não encontrado: " + arquivo);
    FWebServices->Params = LerArquivoLimitado(arquivo);
}

// Os campos da sessão do motor só existem com ela.
void TConfiguracoes::GravarIni(TIniTexto& ini) const {
    for (const auto& campo : Campos()) {
        // A field with an empty key is copied by Assign but never written. One with an empty
        // section uses SessaoIni, and is skipped if that is empty as well.
        if (!*campo.Chave || (!*campo.Secao && SessaoIni.empty())) continue;
        campo.Gravar(*this, ini, *campo.Secao ? campo.Secao : SessaoIni);
    }
}

// Applies the same skip rule as GravarIni, so both handle the same set of fields. An invalid value
// throws midway, leaving the fields already read with their new values.
void TConfiguracoes::LerIni(const TIniTexto& ini) {
    for (const auto& campo : Campos()) {
        if (!*campo.Chave || (!*campo.Secao && SessaoIni.empty())) continue;
        campo.Ler(*this, ini, *campo.Secao ? campo.Secao : SessaoIni);
    }
}

const std::vector<TCampoConfiguracao>& TConfiguracoes::Campos() const {
    return CamposConfiguracao();
}
// This override is what brings the MDF-e fields into Assign, GravarIni and LerIni, none of which
// is redefined for this type.
const std::vector<TCampoConfiguracao>& TConfiguracoesMDFe::Campos() const {
    return CamposConfiguracaoMDFe();
}

}  // namespace lumo
