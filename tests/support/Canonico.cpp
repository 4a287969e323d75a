#include "support/Canonico.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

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

}  // namespace

std::string ElementoCanonico(const std::string& xml, const std::string& nomeLocal) {
    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr,
                                                         nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    if (!doc) return {};
    std::unique_ptr<xmlXPathContext, LiberaContexto> ctx(xmlXPathNewContext(doc.get()));
    const std::string expressao = "(//*[local-name()='" + nomeLocal + "'])[1]/descendant-or-self::node() | "
                                  "(//*[local-name()='" + nomeLocal + "'])[1]//@*";
    std::unique_ptr<xmlXPathObject, LiberaResultado> nos(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), ctx.get()));
    if (!nos || !nos->nodesetval || nos->nodesetval->nodeNr == 0) return {};
    xmlChar* saida = nullptr;
    const int tamanho = xmlC14NDocDumpMemory(doc.get(), nos->nodesetval, XML_C14N_1_0, nullptr, 0, &saida);
    std::string texto = tamanho > 0 ? std::string(reinterpret_cast<char*>(saida), static_cast<std::size_t>(tamanho))
                                    : std::string();
    xmlFree(saida);
    return texto;
}

}  // namespace lumo::teste
