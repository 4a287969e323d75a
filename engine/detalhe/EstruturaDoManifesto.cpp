#include "engine/detalhe/EstruturaDoManifesto.h"

#include <libxml/tree.h>

#include <vector>

#include "core/Excecoes.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/TiposMDFe.h"
#include "engine/detalhe/Protocolo.h"
#include "security/XmlSeguro.h"
#include "security/XmlSignClass.h"

namespace lumo {

namespace {

[[noreturn]] void Recusar(const std::string& motivo) {
    throw EDocumentoRecusado("Documento recusado: " + motivo);
}

std::string Nome(const xmlNode* no) {
    return reinterpret_cast<const char*>(no->name);
}

std::string_view Namespace(const xmlNode* no) {
    return no->ns && no->ns->href ? std::string_view(reinterpret_cast<const char*>(no->ns->href)) : std::string_view();
}

// Os elementos filhos, na ordem; texto só de brancos (comentários e instruções ficam de fora
// da leitura, como ficam da assinatura).
std::vector<xmlNode*> Filhos(xmlNode* pai) {
    std::vector<xmlNode*> filhos;
    for (xmlNode* no = pai->children; no; no = no->next) {
        if (no->type == XML_ELEMENT_NODE) {
            filhos.push_back(no);
        } else if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) {
            const xml::Texto conteudo(xmlNodeGetContent(no));
            if (!Aparar(reinterpret_cast<const char*>(conteudo.get())).empty())
                Recusar("há texto solto dentro de <" + Nome(pai) + ">, fora dos grupos do manifesto.");
        }
    }
    return filhos;
}

// Os filhos de `pai` devem ser, nesta ordem, os nomes dados (os opcionais podem faltar), no
// namespace de cada um. Devolve um por nome, nulo quando falta.
std::vector<xmlNode*> ExigirFilhos(xmlNode* pai, const std::vector<std::pair<const char*, bool>>& nomes,
                                   std::string_view ns, std::string_view nsAssinatura) {
    const std::vector<xmlNode*> filhos = Filhos(pai);
    std::vector<xmlNode*> achados(nomes.size(), nullptr);
    std::size_t i = 0;
    for (std::size_t n = 0; n < nomes.size(); ++n) {
        const auto& [nome, obrigatorio] = nomes[n];
        if (i < filhos.size() && Nome(filhos[i]) == nome) {
            achados[n] = filhos[i++];
            const std::string_view esperado = std::string_view(nome) == "Signature" ? nsAssinatura : ns;
            if (Namespace(achados[n]) != esperado)
                Recusar("<" + std::string(nome) + "> está fora do namespace do documento (" +
                        std::string(Namespace(achados[n])) + ").");
        } else if (obrigatorio) {
            Recusar("falta <" + std::string(nome) + "> em <" + Nome(pai) + ">.");
        }
    }
    if (i < filhos.size())
        Recusar("<" + Nome(filhos[i]) + "> dentro de <" + Nome(pai) +
                "> está fora do que a assinatura cobre e do que o leiaute põe ao lado dela.");
    return achados;
}

// A abertura de um elemento da leitura, no namespace do documento (os de leiaute 1.00
// antigos não têm namespace).
std::string Abertura(const std::string& nome, std::string_view ns, const std::string& versao = {}) {
    return "<" + nome + (versao.empty() ? "" : " versao=\"" + versao + "\"") +
           (ns.empty() ? "" : " xmlns=\"" + std::string(ns) + "\"") + ">";
}

// O conteúdo do primeiro descendente de nome local dado; vazio quando não há.
std::string ConteudoDe(xmlNode* no, std::string_view nome) {
    xmlNode* achado = no ? xml::BuscarElemento(no, nome) : nullptr;
    return achado ? xml::Conteudo(achado) : std::string();
}

// Um protocolo de autorização guardado no processado só vale se for deste manifesto.
void ExigirProtocoloDoManifesto(xmlNode* mdfe, xmlNode* protocolo) {
    const std::string cStat = Aparar(ConteudoDe(protocolo, "cStat"));
    if (cStat != "100" && cStat != "150") return;
    xmlNode* inf = xml::BuscarElemento(mdfe, "infMDFe");
    const std::string recusa = RecusaDoProtocolo(LimparChave(xml::Atributo(inf, "Id")), ConteudoDe(mdfe, "DigestValue"),
                                                 ConteudoDe(protocolo, "chMDFe"), ConteudoDe(protocolo, "nProt"),
                                                 ConteudoDe(protocolo, "digVal"));
    if (!recusa.empty()) Recusar("o protocolo de autorização guardado não vale para este manifesto. " + recusa);
}

// Confere os grupos de MDFe; com `texto`, acrescenta nele o texto de leitura do MDFe.
void Manifesto(xmlDoc* doc, xmlNode* mdfe, std::string_view ns, std::string* texto) {
    const auto grupos =
        ExigirFilhos(mdfe, {{"infMDFe", true}, {"infMDFeSupl", false}, {"Signature", false}}, ns, assinatura::kNsDSig);
    if (!texto) return;
    // Acrescentado no lugar: o infMDFe de um manifesto grande não é copiado de novo.
    *texto += Abertura("MDFe", ns);
    xml::CanonizarEm(*texto, doc, grupos[0]);
    for (std::size_t i = 1; i < grupos.size(); ++i)
        if (grupos[i]) *texto += xml::SerializarElemento(grupos[i]);
    *texto += "</MDFe>";
}

// A leitura comum: o documento é conferido sempre; o texto de leitura só é montado quando pedido.
void LerDocumento(std::string_view xml, std::string* texto) {
    const xml::Doc doc = xml::Ler(xml);
    if (!doc) Recusar("o texto não é um XML bem formado" + xml::DetalheUltimoErro() + ".");
    if (doc->intSubset) Recusar("o documento traz uma declaração de tipo (DOCTYPE), que um MDF-e não tem.");
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!raiz) Recusar("o documento não tem elemento.");
    const std::string nome = Nome(raiz);
    const std::string_view ns = Namespace(raiz);
    if (!ns.empty() && ns != kNameSpaceMDFe)
        Recusar("<" + nome + "> está fora do namespace " + std::string(kNameSpaceMDFe) + ".");
    if (nome == "MDFe") return Manifesto(doc.get(), raiz, ns, texto);
    if (nome != "mdfeProc" && nome != "procMDFe") Recusar("a raiz <" + nome + "> não é de um MDF-e.");
    const auto partes = ExigirFilhos(raiz, {{"MDFe", true}, {"protMDFe", true}}, ns, assinatura::kNsDSig);
    ExigirProtocoloDoManifesto(partes[0], partes[1]);
    if (texto) *texto += Abertura(nome, ns, xml::Atributo(raiz, "versao"));
    Manifesto(doc.get(), partes[0], ns, texto);
    if (texto) *texto += xml::SerializarElemento(partes[1]) + "</" + nome + ">";
}

}  // namespace

void ConferirManifestoParaLeitura(std::string_view xml) {
    LerDocumento(xml, nullptr);
}

std::string TextoDoManifestoParaLeitura(std::string_view xml) {
    std::string texto;
    LerDocumento(xml, &texto);
    return texto;
}

}  // namespace lumo
