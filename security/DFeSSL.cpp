/*
 * Signs, validates, hashes and sends documents by delegating to three replaceable objects: FCrypt
 * (certificate and digests), FXmlSign (signatures and schemas) and FHttp (transport). FXmlSign is
 * built on *FCrypt, so the provider is created first and changing it rebuilds the signer. FHttp
 * pulls its settings through ParametrosHttp, which adds the credential only once the certificate
 * has been read; that is why Enviar loads it beforehand. Signing checks the certificate's dates
 * against FRelogio unless AntesDeAssinar supplies the document. Enviar runs directly under
 * FTravaEnvio or, with TimeOutPorThread, on a thread bounded by a deadline.
 */
#include "security/DFeSSL.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/Arquivo.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "security/OpenSSLCrypt.h"
#include "security/detalhe/HttpCurl.h"
#include "security/detalhe/Pkcs11Crypt.h"
#include "security/detalhe/XmlSignLibXml2.h"
#include "security/detalhe/XmlSignXmlSec.h"

namespace lumo {

TDFeSSL::TDFeSSL() {
    Clear();
}

// After this body the members go in reverse order of declaration: the aborted threads before the
// mutex they were given, and the signer before the provider it was built on. Keep that order in
// the header.
TDFeSSL::~TDFeSSL() {
    if (FCrypt) FCrypt->DescarregarCertificado();
}

void TDFeSSL::Clear() {
    // FCrypt is still null when the constructor calls this; on later calls the certificate is
    // dropped before its provider is replaced.
    if (FCrypt) FCrypt->DescarregarCertificado();
    FSSLCryptLib = TSSLCryptLib::cryNone;
    FSSLHttpLib = TSSLHttpLib::httpNone;
    FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
    SSLType = TSSLType::LT_TLSv1_2;
    SSLDgst = TSSLDgst::dgstSHA1;
    StoreLocation = TSSLStoreLocation::slCurrentUser;
    StoreName = "My";
    FFonte.Clear();
    ProxyHost.clear();
    ProxyPort.clear();
    ProxyUser.clear();
    ProxyPass.clear();
    TimeOut = kTimeOutPadrao;
    TimeOutPorThread = false;
    NameSpaceURI.clear();
    UseCertificateHTTP = true;
    ArquivoCA.clear();
    EscolherCertificado = nullptr;
    AntesDeAssinar = nullptr;
    // The provider comes before the signer because NovoAssinador dereferences FCrypt.
    FCrypt = NovoProvedor(FSSLCryptLib);
    FXmlSign = NovoAssinador(FSSLXmlSignLib);
    FHttp = NovoPedidoHttp(FSSLHttpLib);
}

// As escolhas do Windows são o repositório do sistema: aqui, os tokens PKCS#11 (e os PFX,
// como no provedor OpenSSL).
std::unique_ptr<TDFeSSLCryptClass> TDFeSSL::NovoProvedor(TSSLCryptLib lib) {
    // Lets a provider fetch a PFX by URL through this facade's own transport. The captured pointer
    // stays valid because the facade cannot be copied and owns the provider that receives the
    // callback.
    TBaixarCertificado baixar = [this](const std::string& url, int& codigo) {
        return BaixarSemCertificado(url, codigo);
    };
    if (lib == TSSLCryptLib::cryNone) return std::make_unique<TDFeSSLCryptClass>(FFonte, std::move(baixar));
    if (lib == TSSLCryptLib::cryOpenSSL) return std::make_unique<TDFeOpenSSL>(FFonte, std::move(baixar));
    return std::make_unique<TDFePKCS11>(FFonte, std::move(baixar));
}

// O assinador usa o provedor corrente: é refeito quando o provedor muda.
std::unique_ptr<TDFeSSLXmlSignClass> TDFeSSL::NovoAssinador(TSSLXmlSignLib lib) {
    switch (lib) {
        case TSSLXmlSignLib::xsLibXml2:
            return std::make_unique<TDFeSSLXmlSignLibXml2>(*FCrypt, SSLDgst);
        case TSSLXmlSignLib::xsXmlSec:
            return std::make_unique<TDFeSSLXmlSignXmlSec>(*FCrypt, SSLDgst);
        default:
            return std::make_unique<TDFeSSLXmlSignClass>(*FCrypt, SSLDgst);  // MSXML: só no Windows
    }
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib valor) {
    if (valor == FSSLCryptLib) return;
    FCrypt->DescarregarCertificado();
    // This destroys the provider on which the current signer was built, so the signer has to be
    // rebuilt before anything else uses it.
    FCrypt = NovoProvedor(valor);
    FXmlSign = NovoAssinador(FSSLXmlSignLib);
    FSSLCryptLib = valor;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib valor) {
    if (valor == FSSLXmlSignLib) return;
    FXmlSign = NovoAssinador(valor);
    // Updated only once the new signer exists: if building it throws, signer and selector both
    // keep their old values.
    FSSLXmlSignLib = valor;
}

// Sem as pilhas HTTP do Windows, toda escolha de transporte usa a libcurl.
std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::NovoPedidoHttp(TSSLHttpLib lib) {
    // The request receives a function, not a copy of the settings, so a change of proxy, timeout
    // or CA file reaches the next request without rebuilding FHttp.
    TFonteParametrosHttp fonte = [this] { return ParametrosHttp(); };
    if (lib == TSSLHttpLib::httpNone) return std::make_unique<TDFeSSLHttpClass>(std::move(fonte));
    return std::make_unique<TDFeHttpCurl>(std::move(fonte));
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib valor) {
    if (valor == FSSLHttpLib) return;
    FHttp = NovoPedidoHttp(valor);
    FSSLHttpLib = valor;
}

TParametrosHttp TDFeSSL::ParametrosHttp() const {
    TParametrosHttp p{ProxyHost, ProxyPort, ProxyUser, ProxyPass, TimeOut, SSLType, ArquivoCA, nullptr};
    // Reads the certificate state without loading anything. Until a certificate has been read, or
    // with UseCertificateHTTP off, Credencial stays null.
    if (UseCertificateHTTP && FCrypt->CertificadoLido) p.Credencial = FCrypt->Credencial();
    return p;
}

std::string TDFeSSL::Enviar(const std::string& conteudoXML, const std::string& url, const std::string& soapAction,
                            const std::string& mimeType, const std::string& authorizationHeader,
                            bool validateReturnCode) {
    // Must precede both sending paths, since ParametrosHttp does not load the certificate. It also
    // runs before the lock is taken and before FHttp is filled, because loading may itself use
    // FHttp to download the PFX.
    if (UseCertificateHTTP) CarregarCertificadoSeNecessario();
    TEnvioHttp envio{conteudoXML,         url,
                     soapAction,          mimeType.empty() ? "application/soap+xml; charset=utf-8" : mimeType,
                     authorizationHeader, validateReturnCode};
    if (TimeOutPorThread) return EnviarPorThread(std::move(envio));
    std::lock_guard<std::mutex> trava(FTravaEnvio);
    return FHttp->Enviar(envio.ConteudoXML, envio.URL, envio.SoapAction, envio.MimeType, envio.AuthorizationHeader,
                         envio.ValidateReturnCode);
}

std::string TDFeSSL::EnviarPorThread(TEnvioHttp envio) {
    // Threads aborted by earlier calls are released here once they have finished, so the list does
    // not grow with each timeout.
    std::erase_if(FThreadsAbortadas, [](const auto& t) { return t->Terminada(); });
    // A snapshot taken on the calling thread: the sending thread works from this copy and does not
    // read the facade's fields while the caller may be changing them.
    const TParametrosHttp parametros = ParametrosHttp();
    // The thread gets its own request object, so a send that outlives the deadline cannot write
    // into FHttp. It also receives the facade's mutex, shared with direct sends.
    auto thread = std::make_unique<TDFeSendThread>(FHttp->NovoPedido([parametros] { return parametros; }), FTravaEnvio,
                                                   std::move(envio));
    // Prazo em segundos inteiros, ao menos um.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, TimeOut / 1000));
    // Polls every 50 ms, so a finished send is noticed up to about that much later.
    while (!thread->Concluido() && std::chrono::steady_clock::now() < prazo)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Os resultados são lidos antes de abortar: o erro do aborto não é o do envio.
    const bool concluido = thread->Concluido();
    if (concluido) thread->Aguardar();
    const std::string resposta = thread->Response();
    const std::string erro = thread->ExceptMessage();
    if (concluido) {
        // The send ran on a separate request object; copying its codes back lets HTTPResultCode()
        // and InternalErrorCode() report this send.
        FHttp->HTTPResultCode = thread->Pedido().HTTPResultCode;
        FHttp->InternalErrorCode = thread->Pedido().InternalErrorCode;
    } else {
        // The thread object is kept in the list instead of being destroyed here, so the caller
        // gets its timeout without waiting for the aborted send to end.
        thread->Abortar();
        FThreadsAbortadas.push_back(std::move(thread));
    }
    // A message from the thread takes precedence over the timeout text, which is used when there
    // is neither message nor response.
    if (!erro.empty()) throw ELumoDFeException("Erro na thread de envio: " + erro);
    if (resposta.empty()) throw ELumoDFeException("Timeout - Não foi possível obter a resposta do servidor");
    return resposta;
}

std::string TDFeSSL::BaixarSemCertificado(const std::string& url, int& codigoHttp) {
    // Restores the flag in its destructor, so it returns to its former value even when the
    // download throws.
    struct Restaurar {
        bool& usar;
        bool valor;
        ~Restaurar() { usar = valor; }
    } restaurar{UseCertificateHTTP, UseCertificateHTTP};
    // The download happens in order to obtain the certificate, so it cannot depend on one: with
    // the flag off, ParametrosHttp leaves the credential null.
    UseCertificateHTTP = false;
    std::string pfx = HTTPGet(url);
    codigoHttp = HTTPResultCode();
    return pfx;
}

std::string TDFeSSL::HTTPGet(const std::string& url) {
    // Clears what an earlier request left behind, such as its body, headers and SOAPAction, so
    // none of it goes out with this one.
    FHttp->Clear();
    FHttp->HTTPMethod("GET", url);
    // The body is returned whatever the HTTP status; callers that care read HTTPResultCode(), as
    // BaixarSemCertificado does.
    return FHttp->DataResp;
}

std::string TDFeSSL::HTTPPost(const std::string& dados, const std::string& url) {
    FHttp->Clear();
    FHttp->DataReq = dados;
    FHttp->HTTPMethod("POST", url);
    return FHttp->DataResp;
}

// Um documento assinado com um certificado fora da validade é recusado pela autoridade e não
// prova nada: nem chega a ser assinado.
void TDFeSSL::ExigirCertificadoValidoAgora() {
    // Sem um assinador de verdade, ele mesmo diz que não assina.
    if (FSSLXmlSignLib != TSSLXmlSignLib::xsLibXml2 && FSSLXmlSignLib != TSSLXmlSignLib::xsXmlSec) return;
    const TDadosCertificado& dados = DadosCarregados();
    const TDataHora agora = FRelogio->Agora();
    // An empty date skips its check, and the comparison is strict: a certificate expiring at
    // 12:00:00 still signs at that exact instant and is refused after it.
    if (!dados.DataVenc.Vazia() && agora > dados.DataVenc)
        throw ELumoDFeException("O certificado " + dados.RazaoSocial + " venceu em " +
                                dados.DataVenc.Formatar("dd/mm/yyyy hh:nn") +
                                ": nada foi assinado. Renove o certificado e configure o novo.");
    if (!dados.DataInicioValidade.Vazia() && agora < dados.DataInicioValidade)
        throw ELumoDFeException("O certificado " + dados.RazaoSocial + " só vale a partir de " +
                                dados.DataInicioValidade.Formatar("dd/mm/yyyy hh:nn") +
                                ": nada foi assinado. Confira a data e a hora deste computador.");
}

std::string TDFeSSL::Assinar(const std::string& xml, const std::string& docElement, const std::string& infElement,
                             const std::string& signatureNode, const std::string& selectionNamespaces,
                             const std::string& idSignature, const std::string& idAttr,
                             const std::string& idSignatureValue) {
    // Taken from the input before signing, to be compared with the declaration the signer leaves
    // in its output.
    const std::string declaracao = DeclaracaoUtf8(xml);
    if (AntesDeAssinar) {
        // The callback edits a copy, so if it changes nothing the original text goes on to the
        // normal signing path.
        std::string copia = xml;
        AntesDeAssinar(copia, docElement, infElement);
        // A changed text is returned as the final document: neither the validity check nor
        // FXmlSign runs on it.
        if (copia != xml) return copia;
    }
    ExigirCertificadoValidoAgora();
    std::string resultado = FXmlSign->Assinar(xml, docElement, infElement, signatureNode, selectionNamespaces,
                                              idSignature, idAttr, idSignatureValue);
    if (declaracao.empty()) return resultado;
    const std::string atual = DeclaracaoUtf8(resultado);
    if (atual == declaracao) return resultado;
    // Swaps the signer's declaration for the caller's. An input without one never gets here and
    // keeps whatever the signer produced.
    return declaracao + SemDeclaracao(resultado);
}

std::string TDFeSSL::AssinarElemento(const std::string& xml, const std::string& docElement,
                                     const std::string& infElement) {
    // The callback works on whole documents, so the full Assinar path runs and the Signature
    // element is then cut out of its result.
    if (AntesDeAssinar) return std::string(ElementoBruto(Assinar(xml, docElement, infElement), "Signature"));
    ExigirCertificadoValidoAgora();
    return FXmlSign->AssinarElemento(xml, docElement, infElement);
}

bool TDFeSSL::VerificarAssinatura(const std::string& xml, std::string& msgErro, const std::string& infElement,
                                  const std::string& signatureNode, const std::string& selectionNamespaces,
                                  const std::string& idSignature, const std::string& idAttr) {
    // Drops any message left in the caller's variable by an earlier call.
    msgErro.clear();
    return FXmlSign->VerificarAssinatura(xml, msgErro, infElement, signatureNode, selectionNamespaces, idSignature,
                                         idAttr);
}

bool TDFeSSL::Validar(const std::string& xml, const std::string& arqSchema, std::string& msgErro) {
    // A missing schema is an error of configuration and throws, while the outcome of the
    // validation comes back as the return value and msgErro.
    if (arqSchema.empty()) throw ELumoDFeException("Arquivo de Schema não especificado");
    if (!std::filesystem::exists(arqSchema)) throw ELumoDFeException("Arquivo \r\n" + arqSchema + "\r\nNão encontrado");
    msgErro.clear();
    return FXmlSign->Validar(xml, arqSchema, msgErro);
}

std::string TDFeSSL::CalcHash(const std::string& dados, TSSLDgst digest, TSSLHashOutput saida, bool assina) {
    if (dados.empty()) throw ELumoDFeException("Stream vazio");
    // The provider returns raw bytes; the text encoding is applied only below, and outBinary
    // passes them through unchanged.
    const std::string bytes = FCrypt->CalcHash(dados, digest, assina);
    switch (saida) {
        case TSSLHashOutput::outHexa:
            return CodificarHex(bytes);
        case TSSLHashOutput::outBase64:
            return CodificarBase64(bytes);
        case TSSLHashOutput::outBinary:
            break;
    }
    return bytes;
}

std::string TDFeSSL::CalcHashArquivo(const std::string& arquivo, TSSLDgst digest, TSSLHashOutput saida, bool assina) {
    // The content is loaded whole before hashing, and an empty one raises the same exception as
    // empty data in CalcHash.
    return CalcHash(LerArquivoLimitado(arquivo), digest, saida, assina);
}

bool TDFeSSL::ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado) {
    if (dados.empty()) throw ELumoDFeException("Stream vazio");
    if (hash.empty()) throw ELumoDFeException("Hash vazio");
    return FCrypt->ValidarHash(dados, digest, hash, assinado);
}

std::string TDFeSSL::CalcHMAC(const std::string& dados, const std::string& chave, TSSLDgst digest) {
    constexpr std::size_t kBloco = 64;
    // A key longer than the block is replaced by its digest, then padded with zeros to 64 bytes:
    // with a 32-byte digest, a 100-byte key becomes 32 bytes plus 32 zeros. A key of exactly 64
    // bytes is used as it is.
    std::string k = chave.size() > kBloco ? FCrypt->CalcHash(chave, digest, false) : chave;
    k.resize(kBloco, '\0');
    std::string interno(kBloco, '\0'), externo(kBloco, '\0');
    for (std::size_t i = 0; i < kBloco; ++i) {
        interno[i] = static_cast<char>(k[i] ^ 0x36);
        externo[i] = static_cast<char>(k[i] ^ 0x5C);
    }
    // Inner digest over the 0x36 block and the data, outer digest over the 0x5C block and the
    // inner result. The provider is called directly because the outer pass needs raw bytes, not
    // hex or Base64. Empty data is accepted, since the block always precedes it.
    return FCrypt->CalcHash(externo + FCrypt->CalcHash(interno + dados, digest, false), digest, false);
}

void TDFeSSL::CarregarCertificado() {
    FCrypt->CarregarCertificado();
}

void TDFeSSL::CarregarCertificadoSeNecessario() {
    FCrypt->CarregarCertificadoSeNecessario();
}

void TDFeSSL::DescarregarCertificado() {
    FCrypt->DescarregarCertificado();
}

std::string TDFeSSL::SelecionarCertificado() {
    const std::string serie = FCrypt->SelecionarCertificado(EscolherCertificado);
    // An empty serial leaves the configured source and the loaded certificate as they were.
    // Otherwise the serial is stored first, which unloads the old certificate if the source
    // changed, and then the chosen one is loaded.
    if (!serie.empty()) {
        SetNumeroSerie(serie);
        CarregarCertificado();
    }
    return serie;
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& dadosX509Base64) {
    return FCrypt->CarregarCertificadoPublico(dadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
    // Comparados como texto: o CNPJ alfanumérico tem letras na raiz.
    const std::string documento = SemMascara(Aparar(CNPJDocumento));
    // There is no CNPJ root to compare when the document is blank or carries a CPF, so the check
    // passes.
    if (documento.empty() || TemFormaDeCPF(documento)) return;
    const std::string certificado = SemMascara(Aparar(CertCNPJ()));
    // Likewise for a certificate without a CNPJ, such as one issued to a person.
    if (!TemFormaDeCNPJ(certificado)) return;
    if (!ValidarCNPJ(documento)) throw ELumoDFeException("Erro CNPJ Documento: CNPJ inválido: " + documento);
    // Only the root counts, so a head office certificate serves its branches: 12345678000195 and
    // 12345678000276 share 12345678 and pass.
    if (documento.substr(0, 8) != certificado.substr(0, 8))
        throw ELumoDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

const TDadosCertificado& TDFeSSL::DadosCarregados() {
    // An empty serial number is the sign that nothing has been loaded yet.
    if (FCrypt->DadosCertificado.NumeroSerie.empty()) CarregarCertificado();
    // The reference points into the current provider: do not keep it across SetSSLCryptLib or
    // Clear, which destroy that provider.
    return FCrypt->DadosCertificado;
}

std::string TDFeSSL::CertNumeroSerie() {
    return DadosCarregados().NumeroSerie;
}
TDataHora TDFeSSL::CertDataVenc() {
    return DadosCarregados().DataVenc;
}
std::string TDFeSSL::CertCertificadora() {
    return DadosCarregados().Certificadora;
}
std::string TDFeSSL::CertIssuerName() {
    return DadosCarregados().IssuerName();
}
std::string TDFeSSL::CertSubjectName() {
    return DadosCarregados().SubjectName();
}
std::string TDFeSSL::CertRazaoSocial() {
    return DadosCarregados().RazaoSocial;
}
std::string TDFeSSL::CertCNPJ() {
    return DadosCarregados().CNPJ;
}
TSSLTipoCertificado TDFeSSL::CertTipo() {
    return DadosCarregados().Tipo;
}

}  // namespace lumo
