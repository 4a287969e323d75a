#pragma once

// Assinatura e verificação com a xmlsec1 sobre OpenSSL (chave PKCS #12 em memória);
// validação de schema XSD pela libxml2.

#include "security/XmlSeguro.h"
#include "security/XmlSignClass.h"

namespace lumo {

class TDFeSSLXmlSignXmlSec : public TDFeSSLXmlSignClass {
  public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;

    std::string NomeClasse() const override { return "TDFeSSLXmlSignXmlSec"; }
    std::string Assinar(const std::string& xml, const std::string& docElement, const std::string& infElement,
                        const std::string& signatureNode, const std::string& selectionNamespaces,
                        const std::string& idSignature, const std::string& idAttr,
                        const std::string& idSignatureValue) override;
    std::string AssinarElemento(const std::string& xml, const std::string& docElement,
                                const std::string& infElement) override;
    bool VerificarAssinatura(const std::string& xml, std::string& msgErro, const std::string& infElement,
                             const std::string& signatureNode, const std::string& selectionNamespaces,
                             const std::string& idSignature, const std::string& idAttr) override;
    bool Validar(const std::string& xml, const std::string& arqSchema, std::string& msgErro) override;

  private:
    // O documento lido de `texto` (com declaração UTF-8) com a assinatura feita.
    xml::Doc AssinarDocumento(const std::string& texto, const std::string& docElement, const std::string& infElement,
                              const std::string& signatureNode, const std::string& selectionNamespaces,
                              const std::string& idSignature, const std::string& idAttr,
                              const std::string& idSignatureValue);
    bool VerificarCom(const std::string& der, xmlNode* assinatura, std::string& msgErro);
};

// Ajuste da saída dos assinadores de biblioteca: sem CR/LF, só o certificado do
// assinante em X509Data e sem brancos entre SignatureValue e o fim de KeyInfo.
std::string NormalizarAssinatura(std::string xml, const std::string& DERBase64);

}  // namespace lumo
