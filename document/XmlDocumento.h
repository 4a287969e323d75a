#pragma once

// Camada fina de objetos sobre a árvore que a libxml2 monta: documento, nós,
// atributos e namespaces, e a leitura de valores dos nós.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/Gerador.h"

struct _xmlDoc;
struct _xmlNode;

namespace lumo {

class ELumoXmlException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TLumoXmlDocument;
class TLumoXmlNode;

struct TLumoXmlAttribute {
    std::string Name;
    std::string Content;
};

struct TLumoXmlNamespace {
    std::string Prefixo;
    std::string Content;
};

class TLumoXMLNodeList {
  public:
    int Count() const { return static_cast<int>(FItens.size()); }
    TLumoXmlNode& Items(int indice) const { return *FItens.at(static_cast<std::size_t>(indice)); }
    // Primeiro filho com o nome exato; nulo quando não há.
    TLumoXmlNode* Find(std::string_view nome) const;
    // Primeiro filho com o nome local (caixa conta), em qualquer namespace; nulo quando não há.
    TLumoXmlNode* FindAnyNs(std::string_view nome) const;

  private:
    friend class TLumoXmlNode;
    std::vector<std::unique_ptr<TLumoXmlNode>> FItens;
};

class TLumoXMLAttributeList {
  public:
    int Count() const { return static_cast<int>(FItens.size()); }
    // Atributo com o nome exato; nulo quando não há.
    const TLumoXmlAttribute* Items(std::string_view nome) const;

  private:
    friend class TLumoXmlNode;
    std::vector<TLumoXmlAttribute> FItens;
};

class TLumoXMLNamespaceList {
  public:
    int Count() const { return static_cast<int>(FItens.size()); }
    const TLumoXmlNamespace& Items(int indice) const { return FItens.at(static_cast<std::size_t>(indice)); }

  private:
    friend class TLumoXmlNode;
    std::vector<TLumoXmlNamespace> FItens;
};

// Um elemento. Os objetos dos filhos, atributos e namespaces são feitos junto com o nó.
class TLumoXmlNode {
  public:
    // Lança ELumoXmlException sem documento ou sem elemento.
    TLumoXmlNode(const TLumoXmlDocument* documento, _xmlNode* elemento);

    const std::string& Name() const { return FName; }
    std::string LocalName() const;
    // Texto do elemento e de todos os descendentes.
    std::string Content() const;
    const TLumoXMLNodeList& Childrens() const { return FFilhos; }
    const TLumoXMLAttributeList& Attributes() const { return FAtributos; }
    const TLumoXMLNamespaceList& Namespaces() const { return FNamespaces; }
    bool FloatIsIntString = false;

  private:
    _xmlNode* FElemento;
    std::string FName;
    TLumoXMLNodeList FFilhos;
    TLumoXMLAttributeList FAtributos;
    TLumoXMLNamespaceList FNamespaces;
};

// Libera o documento da libxml2 (definido onde a libxml2 é incluída).
struct LiberaXmlDoc {
    void operator()(_xmlDoc* doc) const noexcept;
};

class TLumoXmlDocument {
  public:
    // Documento vazio; com nome, cria a raiz e, com namespace, declara-o com o prefixo.
    explicit TLumoXmlDocument(std::string_view nome = "", std::string_view ns = "", std::string_view prefixo = "");
    ~TLumoXmlDocument();  // os nós somem antes da árvore que olham
    TLumoXmlDocument(const TLumoXmlDocument&) = delete;
    TLumoXmlDocument& operator=(const TLumoXmlDocument&) = delete;

    // Troca o documento pelo texto lido. Lança ELumoXmlException com a mensagem da
    // libxml2 quando o texto não é XML ou não tem raiz. Rede e entidades externas desligadas.
    void LoadFromXml(std::string_view xml);
    void LoadFromFile(const std::string& caminho);

    TLumoXmlNode* Root() const { return FRoot.get(); }

  private:
    void Trocar(std::unique_ptr<_xmlDoc, LiberaXmlDoc> novo);

    // A raiz vem antes do documento: seus objetos somem antes da árvore que olham.
    std::unique_ptr<_xmlDoc, LiberaXmlDoc> FDoc;
    std::unique_ptr<TLumoXmlNode> FRoot;
};

// Valor do conteúdo do nó (aparado) pelo tipo de campo; nó nulo dá vazio, 0 ou data zero.
TValorCampo LerConteudoNo(const TLumoXmlNode* no, TkmrTipoCampo tipo);
// Conteúdo aparado do atributo; vazio quando não há atributo.
std::string LerConteudoAtributo(const TLumoXmlAttribute* atributo);

}  // namespace lumo
