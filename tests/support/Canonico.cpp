#include "support/Canonico.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "support/LibXml.h"

namespace lumo::teste {

std::string ElementoCanonico(const std::string& xml, const std::string& nomeLocal) {
    TDocXml doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                              XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    if (!doc) return {};
    TContextoXPath ctx(xmlXPathNewContext(doc.get()));
    const std::string expressao = "(//*[local-name()='" + nomeLocal +
                                  "'])[1]/descendant-or-self::node() | "
                                  "(//*[local-name()='" +
                                  nomeLocal + "'])[1]//@*";
    TResultadoXPath nos(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), ctx.get()));
    if (!nos || !nos->nodesetval || nos->nodesetval->nodeNr == 0) return {};
    xmlChar* saida = nullptr;
    const int tamanho = xmlC14NDocDumpMemory(doc.get(), nos->nodesetval, XML_C14N_1_0, nullptr, 0, &saida);
    std::string texto =
        tamanho > 0 ? std::string(reinterpret_cast<char*>(saida), static_cast<std::size_t>(tamanho)) : std::string();
    xmlFree(saida);
    return texto;
}

}  // namespace lumo::teste
