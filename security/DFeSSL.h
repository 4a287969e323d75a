#pragma once

// Fachada de segurança: todo certificado, assinatura, validação de schema e resumo
// passa por aqui, e a fachada encaminha ao provedor escolhido por seus seletores.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Relogio.h"
#include "security/CryptClass.h"
#include "security/HttpClass.h"
#include "security/SendThread.h"
#include "security/TiposSSL.h"
#include "security/XmlSignClass.h"

namespace lumo {

// Recebe o texto a assinar; quando o devolve alterado, ele é o documento assinado.
using TDFeSSLAntesDeAssinar =
    std::function<void(std::string& xml, const std::string& docElement, const std::string& infElement)>;

class TDFeSSL {
  public:
    TDFeSSL();
    ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Volta todos os padrões e os provedores-base.
    void Clear();

    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    TSSLType SSLType = TSSLType::LT_TLSv1_2;
    TSSLDgst SSLDgst = TSSLDgst::dgstSHA1;
    TSSLStoreLocation StoreLocation = TSSLStoreLocation::slCurrentUser;
    std::string StoreName = "My";
    std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    int TimeOut = kTimeOutPadrao;
    bool TimeOutPorThread = false;
    std::string NameSpaceURI;
    bool UseCertificateHTTP = true;
    // Raízes confiáveis além das do sistema (instalações privadas, testes).
    std::string ArquivoCA;
    TEscolherCertificado EscolherCertificado;
    TDFeSSLAntesDeAssinar AntesDeAssinar;

    // A fonte do certificado, única: o provedor a lê a cada carga. Mudá-la descarrega.
    const TFonteCertificado& Fonte() const { return FFonte; }
    const std::string& ArquivoPFX() const { return FFonte.ArquivoPFX(); }
    void SetArquivoPFX(const std::string& valor) { Descarregar(FFonte.SetArquivoPFX(valor)); }
    const std::string& DadosPFX() const { return FFonte.DadosPFX(); }
    void SetDadosPFX(const std::string& valor) { Descarregar(FFonte.SetDadosPFX(valor)); }
    const std::string& URLPFX() const { return FFonte.URLPFX(); }
    void SetURLPFX(const std::string& valor) { Descarregar(FFonte.SetURLPFX(valor)); }
    const std::string& NumeroSerie() const { return FFonte.NumeroSerie(); }
    void SetNumeroSerie(const std::string& valor) { Descarregar(FFonte.SetNumeroSerie(valor)); }
    void SetSenha(const std::string& valor) { Descarregar(FFonte.SetSenha(valor)); }
    const std::string& ModuloPKCS11() const { return FFonte.ModuloPKCS11; }
    void SetModuloPKCS11(const std::string& valor) { FFonte.ModuloPKCS11 = valor; }

    std::string Assinar(const std::string& xml, const std::string& docElement, const std::string& infElement,
                        const std::string& signatureNode = "", const std::string& selectionNamespaces = "",
                        const std::string& idSignature = "", const std::string& idAttr = "",
                        const std::string& idSignatureValue = "");
    // Só o elemento de assinatura que Assinar poria no documento (com AntesDeAssinar, o do
    // texto que ele devolve).
    std::string AssinarElemento(const std::string& xml, const std::string& docElement, const std::string& infElement);
    bool VerificarAssinatura(const std::string& xml, std::string& msgErro, const std::string& infElement,
                             const std::string& signatureNode = "", const std::string& selectionNamespaces = "",
                             const std::string& idSignature = "", const std::string& idAttr = "");
    bool Validar(const std::string& xml, const std::string& arqSchema, std::string& msgErro);

    std::string CalcHash(const std::string& dados, TSSLDgst digest, TSSLHashOutput saida, bool assina = false);
    std::string CalcHashArquivo(const std::string& arquivo, TSSLDgst digest, TSSLHashOutput saida, bool assina = false);
    bool ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado = false);
    // HMAC (RFC 2104, blocos de 64 bytes), binário.
    std::string CalcHMAC(const std::string& dados, const std::string& chave, TSSLDgst digest);

    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    void LerCertificadosStore() { FCrypt->LerCertificadosStore(); }
    std::string SelecionarCertificado();
    bool CarregarCertificadoPublico(const std::string& dadosX509Base64);
    // Mesma raiz (8 primeiros dígitos) entre o CNPJ do documento e o do certificado.
    void ValidarCNPJCertificado(const std::string& CNPJDocumento);

    bool CertificadoLido() const { return FCrypt->CertificadoLido; }
    const TDadosCertificado& DadosCertificado() const { return FCrypt->DadosCertificado; }
    const TListaCertificados& ListaCertificados() const { return FCrypt->ListaCertificados; }
    // Estes carregam o certificado antes, quando ainda não há dados.
    std::string CertNumeroSerie();
    TDataHora CertDataVenc();
    std::string CertCertificadora();
    std::string CertIssuerName();
    std::string CertSubjectName();
    std::string CertRazaoSocial();
    std::string CertCNPJ();
    TSSLTipoCertificado CertTipo();

    // A hora em que a validade do certificado é conferida antes de assinar.
    void SetRelogio(const TRelogio& relogio) { FRelogio = &relogio; }

    // Envia pelo pedido da fachada (ou por uma thread, com TimeOutPorThread);
    // mimeType vazio: SOAP 1.2 em UTF-8.
    std::string Enviar(const std::string& conteudoXML, const std::string& url, const std::string& soapAction,
                       const std::string& mimeType = "", const std::string& authorizationHeader = "",
                       bool validateReturnCode = true);
    void HTTPMethod(const std::string& metodo, const std::string& url) { FHttp->HTTPMethod(metodo, url); }
    std::string HTTPGet(const std::string& url);
    std::string HTTPPost(const std::string& dados, const std::string& url);
    int HTTPResultCode() const { return FHttp->HTTPResultCode; }
    int InternalErrorCode() const { return FHttp->InternalErrorCode; }
    // Ajustes do transporte como estão agora.
    TParametrosHttp ParametrosHttp() const;

    TDFeSSLCryptClass& SSLCryptClass() const { return *FCrypt; }
    TDFeSSLHttpClass& SSLHttpClass() const { return *FHttp; }
    TDFeSSLXmlSignClass& SSLXmlSignClass() const { return *FXmlSign; }

  private:
    // Lança ELumoDFeException com a data quando o certificado carregado (carregado aqui, se
    // preciso) está vencido ou ainda não vale.
    void ExigirCertificadoValidoAgora();
    void Descarregar(bool fonteMudou) {
        if (fonteMudou) DescarregarCertificado();
    }
    // O PFX de uma URL, pedido sem o certificado do cliente.
    std::string BaixarSemCertificado(const std::string& url, int& codigoHttp);
    std::unique_ptr<TDFeSSLCryptClass> NovoProvedor(TSSLCryptLib lib);
    std::unique_ptr<TDFeSSLXmlSignClass> NovoAssinador(TSSLXmlSignLib lib);
    const TDadosCertificado& DadosCarregados();
    std::string EnviarPorThread(TEnvioHttp envio);
    std::unique_ptr<TDFeSSLHttpClass> NovoPedidoHttp(TSSLHttpLib lib);

    const TRelogio* FRelogio = &TRelogio::Real();
    TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
    TFonteCertificado FFonte;
    std::unique_ptr<TDFeSSLCryptClass> FCrypt;
    std::unique_ptr<TDFeSSLXmlSignClass> FXmlSign;
    std::unique_ptr<TDFeSSLHttpClass> FHttp;
    // Serializa os envios desta fachada, diretos ou por thread.
    std::mutex FTravaEnvio;
    // Threads que passaram do prazo: abortadas, terminam sozinhas; a fachada as espera.
    std::vector<std::unique_ptr<TDFeSendThread>> FThreadsAbortadas;
};

}  // namespace lumo
