#pragma once

// Pedido HTTP(S) da fachada: monta o envio de um envelope, executa pelo transporte
// escolhido e compõe o texto de erro. A classe-base não transporta nada (código 0).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "security/TiposSSL.h"

namespace lumo {

struct TCredencial;

// Ajustes do transporte, copiados da fachada antes de cada chamada.
struct TParametrosHttp {
    std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    int TimeOut = kTimeOutPadrao;
    TSSLType SSLType = TSSLType::LT_TLSv1_2;
    std::string ArquivoCA;                          // raízes extras, além das do sistema
    std::shared_ptr<const TCredencial> Credencial;  // nula: sem certificado do cliente
};
using TFonteParametrosHttp = std::function<TParametrosHttp()>;

// Texto de um código interno: "Erro: código - texto"; textoSistema, quando dado,
// vale sobre a tabela.
std::string DescricaoErroInterno(int codigo, const std::string& textoSistema = "");

class TDFeSSLHttpClass {
  public:
    explicit TDFeSSLHttpClass(TFonteParametrosHttp fonte);
    virtual ~TDFeSSLHttpClass() = default;
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    // Outro pedido do mesmo transporte, para uma thread de envio.
    virtual std::unique_ptr<TDFeSSLHttpClass> NovoPedido(TFonteParametrosHttp fonte) const;

    std::string DataReq, DataResp;
    std::vector<std::string> HeaderReq, HeaderResp;  // linhas "Nome: valor"
    std::string URL, Method, MimeType, SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;

    virtual std::string LastErrorDesc() const;
    virtual void Execute();
    // Pode ser chamado de outra thread; a chamada em curso termina com erro.
    virtual void Abortar() {}

    // Corpo não vazio: POST; vazio: GET. Falha, ou código fora de 200–202 com
    // validateReturnCode, lança ELumoDFeException com o texto composto.
    std::string Enviar(const std::string& conteudoXML, const std::string& url, const std::string& soapAction,
                       const std::string& mimeType, const std::string& authorizationHeader, bool validateReturnCode);
    void HTTPMethod(const std::string& metodo, const std::string& url);
    void Clear();

  protected:
    // Limpa resposta e resultados e lê os ajustes da fachada.
    virtual void Configurar();
    const TParametrosHttp& Parametros() const { return FParametros; }
    std::string FTextoSistema;  // texto do transporte para InternalErrorCode

  private:
    std::string TextoFalha() const;

    TFonteParametrosHttp FFonte;
    TParametrosHttp FParametros;
};

}  // namespace lumo
