#include "support/EnumeracoesXsd.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "support/LibXml.h"

namespace lumo::teste {

namespace {

void AcrescentarDoArquivo(const std::filesystem::path& xsd, const std::string& nome, std::set<std::string>& valores) {
    TDocXml doc(xmlReadFile(xsd.c_str(), nullptr, XML_PARSE_NONET));
    if (!doc) return;
    TContextoXPath ctx(xmlXPathNewContext(doc.get()));
    xmlXPathRegisterNs(ctx.get(), BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
    const std::string expressao = "//xs:element[@name='" + nome +
                                  "']/xs:simpleType/xs:restriction/xs:enumeration/@value"
                                  " | //xs:simpleType[@name='" +
                                  nome + "']/xs:restriction/xs:enumeration/@value";
    TResultadoXPath nos(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), ctx.get()));
    if (!nos || !nos->nodesetval) return;
    for (int i = 0; i < nos->nodesetval->nodeNr; ++i) {
        xmlChar* v = xmlNodeGetContent(nos->nodesetval->nodeTab[i]);
        valores.emplace(reinterpret_cast<const char*>(v));
        xmlFree(v);
    }
}

}  // namespace

std::set<std::string> Enumeracoes(const std::filesystem::path& pastaSchemas, const std::string& nome) {
    std::set<std::string> valores;
    for (const auto& entrada : std::filesystem::directory_iterator(pastaSchemas))
        if (entrada.path().extension() == ".xsd") AcrescentarDoArquivo(entrada.path(), nome, valores);
    return valores;
}

}  // namespace lumo::teste
