#include <string_view>

#include "core/MarcacaoXml.h"
#include "document/MDFe.h"
#include "document/PedidosMDFe.h"

namespace lumo {

bool TProcMDFe::GerarXML() {
    Gerador.Limpar();
    if (XML_MDFe.empty() || XML_Prot.empty()) return Gerador.ListaDeAlertas.empty();
    // O manifesto é recortado do texto assinado e reembrulhado, sem a declaração.
    const std::string_view mdfe = ElementoBruto(XML_MDFe, "MDFe");
    if (!mdfe.starts_with("<MDFe xmlns")) {
        Gerador.wAlerta("", "MDFe", "", "Manifesto não encontrado em XML_MDFe");
        return false;
    }
    Gerador.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
    Gerador.wGrupo("mdfeProc versao=\"" + Versao + "\" " + DeclaracaoNameSpaceMDFe());
    Gerador.wTexto(mdfe);
    Gerador.wTexto(XML_Prot);
    Gerador.wGrupo("/mdfeProc");
    return Gerador.ListaDeAlertas.empty();
}

}  // namespace lumo
