#include "app/logica/Ajustes.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "core/Arquivo.h"
#include "core/Hash.h"
#include "core/Ini.h"
#include "core/Pastas.h"
#include "core/SegredoLocal.h"
#include "core/Texto.h"
#include "security/TiposSSL.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace {

template <std::size_t N>
QStringList DosNomes(const char* const (&nomes)[N]) {
    return QStringList(std::begin(nomes), std::end(nomes));
}

}  // namespace

const QStringList kListaSSLLib = DosNomes(kNomesSSLLib);
const QStringList kListaCryptLib = DosNomes(kNomesSSLCryptLib);
const QStringList kListaHttpLib = DosNomes(kNomesSSLHttpLib);
const QStringList kListaXmlSignLib = DosNomes(kNomesSSLXmlSignLib);
const QStringList kListaSSLType = DosNomes(kNomesSSLType);
const QStringList kListaFormaEmissao{"teNormal", "teContingencia", "teSCAN",  "teDPEC",   "teFSDA",
                                     "teSVCAN",  "teSVCRS",        "teSVCSP", "teOffLine"};
const QStringList kListaVersaoDF{"ve100", "ve300"};
const QStringList kListaUF{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
const QStringList kListaAmbiente{"Produção", "Homologação"};
const QStringList kListaDAMDFE{"Retrato", "Paisagem"};

namespace {

namespace fs = std::filesystem;
using enum TAjuste;
using enum TTipoAjuste;

std::function<QVariant(const TAjustes&)> Fixo(QVariant valor) {
    return [valor](const TAjustes&) { return valor; };
}

TDeclaracaoAjuste T(TAjuste id, const char* secao, const char* chave, TTipoAjuste tipo = Texto,
                    QVariant padrao = QString()) {
    return {id, secao, chave, tipo, Fixo(tipo == Logico && padrao.toString().isEmpty() ? QVariant(false) : padrao)};
}

TDeclaracaoAjuste B(TAjuste id, const char* secao, const char* chave, bool padrao = false) {
    return T(id, secao, chave, Logico, padrao);
}

// Uma lista com o item `padrao` escolhido na primeira partida.
TDeclaracaoAjuste L(TAjuste id, const char* secao, const char* chave, const QStringList& itens,
                    const char* padrao = nullptr) {
    return {id, secao, chave, Lista, Fixo(padrao ? static_cast<int>(itens.indexOf(padrao)) : 0), &itens};
}

std::vector<TDeclaracaoAjuste> Montar() {
    // Na primeira partida, as bibliotecas que existem nesta plataforma (OpenSSL e xmlsec), a
    // versão que a autoridade aceita hoje (3.00) e o ambiente de testes: um manifesto emitido
    // por engano em produção é documento fiscal.
    std::vector<TDeclaracaoAjuste> d = {
        L(SSLLib, "Certificado", "SSLLib", kListaSSLLib, "libOpenSSL"),
        L(CryptLib, "Certificado", "CryptLib", kListaCryptLib, "cryOpenSSL"),
        L(HttpLib, "Certificado", "HttpLib", kListaHttpLib, "httpOpenSSL"),
        L(XmlSignLib, "Certificado", "XmlSignLib", kListaXmlSignLib, "xsXmlSec"),
        T(CertificadoCaminho, "Certificado", "Caminho"),
        T(CertificadoSenha, "Certificado", "Senha", Senha),
        T(CertificadoNumSerie, "Certificado", "NumSerie"),
        T(ModuloPKCS11, "Certificado", "ModuloPKCS11"),
        B(AtualizarXML, "Geral", "AtualizarXML", true),
        B(ExibirErroSchema, "Geral", "ExibirErroSchema", true),
        T(FormatoAlerta, "Geral", "FormatoAlerta", Texto,
          QString("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.")),
        L(FormaEmissao, "Geral", "FormaEmissao", kListaFormaEmissao),
        L(VersaoDF, "Geral", "VersaoDF", kListaVersaoDF, "ve300"),
        B(RetirarAcentos, "Geral", "RetirarAcentos", true),
        B(SalvarEnvioEResposta, "Geral", "Salvar", true),
        {PathSalvar, "Geral", "PathSalvar", Texto,
         [](const TAjustes& a) { return QVariant(a.PastaDoPrograma() + "Logs"); }},
        {PathSchemas, "Geral", "PathSchemas", Texto,
         [](const TAjustes& a) { return QVariant(a.PastaDosSchemasPadrao()); }},
        {UF, "WebService", "UF", Lista, Fixo(QString("SP")), &kListaUF, true},
        L(Ambiente, "WebService", "Ambiente", kListaAmbiente, "Homologação"),
        B(Visualizar, "WebService", "Visualizar"),
        B(SalvarSOAP, "WebService", "SalvarSOAP"),
        B(AjustarAguardar, "WebService", "AjustarAut"),
        T(Aguardar, "WebService", "Aguardar", Texto, QString("0")),
        T(Tentativas, "WebService", "Tentativas", Texto, QString("5")),
        T(Intervalo, "WebService", "Intervalo", Texto, QString("0")),
        {TimeOut, "WebService", "TimeOut", Numero, Fixo(kTimeOutPadrao), nullptr, false, 1000, 999999, 10},
        L(SSLType, "WebService", "SSLType", kListaSSLType),
        T(ArquivoServicos, "WebService", "ArquivoServicos"),
        T(ArquivoCA, "WebService", "ArquivoCA"),
        T(ProxyHost, "Proxy", "Host"),
        T(ProxyPorta, "Proxy", "Porta"),
        T(ProxyUsuario, "Proxy", "User"),
        T(ProxySenha, "Proxy", "Pass", Senha),
        B(SalvarEmPastas, "Arquivos", "Salvar"),
        B(PastaMensal, "Arquivos", "PastaMensal"),
        B(AdicionarLiteral, "Arquivos", "AddLiteral"),
        B(EmissaoPathMDFe, "Arquivos", "EmissaoPathMDFe"),
        B(SalvarPathEvento, "Arquivos", "SalvarPathEvento"),
        B(SepararPorCNPJ, "Arquivos", "SepararPorCNPJ"),
        B(SepararPorModelo, "Arquivos", "SepararPorModelo"),
        T(PathMDFe, "Arquivos", "PathMDFe"),
        T(PathEvento, "Arquivos", "PathEvento"),
        T(EmitenteCNPJ, "Emitente", "CNPJ"),
        T(EmitenteIE, "Emitente", "IE"),
        T(EmitenteRazao, "Emitente", "RazaoSocial"),
        T(EmitenteFantasia, "Emitente", "Fantasia"),
        T(EmitenteFone, "Emitente", "Fone"),
        T(EmitenteCEP, "Emitente", "CEP"),
        T(EmitenteLogradouro, "Emitente", "Logradouro"),
        T(EmitenteNumero, "Emitente", "Numero"),
        T(EmitenteComplemento, "Emitente", "Complemento"),
        T(EmitenteBairro, "Emitente", "Bairro"),
        T(EmitenteCodCidade, "Emitente", "CodCidade"),
        T(EmitenteCidade, "Emitente", "Cidade"),
        T(EmitenteUF, "Emitente", "UF"),
        T(SmtpHost, "Email", "Host"),
        T(SmtpPorta, "Email", "Port"),
        T(SmtpUsuario, "Email", "User"),
        T(SmtpSenha, "Email", "Pass", Senha),
        T(EmailAssunto, "Email", "Assunto"),
        B(EmailSSL, "Email", "SSL"),
        T(EmailMensagem, "Email", "Mensagem", Memo),
        L(TipoDAMDFE, "DAMDFE", "Tipo", kListaDAMDFE),
        T(LogoMarca, "DAMDFE", "LogoMarca"),
    };
    for (std::size_t i = 0; i < d.size(); ++i)
        if (static_cast<std::size_t>(d[i].Id) != i)
            throw std::logic_error(std::string("Ajuste fora da ordem: [") + d[i].Secao + "] " + d[i].Chave);
    return d;
}

std::optional<long long> Inteiro(std::string_view texto) {
    long long n = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (texto.empty() || r.ec != std::errc() || r.ptr != texto.data() + texto.size()) return std::nullopt;
    return n;
}

// Como a função de perfil do Windows: número vale (0 falso, outro verdadeiro); texto que
// não é número, o padrão.
bool LerLogico(const TIniTexto& ini, const char* secao, const char* chave, bool padrao) {
    if (!ini.ChaveExiste(secao, chave)) return padrao;
    const auto n = Inteiro(Aparar(ini.LerTexto(secao, chave)));
    return n ? *n != 0 : padrao;
}

// A mensagem em bytes Windows-1252, cada linha terminada por CR LF, dois dígitos
// hexadecimais maiúsculos por byte.
std::string HexDaMensagem(const QString& texto) {
    if (texto.isEmpty()) return {};
    std::string bytes;
    for (const QString& linha : texto.split('\n')) bytes += Utf8ParaWin1252(S(linha)) + "\r\n";
    return CodificarHex(bytes);
}

QString MensagemDoHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned valor = 0;
        const auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, valor, 16);
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) break;
        bytes += static_cast<char>(valor);
    }
    QStringList linhas = QString::fromStdString(Win1252ParaUtf8(bytes)).split("\r\n");
    if (!linhas.isEmpty() && linhas.back().isEmpty()) linhas.removeLast();
    return linhas.join('\n');
}

QVariant Ler(const TDeclaracaoAjuste& d, const TIniTexto& ini, const QVariant& padrao) {
    switch (d.Tipo) {
        case Texto:
        case Senha:
            return QString::fromStdString(ini.LerTexto(d.Secao, d.Chave, S(padrao.toString())));
        case Logico:
            return LerLogico(ini, d.Secao, d.Chave, padrao.toBool());
        case Lista: {
            if (d.PorTexto)
                return static_cast<int>(
                    d.Itens->indexOf(QString::fromStdString(ini.LerTexto(d.Secao, d.Chave, S(padrao.toString())))));
            const long long i = ini.LerInteiro(d.Secao, d.Chave, padrao.toInt());
            return i >= 0 && i < d.Itens->size() ? static_cast<int>(i) : -1;
        }
        case Numero:
            return static_cast<int>(
                std::clamp<long long>(ini.LerInteiro(d.Secao, d.Chave, padrao.toInt()), d.Minimo, d.Maximo));
        case Memo:
            return MensagemDoHex(ini.LerTexto(d.Secao, d.Chave));
    }
    return padrao;
}

}  // namespace

const std::vector<TDeclaracaoAjuste>& DeclaracoesDosAjustes() {
    static const std::vector<TDeclaracaoAjuste> declaracoes = Montar();
    return declaracoes;
}

const TDeclaracaoAjuste& Declaracao(TAjuste ajuste) {
    return DeclaracoesDosAjustes().at(static_cast<std::size_t>(ajuste));
}

TAjustes::TAjustes(const std::string& pastaDoPrograma, std::string pasta, std::string nomeDoPrograma,
                   std::string arquivoChave)
    : FPastaDoPrograma(QString::fromStdString(ComBarra(pastaDoPrograma))),
      FPasta(std::move(pasta)),
      FNomeDoPrograma(std::move(nomeDoPrograma)),
      FArquivoChave(std::move(arquivoChave)) {
    for (const auto& d : DeclaracoesDosAjustes()) FValores[d.Id] = d.Padrao(*this);
}

const QVariant& TAjustes::Valor(TAjuste ajuste) const {
    return FValores.at(ajuste);
}

void TAjustes::Definir(TAjuste ajuste, const QVariant& valor) {
    FValores[ajuste] = valor;
}

QString TAjustes::TextoDaLista(TAjuste ajuste) const {
    const QStringList& itens = *Declaracao(ajuste).Itens;
    const int i = Indice(ajuste);
    return i >= 0 && i < itens.size() ? itens[i] : QString();
}

QString TAjustes::PastaDosSchemasPadrao() const {
    const auto versao = FValores.find(VersaoDF);
    const int i = versao == FValores.end() ? 1 : versao->second.toInt();
    return QString::fromStdString(PastaDeDados("Schemas")) + "/" + (i == 0 ? "ve100" : "ve300");
}

std::string TAjustes::ArquivoIni() const {
    return (fs::path(FPasta) / (FNomeDoPrograma + ".ini")).string();
}

std::string TAjustes::Marcador(const char* nome) const {
    return (fs::path(FPasta) / nome).string();
}

QStringList TAjustes::Carregar() {
    FModoEnvio = fs::exists(Marcador(kMarcadorModoEnvio));
    FSemBordas = fs::exists(Marcador(kMarcadorSemBordas));
    const std::string arquivo = ArquivoIni();
    const TIniTexto ini(fs::exists(arquivo) ? LerArquivoLimitado(arquivo) : std::string());
    QStringList ilegiveis;
    for (const auto& d : DeclaracoesDosAjustes()) {
        QVariant& valor = FValores[d.Id];
        valor = Ler(d, ini, d.Padrao(*this));
        if (d.Tipo != Senha) continue;
        const auto revelada = RevelarSegredo(S(valor.toString()), FArquivoChave);
        valor = QString::fromStdString(revelada.value_or(std::string()));
        if (!revelada) ilegiveis << QString("[%1] %2").arg(d.Secao, d.Chave);
    }
    return ilegiveis;
}

void TAjustes::Salvar() const {
    const std::string arquivo = ArquivoIni();
    TIniTexto ini(fs::exists(arquivo) ? LerArquivoLimitado(arquivo) : std::string());
    for (const auto& d : DeclaracoesDosAjustes()) {
        const QVariant& valor = Valor(d.Id);
        switch (d.Tipo) {
            case TTipoAjuste::Texto:
                ini.EscreverTexto(d.Secao, d.Chave, S(valor.toString()));
                break;
            case Senha:
                ini.EscreverTexto(d.Secao, d.Chave, ProtegerSegredo(S(valor.toString()), FArquivoChave));
                break;
            case Logico:
                ini.EscreverInteiro(d.Secao, d.Chave, valor.toBool() ? 1 : 0);
                break;
            case Lista:
                if (d.PorTexto)
                    ini.EscreverTexto(d.Secao, d.Chave, S(TextoDaLista(d.Id)));
                else
                    ini.EscreverInteiro(d.Secao, d.Chave, valor.toInt());
                break;
            case Numero:
                ini.EscreverInteiro(d.Secao, d.Chave, valor.toInt());
                break;
            case Memo:
                ini.EscreverTexto(d.Secao, d.Chave, HexDaMensagem(valor.toString()));
                break;
        }
    }
    GravarArquivoAtomico(arquivo, ini.Texto());
}

void TAjustes::MarcarModoEnvio(bool marcado) {
    if (marcado)
        GravarArquivoAtomico(Marcador(kMarcadorModoEnvio), "");
    else
        fs::remove(Marcador(kMarcadorModoEnvio));
    FModoEnvio = marcado;
}

void TAjustes::MarcarSemBordas(bool marcado) {
    if (marcado) {
        GravarArquivoAtomico(Marcador(kMarcadorSemBordas), "");
    } else {
        std::error_code ignorado;
        fs::remove(Marcador(kMarcadorSemBordas), ignorado);
    }
    FSemBordas = marcado;
}

TkmrTipoAmbiente TAjustes::Ambiente() const {
    return Indice(TAjuste::Ambiente) == kListaAmbiente.indexOf("Produção") ? TkmrTipoAmbiente::taProducao
                                                                           : TkmrTipoAmbiente::taHomologacao;
}

std::string TAjustes::Utf8(TAjuste ajuste) const {
    return S(Texto(ajuste));
}

TDadosEmitente TAjustes::Emitente() const {
    return {Utf8(EmitenteCNPJ),        Utf8(EmitenteIE),     Utf8(EmitenteRazao),      Utf8(EmitenteFantasia),
            Utf8(EmitenteFone),        Utf8(EmitenteCEP),    Utf8(EmitenteLogradouro), Utf8(EmitenteNumero),
            Utf8(EmitenteComplemento), Utf8(EmitenteBairro), Utf8(EmitenteCodCidade),  Utf8(EmitenteCidade),
            Utf8(EmitenteUF)};
}

TAjustesEmail TAjustes::Email() const {
    return {Utf8(SmtpHost),    Utf8(SmtpPorta),    Utf8(SmtpUsuario),   Utf8(SmtpSenha),
            Marcado(EmailSSL), Utf8(EmailAssunto), Utf8(EmailMensagem), Utf8(EmitenteRazao)};
}

}  // namespace lumo::app
