#pragma once

// Base dos provedores de assinatura XML e validação de schema, e as peças comuns aos
// dois assinadores (modelo da assinatura, identificador, ajuste da saída).

#include <string>

#include "security/TiposSSL.h"

namespace lumo {

class TDFeSSLCryptClass;

// Assina com o certificado que o provedor carregou, pelo resumo escolhido (lido a cada uso).
class TDFeSSLXmlSignClass {
  public:
    TDFeSSLXmlSignClass(TDFeSSLCryptClass& crypt, const TSSLDgst& digest) : FCrypt(crypt), FDigest(digest) {}
    virtual ~TDFeSSLXmlSignClass() = default;
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual std::string NomeClasse() const { return "TDFeSSLXmlSignClass"; }
    virtual std::string Assinar(const std::string& xml, const std::string& docElement, const std::string& infElement,
                                const std::string& signatureNode, const std::string& selectionNamespaces,
                                const std::string& idSignature, const std::string& idAttr,
                                const std::string& idSignatureValue);
    // Só o elemento de assinatura que Assinar poria no documento, sem serializar o documento:
    // para quem quer os valores da assinatura de um documento grande.
    virtual std::string AssinarElemento(const std::string& xml, const std::string& docElement,
                                        const std::string& infElement);
    virtual bool VerificarAssinatura(const std::string& xml, std::string& msgErro, const std::string& infElement,
                                     const std::string& signatureNode, const std::string& selectionNamespaces,
                                     const std::string& idSignature, const std::string& idAttr);
    virtual bool Validar(const std::string& xml, const std::string& arqSchema, std::string& msgErro);

  protected:
    // O elemento de AssinarElemento com o resumo calculado enquanto o texto é lido, sem a
    // árvore do documento; pela árvore de Assinar quando a referência é o documento todo.
    std::string AssinarElementoPeloTexto(const std::string& xml, const std::string& docElement,
                                         const std::string& infElement);

    TDFeSSLCryptClass& FCrypt;
    const TSSLDgst& FDigest;
};

namespace assinatura {

inline constexpr const char* kNsDSig = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// URIs de SignatureMethod e DigestMethod do resumo escolhido (SHA-1 salvo SHA-256/512).
std::string MetodoAssinatura(TSSLDgst digest);
std::string MetodoResumo(TSSLDgst digest);

// Valor do identificador: depois de "<docElement", o primeiro `idAttr=` ("Id=") e o texto
// entre as aspas seguintes. Vazio quando não há atributo; lança quando faltam aspas.
std::string Identificador(const std::string& xml, const std::string& docElement, const std::string& idAttr);

// Modelo de uma linha, sem espaços entre os elementos.
std::string Modelo(TSSLDgst digest, const std::string& uri, const std::string& idSignature,
                   const std::string& idSignatureValue);

std::string SemQuebrasDeLinha(std::string texto);

}  // namespace assinatura

}  // namespace lumo
