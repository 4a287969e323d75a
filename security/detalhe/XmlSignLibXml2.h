#pragma once

// Assinatura e verificação com a libxml2 (canonização) e o provedor de certificado da
// fachada (resumo e RSA); validação de schema XSD.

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
    bool VerificarAssinatura(const std::string& xml, std::string& msgErro, const std::string& infElement,
                             const std::string& signatureNode, const std::string& selectionNamespaces,
                             const std::string& idSignature, const std::string& idAttr) override;
    bool Validar(const std::string& xml, const std::string& arqSchema, std::string& msgErro) override;
};

}  // namespace lumo
