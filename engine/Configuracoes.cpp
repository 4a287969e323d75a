#include "engine/Configuracoes.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Pastas.h"
#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/Texto.h"
#include "document/Gerador.h"
#include "document/UF.h"
#include "engine/LumoDFe.h"
#include "engine/ServicosEmbutidos.h"
#include "security/DFeSSL.h"
#include "core/Documentos.h"

namespace lumo {

namespace {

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

constexpr long long kUmaHoraMs = 3600 * 1000;

// A chave inteira dentro da faixa; ausente (ou vazia) fica `atual`. Fora da faixa ou que não
// é número é recusada: um -1 viraria uma espera de 49 dias, um 0 tiraria o prazo.
long long LerFaixa(const TIniTexto& ini, const std::string& secao, const char* chave, long long atual,
                   long long minimo, long long maximo, const std::string& significado = "") {
    const std::string texto = Aparar(ini.LerTexto(secao, chave));
    if (texto.empty()) return atual;
    long long valor = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (r.ec == std::errc() && r.ptr == texto.data() + texto.size() && valor >= minimo && valor <= maximo)
        return valor;
    throw ELumoDFeException("Valor inválido em [" + secao + "] " + chave + ": \"" + texto + "\" (de " +
                            std::to_string(minimo) + " a " + std::to_string(maximo) +
                            (significado.empty() ? "" : "; " + significado) + ")");
}

// Enumeração gravada pelo número de ordem.
template <class E>
E LerOrdem(const TIniTexto& ini, const std::string& secao, const char* chave, E atual, E ultimo,
           const std::string& significado = "") {
    return static_cast<E>(LerFaixa(ini, secao, chave, static_cast<long long>(atual), 0,
                                   static_cast<long long>(ultimo), significado));
}

void AcrescentarPasta(std::string& caminho, const std::string& pasta) {
    if (pasta.empty()) return;
    if (!caminho.empty() && caminho.back() != '/') caminho += '/';
    caminho += pasta;
}

// XOR com a chave repetida; o byte igual ao da chave fica como está.
std::string Embaralhar(const std::string& dados, const std::string& chave) {
    std::string saida(dados);
    for (std::size_t i = 0; i < saida.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (saida[i] != k) saida[i] = static_cast<char>(saida[i] ^ k);
    }
    return saida;
}

}  // namespace

// ---- Geral ----------------------------------------------------------------------------

void TGeralConf::SetSSLLib(TSSLLib valor) {
    if (valor != TSSLLib::libCustom) {
        for (const auto& linha : kTabelaSSL) {
            if (linha.lib != valor) continue;
            FDefinindoSSLLib = true;
            SetSSLCryptLib(linha.crypt);
            SetSSLHttpLib(linha.http);
            SetSSLXmlSignLib(linha.sign);
            FDefinindoSSLLib = false;
        }
    }
    FSSLLib = valor;
}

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

int TGeralConf::FormaEmissaoCodigo() const { return std::stoi(ParaCodigo(FormaEmissao)); }

void TGeralConf::AplicarEm(TGeradorOpcoes& opcoes) const {
    opcoes.FormatoAlerta = FormatoAlerta();
    opcoes.RetirarAcentos = RetirarAcentos;
    opcoes.RetirarEspacos = RetirarEspacos;
    opcoes.IdentarXML = IdentarXML;
}

std::string TGeralConf::FormatoAlerta() const {
    for (const char* marcador : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (FFormatoAlerta.find(marcador) != std::string::npos) return FFormatoAlerta;
    return kFormatoAlertaPadrao;
}

// ---- WebServices ----------------------------------------------------------------------

void TWebServicesConf::SetUF(const std::string& valor) {
    const int codigo = UFParaCUF(valor);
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

void TWebServicesConf::LerParams() {
    const std::string arquivo = Aparar(FDono.Configuracoes().Arquivos().IniServicos());
    if (!arquivo.empty() && std::filesystem::exists(arquivo)) {
        std::ifstream entrada(arquivo, std::ios::binary);
        std::ostringstream conteudo;
        conteudo << entrada.rdbuf();
        Params = conteudo.str();
        return;
    }
    Params = RecursoEmbutido(ResourceName);
}

// ---- Certificados -----------------------------------------------------------------------

void TCertificadosConf::SetURLPFX(const std::string& valor) {
    if (valor == FURLPFX) return;
    FURLPFX = valor;
    FDono.SSL().SetURLPFX(valor);
}

void TCertificadosConf::SetArquivoPFX(const std::string& valor) {
    if (valor == FArquivoPFX) return;
    FArquivoPFX = valor;
    FDono.SSL().SetArquivoPFX(valor);
}

void TCertificadosConf::SetArquivoCA(const std::string& valor) {
    FArquivoCA = valor;
    FDono.SSL().ArquivoCA = valor;
}

void TCertificadosConf::SetDadosPFX(const std::string& valor) {
    if (valor == FDadosPFX) return;
    FDadosPFX = valor;
    FDono.SSL().SetDadosPFX(valor);
}

void TCertificadosConf::SetNumeroSerie(const std::string& valor) {
    const std::string serie = NormalizarNumeroSerie(valor);
    if (serie == FNumeroSerie) return;
    FNumeroSerie = serie;
    FDono.SSL().SetNumeroSerie(serie);
}

void TCertificadosConf::SetSenha(const std::string& valor) {
    if (FSenha.Definir(valor)) FDono.SSL().SetSenha(valor);
}

// ---- Arquivos ---------------------------------------------------------------------------

std::string TArquivosConf::PathSalvar() {
    if (Aparar(FPathSalvar).empty()) FPathSalvar = PastaDoPrograma() + "Docs";
    FPathSalvar = ComBarra(FPathSalvar);
    return FPathSalvar;
}

std::string TArquivosConf::PathSchemas() {
    if (Aparar(FPathSchemas).empty()) FPathSchemas = PastaDeDados("Schemas");
    FPathSchemas = ComBarra(FPathSchemas);
    return FPathSchemas;
}

std::string TArquivosConf::IniServicos() {
    if (Aparar(FIniServicos).empty())
        FIniServicos = PastaDoPrograma() + FDono.Configuracoes().WebServices().ResourceName + ".ini";
    return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool valor) {
    FSepararPorMes = valor;
    if (!valor) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool valor) {
    FSepararPorDia = valor;
    if (valor) FSepararPorMes = true;
}

std::string TArquivosConf::GetPath(const std::string& path, const std::string& literal, const std::string& CNPJ,
                                   const std::string& IE, const TDataHora& data, const std::string& modeloDescr) {
    std::string caminho = Aparar(path).empty() ? PathSalvar() : path;
    using enum TTagOrdenacaoPath;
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
                if (inscricao.empty() && FDono.SSL().CertificadoLido())
                    inscricao = SemMascara(FDono.SSL().DadosCertificado().CNPJ);
                AcrescentarPasta(caminho, inscricao);
                break;
            }
            case opModelo:
                AcrescentarPasta(caminho, modeloDescr.empty() ? FDono.GetNomeModeloDFe() : modeloDescr);
                break;
            case opData: {
                const auto p = (data.DataVazia() ? TDataHora::Agora() : data).Decodificar();
                char ano[8], mes[8], dia[8];
                std::snprintf(ano, sizeof ano, "%04d", p.ano);
                std::snprintf(mes, sizeof mes, "%02d", p.mes);
                std::snprintf(dia, sizeof dia, "%02d", p.dia);
                if (SepararPorAno) AcrescentarPasta(caminho, ano);
                if (FSepararPorMes) {
                    AcrescentarPasta(caminho, SepararPorAno ? std::string(mes) : std::string(ano) + mes);
                    if (FSepararPorDia) AcrescentarPasta(caminho, dia);
                }
                break;
            }
            case opLiteral: {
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
    if (DownloadDFe.PathDownload.empty()) DownloadDFe.PathDownload = PathSalvar();
    std::string base = DownloadDFe.PathDownload;
    if (DownloadDFe.SepararPorNome && !xNome.empty()) {
        std::string nome;
        for (const char c : xNome)
            if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) nome += c;
        AcrescentarPasta(base, nome);
    }
    return base;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ,
                                           const std::string& IE, const TDataHora& data) {
    return GetPath(BaseDownload(xNome), "Down", CNPJ, IE, data, "");
}

std::string TArquivosConf::GetPathDownloadEvento(TkmrTpEvento tipo, const std::string& xNome,
                                                 const std::string& CNPJ, const std::string& IE,
                                                 const TDataHora& data) {
    return ComPastaDoEvento(GetPath(BaseDownload(xNome), "Evento", CNPJ, IE, data, ""), tipo);
}

std::string TArquivosConf::ComPastaDoEvento(std::string caminho, TkmrTpEvento tipo) {
    if (!AdicionarLiteral) return caminho;
    AcrescentarPasta(caminho, TpEventoParaPasta(tipo));
    std::filesystem::create_directories(caminho);
    return caminho;
}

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
    SessaoIni = "MDFe";
    FWebServices->ResourceName = kRecursoServicosMDFe;
}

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
}

void TConfiguracoes::Assign(const TConfiguracoes& de) {
    if (&de == this) return;
    auto& g = *FGeral;
    const auto& dg = *de.FGeral;
    g.SetSSLCryptLib(dg.SSLCryptLib());
    g.SetSSLHttpLib(dg.SSLHttpLib());
    g.SetSSLXmlSignLib(dg.SSLXmlSignLib());
    g.FormaEmissao = dg.FormaEmissao;
    g.Salvar = dg.Salvar;
    g.ExibirErroSchema = dg.ExibirErroSchema;
    g.SetFormatoAlerta(dg.FormatoAlerta());
    g.RetirarAcentos = dg.RetirarAcentos;
    g.RetirarEspacos = dg.RetirarEspacos;
    g.IdentarXML = dg.IdentarXML;
    g.ValidarDigest = dg.ValidarDigest;
    auto* mdfe = dynamic_cast<TGeralConfMDFe*>(&g);
    const auto* deMdfe = dynamic_cast<const TGeralConfMDFe*>(&dg);
    if (mdfe && deMdfe) mdfe->VersaoDF = deMdfe->VersaoDF;

    auto& w = *FWebServices;
    const auto& dw = *de.FWebServices;
    w.SetUF(dw.UF());
    w.Ambiente = dw.Ambiente;
    w.Visualizar = dw.Visualizar;
    w.SetProxyHost(dw.ProxyHost());
    w.SetProxyPort(dw.ProxyPort());
    w.SetProxyUser(dw.ProxyUser());
    w.SetProxyPass(dw.ProxyPass());
    w.AguardarConsultaRet = dw.AguardarConsultaRet;
    w.SetTentativas(dw.Tentativas());
    w.SetIntervaloTentativas(dw.IntervaloTentativas());
    w.AjustaAguardaConsultaRet = dw.AjustaAguardaConsultaRet;
    w.Salvar = dw.Salvar;
    w.Params = dw.Params;
    w.SetTimeOut(dw.TimeOut());
    w.SetTimeOutPorThread(dw.TimeOutPorThread());
    w.QuebradeLinha = dw.QuebradeLinha;
    w.TimeZoneConf = dw.TimeZoneConf;
    w.SetSSLType(dw.SSLType());
    w.ResourceName = dw.ResourceName;

    auto& c = *FCertificados;
    const auto& dc = *de.FCertificados;
    c.SetURLPFX(dc.URLPFX());
    c.SetArquivoPFX(dc.ArquivoPFX());
    c.SetDadosPFX(dc.DadosPFX());
    c.SetNumeroSerie(dc.NumeroSerie());
    c.SetSenha(dc.Senha());
    c.VerificarValidade = dc.VerificarValidade;
    c.SetArquivoCA(dc.ArquivoCA());

    // Os grupos de arquivos só têm estado simples: copiados inteiros, com o dono próprio.
    auto& a = *FArquivos;
    const auto& da = *de.FArquivos;
    if (auto* am = dynamic_cast<TArquivosConfMDFe*>(&a); am && dynamic_cast<const TArquivosConfMDFe*>(&da))
        am->CopiarDe(static_cast<const TArquivosConfMDFe&>(da));
    else
        a.CopiarDe(da);
    *FRespTec = *de.FRespTec;
    ChaveCryptINI = de.ChaveCryptINI;
}

void TConfiguracoes::LerParams(const std::string& arquivo) {
    if (!std::filesystem::exists(arquivo)) throw ELumoDFeException("Arquivo de Parâmetro não encontrado: " + arquivo);
    std::ifstream entrada(arquivo, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << entrada.rdbuf();
    FWebServices->Params = conteudo.str();
}

void TConfiguracoes::GravarIni(TIniTexto& ini) const {
    const auto& g = *FGeral;
    const auto& w = *FWebServices;
    const auto& c = *FCertificados;
    auto& a = *FArquivos;
    ini.EscreverInteiro("DFe", "SSLCryptLib", static_cast<int>(g.SSLCryptLib()));
    ini.EscreverInteiro("DFe", "SSLHttpLib", static_cast<int>(g.SSLHttpLib()));
    ini.EscreverInteiro("DFe", "SSLXmlSignLib", static_cast<int>(g.SSLXmlSignLib()));
    ini.EscreverTexto("DFe", "UF", w.UF());
    ini.EscreverInteiro("DFe", "TimeZone.Modo", static_cast<int>(w.TimeZoneConf.Modo));
    ini.EscreverTexto("DFe", "TimeZone.Str", w.TimeZoneConf.TimeZoneStr);
    ini.EscreverTexto("DFe", "URLPFX", c.URLPFX());
    ini.EscreverTexto("DFe", "ArquivoPFX", c.ArquivoPFX());
    ini.EscreverTexto("DFe", "ArquivoCA", c.ArquivoCA());
    ini.EscreverTexto("DFe", "DadosPFX", CodificarBase64(c.DadosPFX()));
    // Senhas só protegidas, e só com chave.
    if (!ChaveCryptINI.empty()) {
        ini.EscreverTexto("DFe", "Senha", CodificarBase64(Embaralhar(c.Senha(), ChaveCryptINI)));
        ini.EscreverTexto("Proxy", "Senha", CodificarBase64(Embaralhar(w.ProxyPass(), ChaveCryptINI)));
    }
    ini.EscreverTexto("DFe", "NumeroSerie", c.NumeroSerie());
    ini.EscreverLogico("DFe", "VerificarValidade", c.VerificarValidade);
    ini.EscreverTexto("Proxy", "Servidor", w.ProxyHost());
    ini.EscreverTexto("Proxy", "Porta", w.ProxyPort());
    ini.EscreverTexto("Proxy", "Usuario", w.ProxyUser());
    if (SessaoIni.empty()) return;
    const std::string& s = SessaoIni;
    ini.EscreverInteiro(s, "FormaEmissao", static_cast<int>(g.FormaEmissao));
    ini.EscreverLogico(s, "SalvarGer", g.Salvar);
    ini.EscreverLogico(s, "ExibirErroSchema", g.ExibirErroSchema);
    ini.EscreverTexto(s, "FormatoAlerta", g.FormatoAlerta());
    ini.EscreverLogico(s, "RetirarAcentos", g.RetirarAcentos);
    ini.EscreverLogico(s, "RetirarEspacos", g.RetirarEspacos);
    ini.EscreverLogico(s, "IdentarXML", g.IdentarXML);
    ini.EscreverLogico(s, "ValidarDigest", g.ValidarDigest);
    if (const auto* mdfe = dynamic_cast<const TGeralConfMDFe*>(&g))
        ini.EscreverInteiro(s, "VersaoDF", static_cast<int>(mdfe->VersaoDF));
    ini.EscreverInteiro(s, "Ambiente", static_cast<int>(w.Ambiente));
    ini.EscreverLogico(s, "SalvarWS", w.Salvar);
    ini.EscreverInteiro(s, "Timeout", w.TimeOut());
    ini.EscreverLogico(s, "TimeoutPorThread", w.TimeOutPorThread());
    ini.EscreverLogico(s, "Visualizar", w.Visualizar);
    ini.EscreverLogico(s, "AjustaAguardaConsultaRet", w.AjustaAguardaConsultaRet);
    ini.EscreverInteiro(s, "AguardarConsultaRet", w.AguardarConsultaRet);
    ini.EscreverInteiro(s, "IntervaloTentativas", w.IntervaloTentativas());
    ini.EscreverInteiro(s, "Tentativas", w.Tentativas());
    ini.EscreverInteiro(s, "SSLType", static_cast<int>(w.SSLType()));
    ini.EscreverTexto(s, "QuebradeLinha", w.QuebradeLinha);
    ini.EscreverTexto(s, "PathSalvar", a.PathSalvar());
    ini.EscreverTexto(s, "PathSchemas", a.PathSchemas());
    ini.EscreverTexto(s, "IniServicos", a.IniServicos());
    ini.EscreverLogico(s, "SalvarArq", a.Salvar);
    ini.EscreverLogico(s, "AdicionarLiteral", a.AdicionarLiteral);
    ini.EscreverLogico(s, "SepararPorCNPJ", a.SepararPorCNPJ);
    ini.EscreverLogico(s, "SepararPorIE", a.SepararPorIE);
    ini.EscreverLogico(s, "SepararPorModelo", a.SepararPorModelo);
    ini.EscreverLogico(s, "SepararPorAno", a.SepararPorAno);
    ini.EscreverLogico(s, "SepararPorMes", a.SepararPorMes());
    ini.EscreverLogico(s, "SepararPorDia", a.SepararPorDia());
    ini.EscreverTexto(s, "Download.PathDownload", a.DownloadDFe.PathDownload);
    ini.EscreverLogico(s, "Download.SepararPorNome", a.DownloadDFe.SepararPorNome);
    if (const auto* mdfe = dynamic_cast<const TArquivosConfMDFe*>(&a)) {
        ini.EscreverLogico(s, "SalvarApenasMDFeProcessados", mdfe->SalvarApenasMDFeProcessados);
        ini.EscreverLogico(s, "EmissaoPathMDFe", mdfe->EmissaoPathMDFe);
        ini.EscreverLogico(s, "NormatizarMunicipios", mdfe->NormatizarMunicipios);
        ini.EscreverTexto(s, "PathMDFe", mdfe->PathMDFe);
        ini.EscreverTexto(s, "PathEvento", mdfe->PathEvento);
        ini.EscreverTexto(s, "PathArquivoMunicipios", mdfe->PathArquivoMunicipios);
    }
    ini.EscreverInteiro(s, "IdCSRT", FRespTec->IdCSRT);
    ini.EscreverTexto(s, "CSRT", FRespTec->CSRT);
}

void TConfiguracoes::LerIni(const TIniTexto& ini) {
    auto& g = *FGeral;
    auto& w = *FWebServices;
    auto& c = *FCertificados;
    auto& a = *FArquivos;
    g.SetSSLCryptLib(LerOrdem(ini, "DFe", "SSLCryptLib", g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt));
    g.SetSSLHttpLib(LerOrdem(ini, "DFe", "SSLHttpLib", g.SSLHttpLib(), TSSLHttpLib::httpIndy));
    g.SetSSLXmlSignLib(LerOrdem(ini, "DFe", "SSLXmlSignLib", g.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2));
    w.SetUF(ini.LerTexto("DFe", "UF", w.UF()));
    w.TimeZoneConf.Modo = LerOrdem(ini, "DFe", "TimeZone.Modo", w.TimeZoneConf.Modo, TTimeZoneModoDeteccao::tzManual,
                                   "0 = fuso do sistema, 1 = da UF, 2 = TimeZone.Str");
    w.TimeZoneConf.TimeZoneStr = ini.LerTexto("DFe", "TimeZone.Str", w.TimeZoneConf.TimeZoneStr);
    c.SetURLPFX(ini.LerTexto("DFe", "URLPFX", c.URLPFX()));
    c.SetArquivoPFX(ini.LerTexto("DFe", "ArquivoPFX", c.ArquivoPFX()));
    c.SetArquivoCA(ini.LerTexto("DFe", "ArquivoCA", c.ArquivoCA()));
    if (ini.ChaveExiste("DFe", "DadosPFX")) c.SetDadosPFX(DecodificarBase64(ini.LerTexto("DFe", "DadosPFX")));
    if (ini.ChaveExiste("DFe", "Senha")) {
        const std::string senha = DecodificarBase64(ini.LerTexto("DFe", "Senha"));
        c.SetSenha(ChaveCryptINI.empty() ? senha : Embaralhar(senha, ChaveCryptINI));
    }
    c.SetNumeroSerie(ini.LerTexto("DFe", "NumeroSerie", c.NumeroSerie()));
    c.VerificarValidade = ini.LerLogico("DFe", "VerificarValidade", c.VerificarValidade);
    w.SetProxyHost(ini.LerTexto("Proxy", "Servidor", w.ProxyHost()));
    w.SetProxyPort(ini.LerTexto("Proxy", "Porta", w.ProxyPort()));
    w.SetProxyUser(ini.LerTexto("Proxy", "Usuario", w.ProxyUser()));
    if (ini.ChaveExiste("Proxy", "Senha")) {
        const std::string chave = ChaveCryptINI.empty() ? w.ProxyHost() : ChaveCryptINI;
        const std::string senha = DecodificarBase64(ini.LerTexto("Proxy", "Senha"));
        w.SetProxyPass(chave.empty() ? senha : Embaralhar(senha, chave));
    }
    if (SessaoIni.empty()) return;
    const std::string& s = SessaoIni;
    g.FormaEmissao = LerOrdem(ini, s, "FormaEmissao", g.FormaEmissao, TkmrTipoEmissao::teOffLine);
    g.Salvar = ini.LerLogico(s, "SalvarGer", g.Salvar);
    g.ExibirErroSchema = ini.LerLogico(s, "ExibirErroSchema", g.ExibirErroSchema);
    g.SetFormatoAlerta(ini.LerTexto(s, "FormatoAlerta", g.FormatoAlerta()));
    g.RetirarAcentos = ini.LerLogico(s, "RetirarAcentos", g.RetirarAcentos);
    g.RetirarEspacos = ini.LerLogico(s, "RetirarEspacos", g.RetirarEspacos);
    g.IdentarXML = ini.LerLogico(s, "IdentarXML", g.IdentarXML);
    g.ValidarDigest = ini.LerLogico(s, "ValidarDigest", g.ValidarDigest);
    if (auto* mdfe = dynamic_cast<TGeralConfMDFe*>(&g))
        mdfe->VersaoDF = LerOrdem(ini, s, "VersaoDF", mdfe->VersaoDF, TVersaoMDFe::ve300, "0 = 1.00, 1 = 3.00");
    w.Ambiente = LerOrdem(ini, s, "Ambiente", w.Ambiente, TkmrTipoAmbiente::taHomologacao,
                          "0 = produção, 1 = homologação");
    w.Salvar = ini.LerLogico(s, "SalvarWS", w.Salvar);
    w.SetTimeOut(static_cast<int>(LerFaixa(ini, s, "Timeout", w.TimeOut(), 1, kUmaHoraMs, "milissegundos")));
    w.SetTimeOutPorThread(ini.LerLogico(s, "TimeoutPorThread", w.TimeOutPorThread()));
    w.Visualizar = ini.LerLogico(s, "Visualizar", w.Visualizar);
    w.AjustaAguardaConsultaRet = ini.LerLogico(s, "AjustaAguardaConsultaRet", w.AjustaAguardaConsultaRet);
    w.AguardarConsultaRet = static_cast<unsigned>(
        LerFaixa(ini, s, "AguardarConsultaRet", w.AguardarConsultaRet, 0, kUmaHoraMs, "milissegundos"));
    w.SetIntervaloTentativas(static_cast<unsigned>(
        LerFaixa(ini, s, "IntervaloTentativas", w.IntervaloTentativas(), 0, kUmaHoraMs, "milissegundos")));
    w.SetTentativas(static_cast<int>(LerFaixa(ini, s, "Tentativas", w.Tentativas(), 0, 1000)));
    w.SetSSLType(LerOrdem(ini, s, "SSLType", w.SSLType(), TSSLType::LT_SSHv2));
    w.QuebradeLinha = ini.LerTexto(s, "QuebradeLinha", w.QuebradeLinha);
    a.SetPathSalvar(ini.LerTexto(s, "PathSalvar", a.PathSalvar()));
    a.SetPathSchemas(ini.LerTexto(s, "PathSchemas", a.PathSchemas()));
    a.SetIniServicos(ini.LerTexto(s, "IniServicos", a.IniServicos()));
    a.Salvar = ini.LerLogico(s, "SalvarArq", a.Salvar);
    a.AdicionarLiteral = ini.LerLogico(s, "AdicionarLiteral", a.AdicionarLiteral);
    a.SepararPorCNPJ = ini.LerLogico(s, "SepararPorCNPJ", a.SepararPorCNPJ);
    a.SepararPorIE = ini.LerLogico(s, "SepararPorIE", a.SepararPorIE);
    a.SepararPorModelo = ini.LerLogico(s, "SepararPorModelo", a.SepararPorModelo);
    a.SepararPorAno = ini.LerLogico(s, "SepararPorAno", a.SepararPorAno);
    a.SetSepararPorMes(ini.LerLogico(s, "SepararPorMes", a.SepararPorMes()));
    a.SetSepararPorDia(ini.LerLogico(s, "SepararPorDia", a.SepararPorDia()));
    a.DownloadDFe.PathDownload = ini.LerTexto(s, "Download.PathDownload", a.DownloadDFe.PathDownload);
    a.DownloadDFe.SepararPorNome = ini.LerLogico(s, "Download.SepararPorNome", a.DownloadDFe.SepararPorNome);
    if (auto* mdfe = dynamic_cast<TArquivosConfMDFe*>(&a)) {
        mdfe->SalvarApenasMDFeProcessados = ini.LerLogico(s, "SalvarApenasMDFeProcessados", mdfe->SalvarApenasMDFeProcessados);
        mdfe->EmissaoPathMDFe = ini.LerLogico(s, "EmissaoPathMDFe", mdfe->EmissaoPathMDFe);
        mdfe->NormatizarMunicipios = ini.LerLogico(s, "NormatizarMunicipios", mdfe->NormatizarMunicipios);
        mdfe->PathMDFe = ini.LerTexto(s, "PathMDFe", mdfe->PathMDFe);
        mdfe->PathEvento = ini.LerTexto(s, "PathEvento", mdfe->PathEvento);
        mdfe->PathArquivoMunicipios = ini.LerTexto(s, "PathArquivoMunicipios", mdfe->PathArquivoMunicipios);
    }
    FRespTec->IdCSRT = static_cast<int>(LerFaixa(ini, s, "IdCSRT", FRespTec->IdCSRT, 0, 99));
    FRespTec->CSRT = ini.LerTexto(s, "CSRT", FRespTec->CSRT);
}

}  // namespace lumo
