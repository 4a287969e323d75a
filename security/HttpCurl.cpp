/*
 * Sends a request over libcurl and follows redirects itself, one exchange at a time. Execute loads
 * the settings, copies the request into a TTroca and hands it to ExecutarUma, which reuses or
 * opens the connection, sets the options and runs the transfer; Execute then reads the status and
 * headers to decide on another round. During the transfer the callbacks fill DataResp and
 * HeaderResp, watch the abort flag and put the roots and the client certificate into the TLS
 * context. Transfer failures leave through Falhar, as an exception.
 */
#include "security/detalhe/HttpCurl.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/Posse.h"
#include "core/Texto.h"
#include "security/detalhe/Credencial.h"
#include "security/detalhe/CurlSobDemanda.h"
#include "security/detalhe/RaizesTls.h"
#include "security/detalhe/SslSobDemanda.h"

namespace lumo {

namespace {

using curl::Curl;

constexpr const char* kCharsets = "utf-8";

// A maior resposta que se guarda: as dos serviços têm quilobytes; uma resposta sem fim (ou
// enchida de propósito) não toma a memória do programa.
constexpr std::size_t kMaiorResposta = 32u * 1024 * 1024;

// Nenhuma exceção atravessa a libcurl: sem memória para guardar, ou passando do limite, a
// transferência para (CURLE_WRITE_ERROR) em vez de o processo terminar.
std::size_t Acumular(char* dados, std::size_t tamanho, std::size_t n, void* destino) noexcept {
    try {
        auto& resposta = *static_cast<std::string*>(destino);
        // A block that brings the total to exactly 33,554,432 bytes still fits; one byte more and
        // the whole block is refused. What came before stays in DataResp, and ExecutarUma takes
        // that as the sign of an oversized response.
        if (resposta.size() + tamanho * n > kMaiorResposta) return 0;
        resposta.append(dados, tamanho * n);
        return tamanho * n;
    } catch (...) {
        return 0;
    }
}

// Cada resposta (inclusive as intermediárias, como 100) recomeça a lista.
std::size_t GuardarCabecalho(char* dados, std::size_t tamanho, std::size_t n, void* destino) noexcept {
    try {
        auto& lista = *static_cast<std::vector<std::string>*>(destino);
        std::string linha(dados, tamanho * n);
        while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.pop_back();
        // The status line opens each header block, so after a 100 only the final response's
        // headers remain. It is kept as the first item; the blank line that ends the block is not.
        if (linha.rfind("HTTP/", 0) == 0) lista.clear();
        if (!linha.empty()) lista.push_back(std::move(linha));
        // libcurl expects the full count it passed in; returning the trimmed length would stop the
        // transfer.
        return tamanho * n;
    } catch (...) {
        return 0;
    }
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which becomes 12017. The
// flag is atomic because Abortar may run in another thread.
int Progresso(void* abortado, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<std::atomic<bool>*>(abortado)->load() ? 1 : 0;
}

// O que a libcurl entrega ao contexto TLS antes do aperto de mãos: as raízes já lidas e o
// par do cliente (com a cadeia) como o provedor o tem; a chave de um token assina lá.
// As funções da libssl vêm resolvidas de antes: aqui nada pode lançar.
struct TAjusteTls {
    X509_STORE* Raizes;
    const TCredencial* Credencial;
    const ssl::TFuncoes& Ssl;
};

// The store is set by the "set1" call, which takes its own reference, so the connection keeps its
// roots. The certificate goes in before the key and the chain, since both attach to the current
// certificate; the 1 passed with SSL_CTRL_CHAIN_CERT also adds a reference, leaving the credential
// as owner of its chain. Any refusal ends as 12186.
CURLcode AjustarContexto(CURL*, void* contexto, void* dados) noexcept {
    auto* tls = static_cast<SSL_CTX*>(contexto);
    const auto& ajuste = *static_cast<const TAjusteTls*>(dados);
    const ssl::TFuncoes& f = ajuste.Ssl;
    f.set1_cert_store(tls, ajuste.Raizes);
    if (const TCredencial* c = ajuste.Credencial) {
        if (f.use_certificate(tls, c->Certificado.get()) != 1 || f.use_PrivateKey(tls, c->Chave.get()) != 1 ||
            f.check_private_key(tls) != 1)
            return CURLE_SSL_CERTPROBLEM;
        // O que SSL_CTX_add1_chain_cert faz.
        for (int i = 0; c->Cadeia && i < sk_X509_num(c->Cadeia.get()); ++i)
            if (f.ctrl(tls, SSL_CTRL_CHAIN_CERT, 1, sk_X509_value(c->Cadeia.get(), i)) != 1)
                return CURLE_SSL_CERTPROBLEM;
    }
    return CURLE_OK;
}

// Separates a chain that reaches no known root from other verification failures: a self-signed
// root in the chain gives 12045, an expired certificate 12175.
bool RaizNaoConfiavel(long verificacao) {
    return verificacao == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
           verificacao == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
           verificacao == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT || verificacao == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN;
}

// Códigos internos de falha; 0 quando a libcurl não tem equivalente.
int CodigoInterno(CURLcode resultado, long verificacao) {
    switch (resultado) {
        case CURLE_OPERATION_TIMEDOUT:
            return 12002;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return 12007;
        case CURLE_ABORTED_BY_CALLBACK:
            return 12017;
        case CURLE_COULDNT_CONNECT:
            return 12029;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return 12030;
        case CURLE_SSL_CONNECT_ERROR:
            return 12157;
        case CURLE_PEER_FAILED_VERIFICATION:
            return RaizNaoConfiavel(verificacao) ? 12045 : 12175;
        case CURLE_SSL_CERTPROBLEM:
            return 12186;
        default:
            return 0;
    }
}

// Call it just for the two SSL types: any value other than LT_SSLv2 comes out as LT_SSLv3.
const char* NomeTipo(TSSLType tipo) {
    return tipo == TSSLType::LT_SSLv2 ? "LT_SSLv2" : "LT_SSLv3";
}

// libcurl keeps the minimum version in the low 16 bits and the maximum in the high ones. For TLS
// 1.2 that is 6 | 393216 = 393222, so both ends are the same version.
constexpr long Exata(long minima, long maxima) {
    return minima | maxima;
}

// Versão exata pedida; LT_all (e LT_SSHv2) deixam a negociação livre.
long VersaoTls(TSSLType tipo) {
    switch (tipo) {
        case TSSLType::LT_TLSv1:
            return Exata(CURL_SSLVERSION_TLSv1_0, CURL_SSLVERSION_MAX_TLSv1_0);
        case TSSLType::LT_TLSv1_1:
            return Exata(CURL_SSLVERSION_TLSv1_1, CURL_SSLVERSION_MAX_TLSv1_1);
        case TSSLType::LT_TLSv1_2:
            return Exata(CURL_SSLVERSION_TLSv1_2, CURL_SSLVERSION_MAX_TLSv1_2);
        case TSSLType::LT_TLSv1_3:
            return CURL_SSLVERSION_TLSv1_3;
        default:
            return CURL_SSLVERSION_DEFAULT;
    }
}

bool ComecaSemCaixa(std::string_view texto, std::string_view prefixo) {
    return texto.size() >= prefixo.size() && IgualSemCaixa(texto.substr(0, prefixo.size()), prefixo);
}

// Other 3xx codes, such as 304 or 308, go back to the caller as the final answer.
bool Redirecionamento(int codigo) {
    return codigo == 301 || codigo == 302 || codigo == 303 || codigo == 307;
}

// Takes the first Location header and cuts the value at a semicolon: "Location: /novo;v=1" gives
// "/novo". The status line has no colon and is skipped. An empty result makes Execute stop and
// keep the 3xx response.
std::string Destino(const std::vector<std::string>& cabecalhos) {
    for (const auto& linha : cabecalhos) {
        const auto doisPontos = linha.find(':');
        if (doisPontos == std::string::npos || !IgualSemCaixa(linha.substr(0, doisPontos), "Location")) continue;
        const std::string valor = linha.substr(doisPontos + 1);
        return Aparar(valor.substr(0, valor.find(';')));
    }
    return {};
}

// Referência relativa resolvida sobre a URL atual (RFC 3986).
std::string Resolver(const std::string& atual, const std::string& destino) {
    // Without a scheme, this form would be resolved as a path relative to the current address.
    if (destino.rfind("www.", 0) == 0) return destino;
    TPosse<CURLU, curl::LiberarUrl> url(Curl().url());
    char* bruto = nullptr;
    // Setting a URL on a handle that already holds one resolves it against the first: "/a/b"
    // followed by "c" gives "/a/c". If any step fails, the destination is returned as received.
    if (!url || Curl().url_set(url.get(), CURLUPART_URL, atual.c_str(), 0) != CURLUE_OK ||
        Curl().url_set(url.get(), CURLUPART_URL, destino.c_str(), 0) != CURLUE_OK ||
        Curl().url_get(url.get(), CURLUPART_URL, &bruto, 0) != CURLUE_OK)
        return destino;
    const TPosse<char, curl::LiberarTexto> resolvida(bruto);
    return resolvida.get();
}

}  // namespace

// A alça da libcurl (com suas conexões e sessões TLS) e o que a torna válida: mudou o
// certificado, as raízes, a versão do TLS ou o proxy, começa outra.
struct TDFeHttpCurl::TConexao {
    TPosse<CURL, curl::LiberarEasy> curl;
    ossl::Armazem raizes;
    std::shared_ptr<const TCredencial> credencial;
    std::string identidade;  // resumo do resto: a senha do proxy não fica guardada em claro
    TSSLType tipo = TSSLType::LT_all;

    static std::string Identidade(const TParametrosHttp& p) {
        // The zero bytes keep neighbouring fields apart: host "ab" with port "1" must not give the
        // same digest as host "a" with port "b1". TimeOut is left out because each exchange sets
        // it again.
        return Sha1(p.ArquivoCA + '\0' + p.ProxyHost + '\0' + p.ProxyPort + '\0' + p.ProxyUser + '\0' + p.ProxyPass);
    }
    bool Serve(const TParametrosHttp& p, X509_STORE* novas) const {
        // Roots and credential are compared by address, so the same certificate loaded again
        // counts as another and opens a new connection.
        return raizes.get() == novas && credencial == p.Credencial && tipo == p.SSLType && identidade == Identidade(p);
    }
};

TDFeHttpCurl::TDFeHttpCurl(TFonteParametrosHttp fonte) : TDFeSSLHttpClass(std::move(fonte)) {}
TDFeHttpCurl::~TDFeHttpCurl() = default;

// The working copy that redirects may change, so that Method, DataReq and HeaderReq stay as the
// caller set them.
struct TDFeHttpCurl::TTroca {
    std::string url, metodo, corpo, mime;
    std::vector<std::string> extras;
};

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpCurl::NovoPedido(TFonteParametrosHttp fonte) const {
    return std::make_unique<TDFeHttpCurl>(std::move(fonte));
}

// Does not return: callers rely on the throw to skip the code that follows. Both fields are set
// first because LastErrorDesc describes them.
void TDFeHttpCurl::Falhar(int codigo, const std::string& textoSistema) {
    InternalErrorCode = codigo;
    FTextoSistema = textoSistema;
    throw ELumoDFeException(LastErrorDesc());
}

void TDFeHttpCurl::Execute() {
    Configurar();
    TTroca troca{URL, Method, DataReq, MimeType, HeaderReq};
    for (int seguidos = 0;; ++seguidos) {
        ExecutarUma(troca);
        // With a limit of 10 there are at most 11 exchanges; if the last one is still a redirect,
        // its response is the result.
        if (!Redirecionamento(HTTPResultCode) || seguidos >= kMaxRedirecionamentos) return;
        const std::string destino = Destino(HeaderResp);
        if (destino.empty()) return;
        const std::string proxima = Resolver(troca.url, destino);
        // Um serviço em HTTPS nunca manda o documento assinado para um endereço em claro.
        if (ComecaSemCaixa(troca.url, "https://") && !ComecaSemCaixa(proxima, "https://"))
            Falhar(12156, "Redirecionamento para fora do HTTPS recusado: " + proxima);
        troca.url = URL = proxima;
        // A POST becomes GET on 301, 302 or 303; another method, such as PUT, does so just on 303.
        const bool viraGet = (troca.metodo != "GET" && HTTPResultCode == 303) ||
                             (troca.metodo == "POST" && (HTTPResultCode == 301 || HTTPResultCode == 302));
        if (viraGet) troca.metodo = "GET";
        // Só o 307 mantém método e corpo.
        if (troca.metodo == "GET") {
            troca.corpo.clear();
            troca.mime = "text/html";
        }
        // The caller's extra headers go with the first exchange and are not repeated to the next
        // address.
        troca.extras.clear();
    }
}

void TDFeHttpCurl::ExecutarUma(const TTroca& troca) {
    // Checked before each exchange, so an abort that arrives between two redirects also counts.
    if (FAbortado) Falhar(12017, "");
    const TParametrosHttp& p = Parametros();
    if (p.SSLType == TSSLType::LT_SSLv2 || p.SSLType == TSSLType::LT_SSLv3)
        Falhar(12157, std::string(Curl().version()) + ", não suporta " + NomeTipo(p.SSLType));
    ossl::Armazem raizes = ossl::RaizesTls(p.ArquivoCA);
    if (!raizes) Falhar(CURLE_SSL_CACERT_BADFILE, "Arquivo de AC ilegível: " + p.ArquivoCA);
    if (FConexao && FConexao->Serve(p, raizes.get())) {
        // The reset clears the options but keeps open connections and TLS sessions; that is why
        // each option is set again below.
        Curl().easy_reset(FConexao->curl.get());
    } else {
        FConexao.reset();
        TPosse<CURL, curl::LiberarEasy> nova(Curl().easy_init());
        if (!nova) Falhar(0, "Falha ao iniciar a libcurl");
        FConexao = std::make_unique<TConexao>(
            TConexao{std::move(nova), std::move(raizes), p.Credencial, TConexao::Identidade(p), p.SSLType});
    }
    CURL* curl = FConexao->curl.get();
    DataResp.clear();
    HeaderResp.clear();
    char erro[CURL_ERROR_SIZE] = {};
    Curl().easy_setopt(curl, CURLOPT_URL, troca.url.c_str());
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_USERAGENT, "Lumo MDF-e/1.0");
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, Acumular);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &DataResp);
    // This stops a response whose announced length is too big; Acumular covers those that announce
    // none.
    Curl().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaiorResposta));
    Curl().easy_setopt(curl, CURLOPT_HEADERFUNCTION, GuardarCabecalho);
    Curl().easy_setopt(curl, CURLOPT_HEADERDATA, &HeaderResp);
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progresso);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &FAbortado);
    // The limit applies to each exchange: with 5000 ms, a request with 10 redirects may take up to
    // 55 seconds. Zero or less leaves libcurl's defaults.
    if (p.TimeOut > 0) {
        Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(p.TimeOut));
        Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(p.TimeOut));
    }
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(curl, CURLOPT_SSLVERSION, VersaoTls(p.SSLType));
    // Nenhum pacote de raízes relido a cada contexto: as do processo entram pelo ajuste.
    Curl().easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    Curl().easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    // libcurl keeps just the address, so this must live until easy_perform returns.
    const TAjusteTls ajuste{FConexao->raizes.get(), p.Credencial.get(), ssl::Ssl()};
    Curl().easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, AjustarContexto);
    Curl().easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &ajuste);
    if (!p.ProxyHost.empty()) {
        // A port that reads as zero, such as "0" or "abc", is dropped and libcurl picks its
        // default.
        const bool comPorta = !p.ProxyPort.empty() && std::atoi(p.ProxyPort.c_str()) != 0;
        const std::string proxy = p.ProxyHost + (comPorta ? ":" + p.ProxyPort : "");
        Curl().easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        if (!Aparar(p.ProxyUser).empty()) {
            Curl().easy_setopt(curl, CURLOPT_PROXYUSERNAME, p.ProxyUser.c_str());
            Curl().easy_setopt(curl, CURLOPT_PROXYPASSWORD, p.ProxyPass.c_str());
        }
    }
    TPosse<curl_slist, curl::LiberarLista> cabecalhos;
    const auto acrescentar = [&cabecalhos](const std::string& linha) {
        curl_slist* nova = Curl().slist_append(cabecalhos.get(), linha.c_str());
        if (!nova) throw std::bad_alloc();
        // slist_append returns the same head when the list is not empty; reset without release
        // first would free the list just extended. On failure the old list is still owned and gets
        // freed.
        cabecalhos.release();
        cabecalhos.reset(nova);
    };
    if (!troca.mime.empty()) acrescentar("Content-Type: " + troca.mime + "; charset=" + kCharsets);
    acrescentar(std::string("Accept-Charset: ") + kCharsets);
    if (!SoapAction.empty()) acrescentar("SOAPAction: \"" + SoapAction + "\"");
    for (const auto& linha : troca.extras) acrescentar(linha);
    // An empty value removes the header, so libcurl does not wait for a 100 before sending a large
    // body.
    acrescentar("Expect:");
    Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos.get());
    if (troca.metodo == "GET") {
        Curl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        if (troca.metodo != "POST") Curl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, troca.metodo.c_str());
        // The body is not copied, so troca must outlive the transfer; the explicit size lets it
        // hold zero bytes.
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDS, troca.corpo.data());
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(troca.corpo.size()));
    }
    const CURLcode resultado = Curl().easy_perform(curl);
    long codigo = 0;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &codigo);
    // Stored before the result is checked, so a failed transfer still shows the status received,
    // or 0 if there was none.
    HTTPResultCode = static_cast<int>(codigo);
    if (resultado == CURLE_OK) return;
    if (resultado == CURLE_FILESIZE_EXCEEDED || (resultado == CURLE_WRITE_ERROR && DataResp.size() > 0))
        Falhar(static_cast<int>(resultado),
               "Resposta do servidor maior que " + std::to_string(kMaiorResposta / (1024 * 1024)) + " MB: recusada");
    long verificacao = 0;
    Curl().easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verificacao);
    if (const int interno = CodigoInterno(resultado, verificacao); interno != 0) Falhar(interno, "");
    // With no internal equivalent, libcurl's own code is used, with the detailed text if the
    // buffer was filled.
    Falhar(static_cast<int>(resultado), erro[0] ? erro : Curl().easy_strerror(resultado));
}

}  // namespace lumo
