// A forma canônica lida do texto é, byte a byte, a da árvore da libxml2: nos documentos
// reais (cada elemento deles) e nos casos que a C14N trata à parte.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/Excecoes.h"
#include "security/XmlSeguro.h"
#include "security/detalhe/CanonicoEmFluxo.h"
#include "support/Fixtures.h"

namespace lumo {
namespace {

struct TLido {
    std::string texto;
    std::size_t pedacos = 0;
    xml::TCanonicoEmFluxo resultado;
};

TLido EmFluxo(const std::string& documento, const std::string& nome, const std::string& destino) {
    TLido lido;
    lido.resultado = xml::CanonizarEmFluxo(documento, nome, destino, [&](std::string_view parte) {
        lido.texto += parte;
        ++lido.pedacos;
    });
    return lido;
}

std::string NaArvore(const std::string& documento, const std::string& nome) {
    const xml::Doc doc = xml::Ler(documento);
    xmlNode* elemento = doc ? xml::BuscarElemento(xmlDocGetRootElement(doc.get()), nome) : nullptr;
    return elemento ? xml::Canonizar(doc.get(), elemento) : std::string();
}

void NomesDosElementos(xmlNode* no, std::set<std::string>& nomes) {
    for (; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE) {
            nomes.insert(reinterpret_cast<const char*>(no->name));
            NomesDosElementos(no->children, nomes);
        }
}

TEST(CanonicoEmFluxo, CadaElementoDosDocumentosReaisIgualAoDaArvore) {
    const auto pasta = teste::Fixture("samples");
    EXIGIR_FIXTURE(pasta);
    std::size_t comparados = 0;
    for (const char* sub : {"samples", "responses"})
        for (const auto& arquivo : std::filesystem::directory_iterator(teste::Fixture(sub))) {
            const std::string documento = teste::LerArquivo(arquivo.path());
            const xml::Doc doc = xml::Ler(documento);
            ASSERT_TRUE(doc) << arquivo.path();
            xmlNode* raiz = xmlDocGetRootElement(doc.get());
            std::set<std::string> nomes;
            NomesDosElementos(raiz->children, nomes);
            nomes.erase(reinterpret_cast<const char*>(raiz->name));
            for (const std::string& nome : nomes) {
                SCOPED_TRACE(arquivo.path().filename().string() + " " + nome);
                EXPECT_EQ(EmFluxo(documento, nome, nome).texto, NaArvore(documento, nome));
                ++comparados;
            }
        }
    EXPECT_GT(comparados, 500u);
}

TEST(CanonicoEmFluxo, CasosDaCanonizacaoIguaisAosDaArvore) {
    const std::string casos[] = {
        // namespaces: herdados no primeiro elemento, só os que mudam abaixo, xmlns="" e ordem
        "<r xmlns=\"urn:a\" xmlns:p=\"http://p/\" xmlns:z=\"urn:z\"><d><e p:x=\"1\" b=\"2\" a=\"3\" "
        "xmlns:q=\"urn:q\" q:y=\"4\" z:a=\"5\"><p:f xmlns=\"\" xmlns:p=\"http://p/\"><g xmlns=\"urn:b\"><h "
        "xmlns=\"urn:b\"/></g><k/></p:f></e></d></r>",
        "<r xmlns=\"urn:a\"><e xmlns=\"\"><f/></e></r>",
        "<r xmlns=\"urn:a\"><d xmlns=\"\"><e><f xmlns=\"urn:c\"/></e></d></r>",
        "<r xmlns:u=\"http://a/?x=1&amp;y=2\"><e u:v=\"1\"/></r>",
        "<r xmlns:u=\"urn:x\" xmlns:w=\"mailto:a@b\"><e><f xmlns:t=\"tag:x&#38;y\"/></e></r>",
        // atributos xml:* herdados só pelo primeiro elemento, o mais próximo de cada nome
        "<r xml:lang=\"pt\" xml:space=\"preserve\"><d xml:lang=\"en\"><e xml:space=\"default\" a=\"1\"><f "
        "xml:lang=\"fr\"/></e></d></r>",
        "<r xml:lang=\"pt\"><e xml:lang=\"es\"/></r>",
        // escapes de texto, atributos, CDATA, comentários e instruções
        "<r><e a=\"&lt;&amp;&quot;&#9;&#10;&#13;'&gt;\">a&amp;b&lt;c&gt;d&#13;e&#x9;\"'<![CDATA[<x>&]]><!-- c "
        "--><?pi  dados ? > ?><?vazio?><?sp ?><?cr &#13;?></e></r>",
        "<r><e a=\"x\ty\nz\r\nw\" b=\" lead  trail \">linha\r\noutra\rfim</e></r>",
        // o primeiro de nome igual, em profundidade; brancos e texto fora dele
        "<r>\n  <x><e id=\"1\"><e id=\"2\">interno</e></e></x>\n  <e id=\"3\"/>\n</r>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><e a=\"\xe7\xe3o\">a\xe7\xe3o \xa9</e></r>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- antes --><?antes x?><r><e>\xc3\xa7\xe2\x82\xac</e></r>",
    };
    for (const std::string& caso : casos) {
        SCOPED_TRACE(caso);
        const std::string arvore = NaArvore(caso, "e");
        ASSERT_FALSE(arvore.empty());
        EXPECT_EQ(EmFluxo(caso, "e", "r").texto, arvore);
    }
}

TEST(CanonicoEmFluxo, EntregaAosPedacosEOEscopoDoDestino) {
    const std::string grande = "<r><d xmlns:p=\"urn:p\" xml:lang=\"pt\"><e>" +
                               teste::Repetir("<f a=\"1\">texto &amp; mais</f>", 20000) + "</e></d></r>";
    const TLido lido = EmFluxo(grande, "e", "d");
    EXPECT_EQ(lido.texto, NaArvore(grande, "e"));
    EXPECT_GT(lido.pedacos, 5u);
    EXPECT_FALSE(lido.resultado.raiz);
    using P = xml::TPar;
    EXPECT_EQ(lido.resultado.destino.namespaces, std::vector<P>({P("p", "urn:p")}));
    EXPECT_EQ(lido.resultado.destino.atributosXml, std::vector<P>({P("lang", "pt")}));

    const std::string aninhado =
        "<r xmlns:a=\"urn:1\" xml:lang=\"pt\"><s xmlns:a=\"urn:2\" xmlns:b=\"urn:b\" xml:space=\"preserve\"><d "
        "xml:lang=\"en\"><e/></d></s></r>";
    const xml::TEscopo escopo = EmFluxo(aninhado, "e", "d").resultado.destino;
    EXPECT_EQ(escopo.namespaces, std::vector<P>({P("b", "urn:b"), P("a", "urn:2")}));
    EXPECT_EQ(escopo.atributosXml, std::vector<P>({P("lang", "en"), P("space", "preserve")}));
}

TEST(CanonicoEmFluxo, RaizNaoEhEntregue) {
    const TLido lido = EmFluxo("<e><f/></e>", "e", "e");
    EXPECT_TRUE(lido.resultado.raiz);
    EXPECT_TRUE(lido.texto.empty());
}

// O que a árvore também não canoniza, e o que só a leitura em fluxo recusa: DOCTYPE (entidades e
// atributos padrão da DTD) e prefixo não declarado (a árvore leria outro nome).
TEST(CanonicoEmFluxo, Recusas) {
    struct Caso {
        std::string documento;
        std::string mensagem;
        bool arvoreTambem;
    };
    const Caso casos[] = {
        {"<r xmlns:p=\"relativo\"><e/></r>", "Erro ao aplicar transformação C14N", true},
        {"<r><e/><x xmlns:p=\"outro\"/></r>", "Erro ao aplicar transformação C14N", true},
        {"<r xmlns:p=\"http://a/#f&amp;g\"><e/></r>", "Erro ao aplicar transformação C14N", true},
        {"<r><e></r>", "Falha ao interpretar o XML", true},
        {"<r><e>&x;</e></r>", "Falha ao interpretar o XML", true},
        {"<r><x/></r>", "Falha ao localizar o nó de Assinatura", true},
        {"<r><e/></r>", "Nenhum elemento encontrado", false},
        {"<!DOCTYPE r [<!ATTLIST e a CDATA \"padrao\">]><r><e/></r>", "DOCTYPE não aceito", false},
        {"<r><e p:a=\"1\"/></r>", "Falha ao interpretar o XML", false},
        {"<r><p:e/></r>", "Falha ao interpretar o XML", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        const std::string destino = c.mensagem == "Nenhum elemento encontrado" ? "d" : "r";
        try {
            EmFluxo(c.documento, "e", destino);
            ADD_FAILURE() << "aceito";
        } catch (const ELumoDFeException& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
        EXPECT_EQ(NaArvore(c.documento, "e").empty(), c.arvoreTambem);
    }
}

}  // namespace
}  // namespace lumo
