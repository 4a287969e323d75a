#include "engine/CamposConfiguracao.h"

#include <optional>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/Texto.h"
#include "engine/Configuracoes.h"

namespace lumo {

namespace {

constexpr long long kUmaHoraMs = 3600 * 1000;

// XOR com a chave repetida; o byte igual ao da chave fica como está.
std::string Embaralhar(const std::string& dados, const std::string& chave) {
    std::string saida(dados);
    for (std::size_t i = 0; i < saida.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (saida[i] != k) saida[i] = static_cast<char>(saida[i] ^ k);
    }
    return saida;
}

template <class T>
using Leitor = std::function<T(const TConfiguracoes&)>;
template <class T>
using Escritor = std::function<void(TConfiguracoes&, T)>;

template <class T>
TCampoConfiguracao Campo(const char* secao, const char* chave, Leitor<T> ler, Escritor<T> escrever,
                         std::function<void(TIniTexto&, const std::string&, const char*, const T&)> gravar,
                         std::function<std::optional<T>(const TIniTexto&, const std::string&, const char*)> lerIni) {
    return {secao, chave, [ler, escrever](const TConfiguracoes& de, TConfiguracoes& para) { escrever(para, ler(de)); },
            [ler, gravar, chave](const TConfiguracoes& c, TIniTexto& ini, const std::string& s) {
                gravar(ini, s, chave, ler(c));
            },
            [escrever, lerIni, chave](TConfiguracoes& c, const TIniTexto& ini, const std::string& s) {
                if (auto valor = lerIni(ini, s, chave)) escrever(c, *valor);
            }};
}

TCampoConfiguracao Texto(const char* secao, const char* chave, Leitor<std::string> ler,
                         Escritor<std::string> escrever) {
    return Campo<std::string>(
        secao, chave, std::move(ler), std::move(escrever),
        [](TIniTexto& ini, const std::string& s, const char* k, const std::string& v) { ini.EscreverTexto(s, k, v); },
        [](const TIniTexto& ini, const std::string& s, const char* k) -> std::optional<std::string> {
            if (!ini.ChaveExiste(s, k)) return std::nullopt;
            return ini.LerTexto(s, k);
        });
}

TCampoConfiguracao Logico(const char* secao, const char* chave, Leitor<bool> ler, Escritor<bool> escrever) {
    return Campo<bool>(
        secao, chave, std::move(ler), std::move(escrever),
        [](TIniTexto& ini, const std::string& s, const char* k, const bool& v) { ini.EscreverLogico(s, k, v); },
        [](const TIniTexto& ini, const std::string& s, const char* k) -> std::optional<bool> {
            if (!ini.ChaveExiste(s, k)) return std::nullopt;
            return ini.LerLogico(s, k, false);
        });
}

TCampoConfiguracao Faixa(const char* secao, const char* chave, Leitor<long long> ler, Escritor<long long> escrever,
                         long long minimo, long long maximo, const char* significado = nullptr) {
    return Campo<long long>(
        secao, chave, std::move(ler), std::move(escrever),
        [](TIniTexto& ini, const std::string& s, const char* k, const long long& v) {
            ini.EscreverInteiro(s, k, static_cast<int>(v));
        },
        [minimo, maximo, significado](const TIniTexto& ini, const std::string& s, const char* k) {
            return ini.LerFaixa(s, k, minimo, maximo, significado);
        });
}

// Enumeração gravada pelo número de ordem.
template <class E>
TCampoConfiguracao Ordem(const char* secao, const char* chave, Leitor<E> ler, Escritor<E> escrever, E ultimo,
                         const char* significado = nullptr) {
    return Faixa(
        secao, chave, [ler](const TConfiguracoes& c) { return static_cast<long long>(ler(c)); },
        [escrever](TConfiguracoes& c, long long v) { escrever(c, static_cast<E>(v)); }, 0,
        static_cast<long long>(ultimo), significado);
}

TCampoConfiguracao SoCopia(std::function<void(const TConfiguracoes&, TConfiguracoes&)> copiar) {
    return {"", "", std::move(copiar), {}, {}};
}

// Senha embaralhada com a chave do INI; sem chave, não é gravada (nunca em claro). Na
// leitura da do proxy sem chave, o servidor do proxy serve de chave, como sempre foi.
TCampoConfiguracao Senha(const char* secao, Leitor<std::string> ler, Escritor<std::string> escrever,
                         bool chaveDoProxy) {
    return {secao, "Senha",
            [ler, escrever](const TConfiguracoes& de, TConfiguracoes& para) { escrever(para, ler(de)); },
            [ler](const TConfiguracoes& c, TIniTexto& ini, const std::string& s) {
                if (!c.ChaveCryptINI.empty())
                    ini.EscreverTexto(s, "Senha", CodificarBase64(Embaralhar(ler(c), c.ChaveCryptINI)));
            },
            [escrever, chaveDoProxy](TConfiguracoes& c, const TIniTexto& ini, const std::string& s) {
                if (!ini.ChaveExiste(s, "Senha")) return;
                const std::string chave =
                    c.ChaveCryptINI.empty() && chaveDoProxy ? c.WebServices().ProxyHost() : c.ChaveCryptINI;
                const std::string senha = DecodificarBase64(ini.LerTexto(s, "Senha"));
                escrever(c, chave.empty() ? senha : Embaralhar(senha, chave));
            }};
}

std::vector<TCampoConfiguracao> Comuns() {
    using C = TConfiguracoes;
    return {
        Ordem<TSSLCryptLib>(
            "DFe", "SSLCryptLib", [](const C& c) { return c.Geral().SSLCryptLib(); },
            [](C& c, TSSLCryptLib v) { c.Geral().SetSSLCryptLib(v); }, TSSLCryptLib::cryWinCrypt),
        Ordem<TSSLHttpLib>(
            "DFe", "SSLHttpLib", [](const C& c) { return c.Geral().SSLHttpLib(); },
            [](C& c, TSSLHttpLib v) { c.Geral().SetSSLHttpLib(v); }, TSSLHttpLib::httpIndy),
        Ordem<TSSLXmlSignLib>(
            "DFe", "SSLXmlSignLib", [](const C& c) { return c.Geral().SSLXmlSignLib(); },
            [](C& c, TSSLXmlSignLib v) { c.Geral().SetSSLXmlSignLib(v); }, TSSLXmlSignLib::xsLibXml2),
        Texto(
            "DFe", "UF", [](const C& c) { return c.WebServices().UF(); },
            [](C& c, std::string v) { c.WebServices().SetUF(v); }),
        Ordem<TTimeZoneModoDeteccao>(
            "DFe", "TimeZone.Modo", [](const C& c) { return c.WebServices().TimeZoneConf.Modo; },
            [](C& c, TTimeZoneModoDeteccao v) { c.WebServices().TimeZoneConf.Modo = v; },
            TTimeZoneModoDeteccao::tzManual, "0 = fuso do sistema, 1 = da UF, 2 = TimeZone.Str"),
        Texto(
            "DFe", "TimeZone.Str", [](const C& c) { return c.WebServices().TimeZoneConf.TimeZoneStr; },
            [](C& c, std::string v) { c.WebServices().TimeZoneConf.TimeZoneStr = v; }),
        Texto(
            "DFe", "URLPFX", [](const C& c) { return c.Certificados().URLPFX(); },
            [](C& c, std::string v) { c.Certificados().SetURLPFX(v); }),
        Texto(
            "DFe", "ArquivoPFX", [](const C& c) { return c.Certificados().ArquivoPFX(); },
            [](C& c, std::string v) { c.Certificados().SetArquivoPFX(v); }),
        Texto(
            "DFe", "ArquivoCA", [](const C& c) { return c.Certificados().ArquivoCA(); },
            [](C& c, std::string v) { c.Certificados().SetArquivoCA(v); }),
        Texto(
            "DFe", "PastaRaizes", [](const C& c) { return c.Certificados().PastaRaizes; },
            [](C& c, std::string v) { c.Certificados().PastaRaizes = v; }),
        Texto(
            "DFe", "DadosPFX", [](const C& c) { return CodificarBase64(c.Certificados().DadosPFX()); },
            [](C& c, std::string v) { c.Certificados().SetDadosPFX(DecodificarBase64(v)); }),
        Senha(
            "DFe", [](const C& c) { return c.Certificados().Senha(); },
            [](C& c, std::string v) { c.Certificados().SetSenha(v); }, false),
        Texto(
            "DFe", "NumeroSerie", [](const C& c) { return c.Certificados().NumeroSerie(); },
            [](C& c, std::string v) { c.Certificados().SetNumeroSerie(v); }),
        Texto(
            "DFe", "ModuloPKCS11", [](const C& c) { return c.Certificados().ModuloPKCS11(); },
            [](C& c, std::string v) { c.Certificados().SetModuloPKCS11(v); }),
        Logico(
            "DFe", "VerificarValidade", [](const C& c) { return c.Certificados().VerificarValidade; },
            [](C& c, bool v) { c.Certificados().VerificarValidade = v; }),
        Texto(
            "Proxy", "Servidor", [](const C& c) { return c.WebServices().ProxyHost(); },
            [](C& c, std::string v) { c.WebServices().SetProxyHost(v); }),
        Texto(
            "Proxy", "Porta", [](const C& c) { return c.WebServices().ProxyPort(); },
            [](C& c, std::string v) { c.WebServices().SetProxyPort(v); }),
        Texto(
            "Proxy", "Usuario", [](const C& c) { return c.WebServices().ProxyUser(); },
            [](C& c, std::string v) { c.WebServices().SetProxyUser(v); }),
        Senha(
            "Proxy", [](const C& c) { return c.WebServices().ProxyPass(); },
            [](C& c, std::string v) { c.WebServices().SetProxyPass(v); }, true),
        Ordem<TkmrTipoEmissao>(
            "", "FormaEmissao", [](const C& c) { return c.Geral().FormaEmissao; },
            [](C& c, TkmrTipoEmissao v) { c.Geral().FormaEmissao = v; }, TkmrTipoEmissao::teOffLine),
        Logico(
            "", "SalvarGer", [](const C& c) { return c.Geral().Salvar; }, [](C& c, bool v) { c.Geral().Salvar = v; }),
        Logico(
            "", "ExibirErroSchema", [](const C& c) { return c.Geral().ExibirErroSchema; },
            [](C& c, bool v) { c.Geral().ExibirErroSchema = v; }),
        Texto(
            "", "FormatoAlerta", [](const C& c) { return c.Geral().FormatoAlerta(); },
            [](C& c, std::string v) { c.Geral().SetFormatoAlerta(v); }),
        Logico(
            "", "RetirarAcentos", [](const C& c) { return c.Geral().RetirarAcentos; },
            [](C& c, bool v) { c.Geral().RetirarAcentos = v; }),
        Logico(
            "", "RetirarEspacos", [](const C& c) { return c.Geral().RetirarEspacos; },
            [](C& c, bool v) { c.Geral().RetirarEspacos = v; }),
        Logico(
            "", "IdentarXML", [](const C& c) { return c.Geral().IdentarXML; },
            [](C& c, bool v) { c.Geral().IdentarXML = v; }),
        Logico(
            "", "ValidarDigest", [](const C& c) { return c.Geral().ValidarDigest; },
            [](C& c, bool v) { c.Geral().ValidarDigest = v; }),
        Ordem<TkmrTipoAmbiente>(
            "", "Ambiente", [](const C& c) { return c.WebServices().Ambiente; },
            [](C& c, TkmrTipoAmbiente v) { c.WebServices().Ambiente = v; }, TkmrTipoAmbiente::taHomologacao,
            "0 = produção, 1 = homologação"),
        Logico(
            "", "SalvarWS", [](const C& c) { return c.WebServices().Salvar; },
            [](C& c, bool v) { c.WebServices().Salvar = v; }),
        Faixa(
            "", "Timeout", [](const C& c) { return static_cast<long long>(c.WebServices().TimeOut()); },
            [](C& c, long long v) { c.WebServices().SetTimeOut(static_cast<int>(v)); }, 1, kUmaHoraMs, "milissegundos"),
        Logico(
            "", "TimeoutPorThread", [](const C& c) { return c.WebServices().TimeOutPorThread(); },
            [](C& c, bool v) { c.WebServices().SetTimeOutPorThread(v); }),
        Logico(
            "", "Visualizar", [](const C& c) { return c.WebServices().Visualizar; },
            [](C& c, bool v) { c.WebServices().Visualizar = v; }),
        Logico(
            "", "AjustaAguardaConsultaRet", [](const C& c) { return c.WebServices().AjustaAguardaConsultaRet; },
            [](C& c, bool v) { c.WebServices().AjustaAguardaConsultaRet = v; }),
        Faixa(
            "", "AguardarConsultaRet",
            [](const C& c) { return static_cast<long long>(c.WebServices().AguardarConsultaRet); },
            [](C& c, long long v) { c.WebServices().AguardarConsultaRet = static_cast<unsigned>(v); }, 0, kUmaHoraMs,
            "milissegundos"),
        Faixa(
            "", "IntervaloTentativas",
            [](const C& c) { return static_cast<long long>(c.WebServices().IntervaloTentativas()); },
            [](C& c, long long v) { c.WebServices().SetIntervaloTentativas(static_cast<unsigned>(v)); }, 0, kUmaHoraMs,
            "milissegundos"),
        Faixa(
            "", "Tentativas", [](const C& c) { return static_cast<long long>(c.WebServices().Tentativas()); },
            [](C& c, long long v) { c.WebServices().SetTentativas(static_cast<int>(v)); }, 0, 1000),
        Ordem<TSSLType>(
            "", "SSLType", [](const C& c) { return c.WebServices().SSLType(); },
            [](C& c, TSSLType v) { c.WebServices().SetSSLType(v); }, TSSLType::LT_SSHv2),
        Texto(
            "", "QuebradeLinha", [](const C& c) { return c.WebServices().QuebradeLinha; },
            [](C& c, std::string v) { c.WebServices().QuebradeLinha = v; }),
        Texto(
            "", "PathSalvar", [](const C& c) { return c.Arquivos().PathSalvar(); },
            [](C& c, std::string v) { c.Arquivos().SetPathSalvar(v); }),
        Texto(
            "", "PathSchemas", [](const C& c) { return c.Arquivos().PathSchemas(); },
            [](C& c, std::string v) { c.Arquivos().SetPathSchemas(v); }),
        Texto(
            "", "IniServicos", [](const C& c) { return c.Arquivos().IniServicos(); },
            [](C& c, std::string v) { c.Arquivos().SetIniServicos(v); }),
        Logico(
            "", "SalvarArq", [](const C& c) { return c.Arquivos().Salvar; },
            [](C& c, bool v) { c.Arquivos().Salvar = v; }),
        Logico(
            "", "AdicionarLiteral", [](const C& c) { return c.Arquivos().AdicionarLiteral; },
            [](C& c, bool v) { c.Arquivos().AdicionarLiteral = v; }),
        Logico(
            "", "SepararPorCNPJ", [](const C& c) { return c.Arquivos().SepararPorCNPJ; },
            [](C& c, bool v) { c.Arquivos().SepararPorCNPJ = v; }),
        Logico(
            "", "SepararPorIE", [](const C& c) { return c.Arquivos().SepararPorIE; },
            [](C& c, bool v) { c.Arquivos().SepararPorIE = v; }),
        Logico(
            "", "SepararPorModelo", [](const C& c) { return c.Arquivos().SepararPorModelo; },
            [](C& c, bool v) { c.Arquivos().SepararPorModelo = v; }),
        Logico(
            "", "SepararPorAno", [](const C& c) { return c.Arquivos().SepararPorAno; },
            [](C& c, bool v) { c.Arquivos().SepararPorAno = v; }),
        Logico(
            "", "SepararPorMes", [](const C& c) { return c.Arquivos().SepararPorMes(); },
            [](C& c, bool v) { c.Arquivos().SetSepararPorMes(v); }),
        Logico(
            "", "SepararPorDia", [](const C& c) { return c.Arquivos().SepararPorDia(); },
            [](C& c, bool v) { c.Arquivos().SetSepararPorDia(v); }),
        Texto(
            "", "Download.PathDownload", [](const C& c) { return c.Arquivos().DownloadDFe.PathDownload; },
            [](C& c, std::string v) { c.Arquivos().DownloadDFe.PathDownload = v; }),
        Logico(
            "", "Download.SepararPorNome", [](const C& c) { return c.Arquivos().DownloadDFe.SepararPorNome; },
            [](C& c, bool v) { c.Arquivos().DownloadDFe.SepararPorNome = v; }),
        Faixa(
            "", "IdCSRT", [](const C& c) { return static_cast<long long>(c.RespTec().IdCSRT); },
            [](C& c, long long v) { c.RespTec().IdCSRT = static_cast<int>(v); }, 0, 99),
        Texto(
            "", "CSRT", [](const C& c) { return c.RespTec().CSRT; }, [](C& c, std::string v) { c.RespTec().CSRT = v; }),
        // Fora do INI: a tabela de endereços carregada, o recurso dela, a chave das senhas e a
        // ordem das pastas já composta.
        SoCopia([](const C& de, C& para) {
            para.WebServices().Params = de.WebServices().Params;
            para.WebServices().ResourceName = de.WebServices().ResourceName;
            para.ChaveCryptINI = de.ChaveCryptINI;
            para.Arquivos().OrdenacaoPath = de.Arquivos().OrdenacaoPath;
        }),
    };
}

// Os campos só do MDF-e: a configuração dona da tabela é sempre uma TConfiguracoesMDFe.
std::vector<TCampoConfiguracao> DoMDFe() {
    using C = TConfiguracoes;
    const auto geral = [](const C& c) -> TGeralConfMDFe& { return static_cast<const TConfiguracoesMDFe&>(c).Geral(); };
    const auto arq = [](const C& c) -> TArquivosConfMDFe& {
        return static_cast<const TConfiguracoesMDFe&>(c).Arquivos();
    };
    return {
        Ordem<TVersaoMDFe>(
            "", "VersaoDF", [geral](const C& c) { return geral(c).VersaoDF; },
            [geral](C& c, TVersaoMDFe v) { geral(c).VersaoDF = v; }, TVersaoMDFe::ve300, "0 = 1.00, 1 = 3.00"),
        Logico(
            "", "SalvarApenasMDFeProcessados", [arq](const C& c) { return arq(c).SalvarApenasMDFeProcessados; },
            [arq](C& c, bool v) { arq(c).SalvarApenasMDFeProcessados = v; }),
        Logico(
            "", "EmissaoPathMDFe", [arq](const C& c) { return arq(c).EmissaoPathMDFe; },
            [arq](C& c, bool v) { arq(c).EmissaoPathMDFe = v; }),
        Logico(
            "", "NormatizarMunicipios", [arq](const C& c) { return arq(c).NormatizarMunicipios; },
            [arq](C& c, bool v) { arq(c).NormatizarMunicipios = v; }),
        Texto(
            "", "PathMDFe", [arq](const C& c) { return arq(c).PathMDFe; },
            [arq](C& c, std::string v) { arq(c).PathMDFe = v; }),
        Texto(
            "", "PathEvento", [arq](const C& c) { return arq(c).PathEvento; },
            [arq](C& c, std::string v) { arq(c).PathEvento = v; }),
        Texto(
            "", "PathArquivoMunicipios", [arq](const C& c) { return arq(c).PathArquivoMunicipios; },
            [arq](C& c, std::string v) { arq(c).PathArquivoMunicipios = v; }),
    };
}

}  // namespace

const std::vector<TCampoConfiguracao>& CamposConfiguracao() {
    static const std::vector<TCampoConfiguracao> campos = Comuns();
    return campos;
}

const std::vector<TCampoConfiguracao>& CamposConfiguracaoMDFe() {
    static const std::vector<TCampoConfiguracao> campos = [] {
        auto todos = Comuns();
        for (auto& campo : DoMDFe()) todos.push_back(std::move(campo));
        return todos;
    }();
    return campos;
}

}  // namespace lumo
