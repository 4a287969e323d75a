/*
 * Implements the base HTTP request: its state, the sending sequence and the error texts. Enviar
 * fills the request fields and calls HTTPMethod, which sets method and URL and runs Execute; the
 * codes and body left on the object then decide between returning the response and throwing.
 */
#include "security/HttpClass.h"

#include <map>

#include "core/Excecoes.h"

namespace lumo {

std::string DescricaoErroInterno(int codigo, const std::string& textoSistema) {
    static const std::map<int, std::string> kTextos = {
        {12002, "TimeOut de Requisição"},
        {12007, "O nome do servidor não pode ser resolvido"},
        {12017, "Conexão foi abortada"},
        {12029, "Conexão com o Servidor falhou"},
        {12030,
         "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi encontrado"},
        {12031, "A conexão com o servidor foi redefinida"},
        {12045, "Certificado raiz não é confiável pelo provedor de confiança"},
        {12057, "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline"},
        {12156, "O redirecionamento falhou porque o esquema mudou"},
        {12157, "Erro relacionado ao Canal Seguro"},
        {12175, "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo servidor"},
        {12185,
         "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O "
         "certificado de cliente pode ter sido importado para o computador sem a chave privada"},
        {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"},
    };
    std::string texto = textoSistema;
    // The system's own text wins over the table. For 12002 without one the result is "Erro: 12002
    // - TimeOut de Requisição"; code 0 without text gives an empty string.
    if (texto.empty())
        if (const auto it = kTextos.find(codigo); it != kTextos.end()) texto = it->second;
    if (codigo != 0) texto = std::to_string(codigo) + " - " + texto;
    return texto.empty() ? texto : "Erro: " + texto;
}

TDFeSSLHttpClass::TDFeSSLHttpClass(TFonteParametrosHttp fonte) : FFonte(std::move(fonte)) {}

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovoPedido(TFonteParametrosHttp fonte) const {
    return std::make_unique<TDFeSSLHttpClass>(std::move(fonte));
}

std::string TDFeSSLHttpClass::LastErrorDesc() const {
    return DescricaoErroInterno(InternalErrorCode, FTextoSistema);
}

// Resets only the results of the previous request, because the body and headers to send are
// already filled in by now.
void TDFeSSLHttpClass::Configurar() {
    DataResp.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    FTextoSistema.clear();
    // Settings are fetched again for each request, or take their defaults when there is no source.
    FParametros = FFonte ? FFonte() : TParametrosHttp{};
}

// The base class sends nothing: the result code stays 0, so Enviar on it throws when the return
// code is validated.
void TDFeSSLHttpClass::Execute() {
    Configurar();
}

void TDFeSSLHttpClass::HTTPMethod(const std::string& metodo, const std::string& url) {
    Method = metodo;
    URL = url;
    Execute();
}

void TDFeSSLHttpClass::Clear() {
    DataReq.clear();
    DataResp.clear();
    HeaderReq.clear();
    HeaderResp.clear();
    URL.clear();
    Method.clear();
    MimeType.clear();
    SoapAction.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    FTextoSistema.clear();
}

std::string TDFeSSLHttpClass::Enviar(const std::string& conteudoXML, const std::string& url,
                                     const std::string& soapAction, const std::string& mimeType,
                                     const std::string& authorizationHeader, bool validateReturnCode) {
    DataReq = conteudoXML;
    HeaderReq.clear();
    if (!authorizationHeader.empty()) HeaderReq.push_back("Authorization: " + authorizationHeader);
    SoapAction = soapAction;
    MimeType = mimeType;
    bool falhou = false;
    try {
        // Empty content turns the send into a GET.
        HTTPMethod(conteudoXML.empty() ? "GET" : "POST", url);
    } catch (const std::exception&) {
        // Failure is only noted here, so that a transport exception and a refused status end in
        // the same message, built from the codes and body on the object.
        falhou = true;
    }
    // Only 200 to 202 pass, so 204 or a redirect is a failure. Without validation, any status
    // returns the body.
    if (falhou || (validateReturnCode && (HTTPResultCode < 200 || HTTPResultCode > 202)))
        throw ELumoDFeException(TextoFalha());
    return DataResp;
}

std::string TDFeSSLHttpClass::TextoFalha() const {
    const std::string cabeca = "Erro Interno: " + std::to_string(InternalErrorCode) +
                               "\r\nErro HTTP: " + std::to_string(HTTPResultCode) + "\r\nURL: " + URL;
    return cabeca + "\r\n" + LastErrorDesc() + "\r\n" + DataResp;
}

}  // namespace lumo
