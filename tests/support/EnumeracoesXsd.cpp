#include "support/EnumeracoesXsd.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace lumo::teste {

namespace {

struct LiberaDoc {
    void operator()(xmlDoc* d) const noexcept { xmlFreeDoc(d); }
};
struct LiberaContexto {
    void operator()(xmlXPathContext* c) const noexcept { xmlXPathFreeContext(c); }
};
struct LiberaResultado {
    void operator()(xmlXPathObject* o) const noexcept { xmlXPathFreeObject(o); }
};

void AcrescentarDoArquivo(const std::filesystem::path& xsd, const std::string& nome, std::set<std::string>& valores) {
    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadFile(xsd.c_str(), nullptr, XML_PARSE_NONET));
    if (!doc) return;
    std::unique_ptr<xmlXPathContext, LiberaContexto> ctx(xmlXPathNewContext(doc.get()));
    xmlXPathRegisterNs(ctx.get(), BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
    const std::string expressao = "//xs:element[@name='" + nome + "']/xs:simpleType/xs:restriction/xs:enumeration/@value"
                                  " | //xs:simpleType[@name='" + nome + "']/xs:restriction/xs:enumeration/@value";
    std::unique_ptr<xmlXPathObject, LiberaResultado> nos(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), ctx.get()));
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
