#pragma once

// Assinatura e verificação com a libxml2 (canonização) e o provedor de certificado da
// fachada (resumo e RSA); validação de schema XSD.

#include "security/XmlSeguro.h"
#include "security/XmlSignClass.h"

namespace lumo {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
  public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;

    std::string NomeClasse() const override { return "TDFeSSLXmlSignLibXml2"; }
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
    // O documento lido de `texto` (com declaração UTF-8) com a assinatura posta.
    xml::Doc AssinarDocumento(const std::string& texto, const std::string& docElement, const std::string& infElement,
                              const std::string& idSignature, const std::string& idAttr,
                              const std::string& idSignatureValue);
};

}  // namespace lumo
