#include "document/XmlDocumento.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/Excecoes.h"
#include "core/FormaXml.h"
#include "core/Texto.h"
#include "document/Leitor.h"
#include "document/detalhe/LibXml.h"

namespace lumo {

namespace {

using enum TkmrTipoCampo;

std::string Texto(const xmlChar* t) {
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

std::string MensagemDaLibXml(const xmlError* erro, const char* padrao) {
    if (!erro || !erro->message) return padrao;
    return Aparar(erro->message);
}

int Numero(std::string_view t) {
    int n = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw ELumoConversaoException("\"" + std::string(t) + "\" não é uma data válida");
    return n;
}

// Data (ano primeiro; também AAAAMMDD, AAAAMM e DD/MM/AAAA) e hora como escritas,
// sem fuso nem fração de segundo.
TDataHora LerDataDoNo(std::string texto, bool diaPrimeiro) {
    texto = MaiusculasAscii(Aparar(texto));
    if (texto.empty()) return TDataHora();
    texto.erase(std::remove(texto.begin(), texto.end(), 'Z'), texto.end());
    const auto separador = texto.find_first_of("T ");
    std::string data = texto.substr(0, std::min<std::size_t>(separador, 10));
    std::replace(data.begin(), data.end(), '-', '/');
    if (data.find("0000/") != std::string::npos || data.find("/0000") != std::string::npos) return TDataHora();
    int ano, mes, dia = 1;
    if (data.find('/') == std::string::npos) {
        if (data.size() != 8 && data.size() != 6) Numero("?" + data);
        ano = Numero(data.substr(0, 4));
        mes = Numero(data.substr(4, 2));
        if (data.size() == 8) dia = Numero(data.substr(6, 2));
    } else if (diaPrimeiro || data.find('/') == 2) {
        dia = Numero(data.substr(0, 2));
        mes = Numero(data.substr(3, 2));
        ano = Numero(data.substr(6, 4));
    } else {
        ano = Numero(data.substr(0, 4));
        mes = Numero(data.substr(5, 2));
        dia = Numero(data.substr(8, 2));
    }
    int h = 0, m = 0, s = 0;
    if (separador != std::string::npos) {
        std::string hora = texto.substr(separador + 1);
        hora = hora.substr(0, hora.find_first_of("-+ "));
        hora = hora.substr(0, hora.find('.'));
        if (!hora.empty()) h = Numero(hora.substr(0, 2));
        if (hora.size() >= 5) m = Numero(hora.substr(3, 2));
        if (hora.size() >= 8) s = Numero(hora.substr(6, 2));
    }
    if (auto dh = TDataHora::TentarCriar(ano, mes, dia, h, m, s)) return *dh;
    throw ELumoConversaoException("\"" + texto + "\" não é uma data válida");
}

TDataHora LerHora(const std::string& texto, bool comSeparador) {
    if (texto.empty()) return TDataHora();
    const std::size_t passo = comSeparador ? 3 : 2;
    const int h = Numero(texto.substr(0, 2));
    const int m = Numero(texto.substr(passo, 2));
    const int s = texto.size() >= 2 * passo + 2 ? Numero(texto.substr(2 * passo, 2)) : 0;
    if (auto dh = TDataHora::TentarCriar(1899, 12, 30, h, m, s)) return *dh;
    throw ELumoConversaoException("\"" + texto + "\" não é uma hora válida");
}

}  // namespace

void LiberaXmlDoc::operator()(_xmlDoc* doc) const noexcept {
    xmlFreeDoc(doc);
}

TLumoXmlNode* TLumoXMLNodeList::Find(std::string_view nome) const {
    for (const auto& no : FItens)
        if (no->Name() == nome) return no.get();
    return nullptr;
}

TLumoXmlNode* TLumoXMLNodeList::FindAnyNs(std::string_view nome) const {
    for (const auto& no : FItens)
        if (no->LocalName() == nome) return no.get();
    return nullptr;
}

const TLumoXmlAttribute* TLumoXMLAttributeList::Items(std::string_view nome) const {
    for (const auto& a : FItens)
        if (a.Name == nome) return &a;
    return nullptr;
}

TLumoXmlNode::TLumoXmlNode(const TLumoXmlDocument* documento, _xmlNode* elemento) : FElemento(elemento) {
    if (!documento) throw ELumoXmlException("XmlDocument não pode ser nulo.");
    if (!elemento) throw ELumoXmlException("XmlNode não pode ser nulo.");
    FName = (elemento->ns && elemento->ns->prefix ? Texto(elemento->ns->prefix) + ":" : "") + Texto(elemento->name);
    for (xmlNode* filho = elemento->children; filho; filho = filho->next)
        if (filho->type == XML_ELEMENT_NODE) FFilhos.FItens.push_back(std::make_unique<TLumoXmlNode>(documento, filho));
    for (xmlAttr* a = elemento->properties; a; a = a->next) {
        const libxml::Texto valor(xmlNodeListGetString(elemento->doc, a->children, 1));
        FAtributos.FItens.push_back({Texto(a->name), Texto(valor.get())});
    }
    for (xmlNs* ns = elemento->nsDef; ns; ns = ns->next)
        FNamespaces.FItens.push_back({Texto(ns->prefix), Texto(ns->href)});
}

std::string TLumoXmlNode::LocalName() const {
    const auto doisPontos = FName.find(':');
    return doisPontos == std::string::npos ? FName : FName.substr(doisPontos + 1);
}

std::string TLumoXmlNode::Content() const {
    const libxml::Texto conteudo(xmlNodeGetContent(FElemento));
    return Texto(conteudo.get());
}

TLumoXmlDocument::TLumoXmlDocument(std::string_view nome, std::string_view ns, std::string_view prefixo) {
    std::unique_ptr<_xmlDoc, LiberaXmlDoc> doc(xmlNewDoc(BAD_CAST "1.0"));
    if (!nome.empty()) {
        xmlNode* raiz = xmlNewNode(nullptr, BAD_CAST std::string(nome).c_str());
        xmlDocSetRootElement(doc.get(), raiz);
        if (!ns.empty()) {
            const std::string p(prefixo);
            xmlSetNs(raiz, xmlNewNs(raiz, BAD_CAST std::string(ns).c_str(), p.empty() ? nullptr : BAD_CAST p.c_str()));
        }
    }
    Trocar(std::move(doc));
}

TLumoXmlDocument::~TLumoXmlDocument() {
    FRoot.reset();
}

void TLumoXmlDocument::Trocar(std::unique_ptr<_xmlDoc, LiberaXmlDoc> novo) {
    FRoot.reset();
    FDoc = std::move(novo);
    xmlNode* raiz = FDoc ? xmlDocGetRootElement(FDoc.get()) : nullptr;
    if (raiz) FRoot = std::make_unique<TLumoXmlNode>(this, raiz);
}

void TLumoXmlDocument::LoadFromXml(std::string_view xml) {
    try {
        ExigirFormaRazoavel(xml);
    } catch (const std::exception& e) {
        throw ELumoXmlException(e.what());
    }
    const libxml::Contexto contexto(xmlNewParserCtxt());
    if (!contexto) throw ELumoXmlException("Falha ao criar o contexto da libxml2");
    std::unique_ptr<_xmlDoc, LiberaXmlDoc> doc(
        xmlCtxtReadMemory(contexto.get(), xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) throw ELumoXmlException(MensagemDaLibXml(xmlCtxtGetLastError(contexto.get()), "XML inválido"));
    if (!xmlDocGetRootElement(doc.get())) throw ELumoXmlException("Documento XML sem elemento raiz");
    Trocar(std::move(doc));
}

void TLumoXmlDocument::LoadFromFile(const std::string& caminho) {
    TLeitor leitor;
    leitor.CarregarArquivo(caminho);
    LoadFromXml(leitor.Arquivo());
}

TValorCampo LerConteudoNo(const TLumoXmlNode* no, TkmrTipoCampo tipo) {
    const std::string conteudo = no ? Aparar(no->Content()) : std::string();
    switch (tipo) {
        case tcStr:
        case tcEsp:
        case tcStrOrig:
        case tcNumStr:
            return conteudo;
        case tcInt:
        case tcInt64: {
            const std::string digitos = SomenteNumeros(conteudo).substr(0, 18);
            return digitos.empty() ? 0LL : std::stoll(digitos);
        }
        case tcDat:
        case tcDatHor:
        case tcDatCFe:
        case tcDatHorCFe:
            return LerDataDoNo(conteudo, false);
        case tcDatVcto:
            return LerDataDoNo(conteudo, true);
        case tcHor:
            return LerHora(conteudo, true);
        case tcHorCFe:
            return LerHora(conteudo, false);
        case tcBoolStr:
            return IgualSemCaixa(conteudo, "true");
        default:
            break;
    }
    const int casas = CasasDecimais(tipo);
    if (casas < 0 || tipo == tcDe1)
        throw ELumoXmlException("Node <" + (no ? no->Name() : std::string()) + "> com conteúdo inválido. " + conteudo);
    return no && no->FloatIsIntString ? LerDecimalImplicito(conteudo, casas) : LerDecimal(conteudo);
}

std::string LerConteudoAtributo(const TLumoXmlAttribute* atributo) {
    return atributo ? Aparar(atributo->Content) : std::string();
}

}  // namespace lumo
