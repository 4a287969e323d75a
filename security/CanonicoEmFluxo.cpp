#include "security/detalhe/CanonicoEmFluxo.h"

#include <libxml/parser.h>
#include <libxml/uri.h>

#include <algorithm>
#include <exception>
#include <tuple>

#include "core/Excecoes.h"
#include "core/FormaXml.h"
#include "core/Posse.h"
#include "security/XmlSeguro.h"

namespace lumo::xml {

namespace {

constexpr std::string_view kNsXml = "http://www.w3.org/XML/1998/namespace";
constexpr std::size_t kLote = 64 * 1024;
constexpr const char* kFalhaLeitura = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";

std::string_view Vista(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// O valor de um atributo da leitura SAX2 (nome local, prefixo, URI, início e fim do valor),
// que não termina em nulo.
std::string_view Valor(const xmlChar** atributo) {
    return {reinterpret_cast<const char*>(atributo[3]), static_cast<std::size_t>(atributo[4] - atributo[3])};
}

enum class TModo { atributo, texto, instrucao };

// As trocas da canonização: texto (&, <, >, CR), atributo (&, <, ", TAB, LF, CR), instrução
// de processamento (só CR).
const char* Troca(char c, TModo modo) {
    const bool marcacao = modo != TModo::instrucao;
    switch (c) {
        case '&':
            return marcacao ? "&amp;" : nullptr;
        case '<':
            return marcacao ? "&lt;" : nullptr;
        case '>':
            return modo == TModo::texto ? "&gt;" : nullptr;
        case '"':
            return modo == TModo::atributo ? "&quot;" : nullptr;
        case '\t':
            return modo == TModo::atributo ? "&#x9;" : nullptr;
        case '\n':
            return modo == TModo::atributo ? "&#xA;" : nullptr;
        case '\r':
            return "&#xD;";
        default:
            return nullptr;
    }
}

void Escapar(std::string& saida, std::string_view valor, TModo modo) {
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < valor.size(); ++i) {
        const char* troca = Troca(valor[i], modo);
        if (!troca) continue;
        saida.append(valor.substr(inicio, i - inicio));
        saida += troca;
        inicio = i + 1;
    }
    saida.append(valor.substr(inicio));
}

// A árvore da libxml2 guarda o "&" de uma URI de namespace como "&#38;" (o que a leitura
// de atributos deixa para uma segunda leitura que as declarações não têm), e a canonização
// o escreve assim.
std::string ComoNaArvore(std::string_view uri) {
    std::string forma;
    forma.reserve(uri.size());
    for (const char c : uri) {
        if (c == '&')
            forma += "&#38;";
        else
            forma += c;
    }
    return forma;
}

// A canonização falha num namespace relativo (sem esquema) em qualquer elemento do documento.
bool NamespaceAbsoluto(const std::string& uri) {
    if (uri.empty()) return true;
    const TPosse<xmlURI, xmlFreeURI> partes(xmlParseURI(uri.c_str()));
    return partes && partes->scheme && *partes->scheme;
}

// Percorrendo as declarações do fim para o começo, a primeira de cada nome é a que vale.
void AcrescentarSeNovo(std::vector<TPar>& lista, const TPar& par) {
    if (std::none_of(lista.begin(), lista.end(), [&](const TPar& p) { return p.first == par.first; }))
        lista.push_back(par);
}

struct TAtributo {
    std::string_view uri, local, prefixo, valor;
};

// Ordem da canonização: sem namespace primeiro, depois por URI e nome local.
bool Antes(const TAtributo& a, const TAtributo& b) {
    return std::tuple(!a.uri.empty(), a.uri, a.local) < std::tuple(!b.uri.empty(), b.uri, b.local);
}

class TCanonizador {
  public:
    TCanonizador(std::string_view nome, std::string_view destino, const std::function<void(std::string_view)>& saida)
        : FNome(nome), FDestino(destino), FEntregar(saida) {
        FSaida.reserve(kLote + 1024);
    }

    TCanonicoEmFluxo Ler(std::string_view texto);

  private:
    // Cada chamada da libxml2 passa por aqui: uma exceção não atravessa o parser em C, fica
    // guardada e o interrompe.
    template <class F>
    static void Proteger(void* contexto, F&& f) noexcept {
        auto& c = *static_cast<TCanonizador*>(contexto);
        if (c.FErro || c.FResultado.raiz) return;
        try {
            f(c);
        } catch (...) {
            c.FErro = std::current_exception();
            xmlStopParser(c.FParser);
        }
    }

    static void Abrir(void* contexto, const xmlChar* local, const xmlChar* prefixo, const xmlChar*, int nNamespaces,
                      const xmlChar** namespaces, int nAtributos, int, const xmlChar** atributos) {
        Proteger(contexto,
                 [&](TCanonizador& c) { c.Abrir(local, prefixo, nNamespaces, namespaces, nAtributos, atributos); });
    }
    static void Fechar(void* contexto, const xmlChar* local, const xmlChar* prefixo, const xmlChar*) {
        Proteger(contexto, [&](TCanonizador& c) { c.Fechar(local, prefixo); });
    }
    static void Caracteres(void* contexto, const xmlChar* texto, int tamanho) {
        Proteger(contexto, [&](TCanonizador& c) {
            if (c.Dentro())
                Escapar(c.FSaida, {reinterpret_cast<const char*>(texto), static_cast<std::size_t>(tamanho)},
                        TModo::texto);
            c.Descarregar(kLote);
        });
    }
    static void Instrucao(void* contexto, const xmlChar* alvo, const xmlChar* dados) {
        Proteger(contexto, [&](TCanonizador& c) { c.Instrucao(alvo, dados); });
    }
    static void Doctype(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
        // Uma DTD poderia declarar entidades e atributos padrão que a árvore veria de outro modo.
        Proteger(contexto, [](TCanonizador&) {
            throw ELumoDFeException(std::string(kFalhaLeitura) + " --> DOCTYPE não aceito no documento a assinar");
        });
    }

    bool Dentro() const { return FApice >= 0; }
    std::string_view EmEscopo(std::string_view prefixo, std::size_t ate) const;
    void Abrir(const xmlChar* local, const xmlChar* prefixo, int nNamespaces, const xmlChar** namespaces,
               int nAtributos, const xmlChar** atributos);
    void Fechar(const xmlChar* local, const xmlChar* prefixo);
    void Instrucao(const xmlChar* alvo, const xmlChar* dados);
    void EscreverAbertura(const xmlChar* local, const xmlChar* prefixo, bool apice, int nAtributos,
                          const xmlChar** atributos);
    void EscreverNome(const xmlChar* local, const xmlChar* prefixo);
    TEscopo Escopo() const;
    void Descarregar(std::size_t minimo);

    const std::string_view FNome, FDestino;
    const std::function<void(std::string_view)>& FEntregar;
    xmlParserCtxt* FParser = nullptr;
    std::exception_ptr FErro;
    TCanonicoEmFluxo FResultado;

    // Namespaces declarados e atributos xml:* da raiz até o elemento atual; FNiveis guarda
    // o tamanho das duas pilhas antes de cada elemento aberto.
    std::vector<TPar> FNamespaces, FAtributosXml;
    std::vector<std::pair<std::size_t, std::size_t>> FNiveis;
    int FApice = -1;  // profundidade do elemento canonizado, enquanto dentro dele
    bool FApiceVisto = false, FDestinoVisto = false;

    std::vector<TPar> FRenderizar;  // rascunhos reaproveitados a cada elemento
    std::vector<TAtributo> FAtributos;
    std::string FSaida;
};

// A URI mais próxima do prefixo nas declarações [0, ate); vazia quando não há.
std::string_view TCanonizador::EmEscopo(std::string_view prefixo, std::size_t ate) const {
    for (std::size_t i = ate; i-- > 0;)
        if (FNamespaces[i].first == prefixo) return FNamespaces[i].second;
    return {};
}

void TCanonizador::Abrir(const xmlChar* local, const xmlChar* prefixo, int nNamespaces, const xmlChar** namespaces,
                         int nAtributos, const xmlChar** atributos) {
    for (int i = 0; i < nNamespaces; ++i)
        if (!NamespaceAbsoluto(ComoNaArvore(Vista(namespaces[2 * i + 1]))))
            throw ELumoDFeException("Erro ao aplicar transformação C14N");
    const bool apice = !FApiceVisto && Vista(local) == FNome;
    if (apice && FNiveis.empty()) {
        FResultado.raiz = true;
        xmlStopParser(FParser);
        return;
    }
    const std::size_t anteriores = FNamespaces.size();
    FNiveis.emplace_back(anteriores, FAtributosXml.size());
    FRenderizar.clear();
    for (int i = 0; i < nNamespaces; ++i) {
        TPar declaracao(Vista(namespaces[2 * i]), Vista(namespaces[2 * i + 1]));
        // Dentro do elemento, só o que muda em relação ao pai é escrito.
        if (Dentro() && EmEscopo(declaracao.first, anteriores) != declaracao.second) FRenderizar.push_back(declaracao);
        FNamespaces.push_back(std::move(declaracao));
    }
    for (int i = 0; i < nAtributos; ++i) {
        const xmlChar** a = atributos + 5 * i;
        if (Vista(a[2]) == kNsXml) FAtributosXml.emplace_back(Vista(a[0]), Valor(a));
    }
    if (apice) {
        // O primeiro elemento canonizado escreve todos os namespaces em escopo.
        FApiceVisto = true;
        FApice = static_cast<int>(FNiveis.size()) - 1;
        FRenderizar.clear();
        for (std::size_t i = FNamespaces.size(); i-- > 0;) AcrescentarSeNovo(FRenderizar, FNamespaces[i]);
        std::erase_if(FRenderizar, [](const TPar& ns) { return ns.second.empty(); });
    }
    if (!FDestinoVisto && Vista(local) == FDestino) {
        FDestinoVisto = true;
        FResultado.destino = Escopo();
    }
    if (Dentro()) EscreverAbertura(local, prefixo, apice, nAtributos, atributos);
}

void TCanonizador::EscreverAbertura(const xmlChar* local, const xmlChar* prefixo, bool apice, int nAtributos,
                                    const xmlChar** atributos) {
    FSaida += '<';
    EscreverNome(local, prefixo);
    std::sort(FRenderizar.begin(), FRenderizar.end());
    for (const auto& [p, uri] : FRenderizar) {
        FSaida += p.empty() ? " xmlns" : " xmlns:";
        FSaida += p;
        FSaida += "=\"";
        FSaida += ComoNaArvore(uri);  // sem escapes: como a canonização da libxml2 a escreve
        FSaida += '"';
    }
    FAtributos.clear();
    for (int i = 0; i < nAtributos; ++i) {
        const xmlChar** a = atributos + 5 * i;
        FAtributos.push_back({Vista(a[2]), Vista(a[0]), Vista(a[1]), Valor(a)});
    }
    if (apice) {
        // Atributos xml:* dos ancestrais, o mais próximo de cada nome, salvo os do próprio elemento.
        const std::size_t herdados = FNiveis.back().second;
        for (std::size_t i = herdados; i-- > 0;) {
            const TPar& xml = FAtributosXml[i];
            const bool presente = std::any_of(FAtributos.begin(), FAtributos.end(), [&](const TAtributo& a) {
                return a.uri == kNsXml && a.local == xml.first;
            });
            if (!presente) FAtributos.push_back({kNsXml, xml.first, "xml", xml.second});
        }
    }
    std::sort(FAtributos.begin(), FAtributos.end(), Antes);
    for (const TAtributo& a : FAtributos) {
        FSaida += ' ';
        if (!a.prefixo.empty()) (FSaida += a.prefixo) += ':';
        FSaida += a.local;
        FSaida += "=\"";
        Escapar(FSaida, a.valor, TModo::atributo);
        FSaida += '"';
    }
    FSaida += '>';
    Descarregar(kLote);
}

void TCanonizador::EscreverNome(const xmlChar* local, const xmlChar* prefixo) {
    if (prefixo) (FSaida += Vista(prefixo)) += ':';
    FSaida += Vista(local);
}

void TCanonizador::Fechar(const xmlChar* local, const xmlChar* prefixo) {
    if (Dentro()) {
        FSaida += "</";
        EscreverNome(local, prefixo);
        FSaida += '>';
        if (FApice == static_cast<int>(FNiveis.size()) - 1) FApice = -1;
        Descarregar(kLote);
    }
    FNamespaces.resize(FNiveis.back().first);
    FAtributosXml.resize(FNiveis.back().second);
    FNiveis.pop_back();
}

void TCanonizador::Instrucao(const xmlChar* alvo, const xmlChar* dados) {
    if (!Dentro()) return;
    FSaida += "<?";
    FSaida += Vista(alvo);
    if (dados && *dados) {
        FSaida += ' ';
        Escapar(FSaida, Vista(dados), TModo::instrucao);
    }
    FSaida += "?>";
    Descarregar(kLote);
}

// Namespaces com prefixo e atributos xml:* em escopo no elemento atual, o mais próximo de cada.
TEscopo TCanonizador::Escopo() const {
    TEscopo escopo;
    for (std::size_t i = FNamespaces.size(); i-- > 0;)
        if (!FNamespaces[i].first.empty()) AcrescentarSeNovo(escopo.namespaces, FNamespaces[i]);
    for (std::size_t i = FAtributosXml.size(); i-- > 0;) AcrescentarSeNovo(escopo.atributosXml, FAtributosXml[i]);
    return escopo;
}

void TCanonizador::Descarregar(std::size_t minimo) {
    if (FSaida.size() < minimo) return;
    FEntregar(FSaida);
    FSaida.clear();
}

TCanonicoEmFluxo TCanonizador::Ler(std::string_view texto) {
    ExigirFormaRazoavel(texto);
    IniciarLibXml();
    LimparUltimoErro();
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = Abrir;
    sax.endElementNs = Fechar;
    sax.characters = Caracteres;
    sax.ignorableWhitespace = Caracteres;
    sax.cdataBlock = Caracteres;
    sax.processingInstruction = Instrucao;
    sax.internalSubset = Doctype;
    std::string_view resto = texto;
    const TPosse<xmlParserCtxt, xmlFreeParserCtxt> parser(
        xmlCreateIOParserCtxt(&sax, this, EntregarAosPedacos, nullptr, &resto, XML_CHAR_ENCODING_NONE));
    if (!parser) throw std::bad_alloc();
    FParser = parser.get();
    // Entidades substituídas na leitura: o valor de um atributo chega como a árvore o teria.
    xmlCtxtUseOptions(FParser, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(FParser);
    if (FErro) std::rethrow_exception(FErro);
    if (FResultado.raiz) return std::move(FResultado);
    if (!FParser->wellFormed || !FParser->nsWellFormed) throw ELumoDFeException(kFalhaLeitura + DetalheUltimoErro());
    if (!FApiceVisto) throw ELumoDFeException("Erro: Falha ao localizar o nó de Assinatura");
    if (!FDestinoVisto) throw ELumoDFeException("Nenhum elemento encontrado");
    Descarregar(1);
    return std::move(FResultado);
}

}  // namespace

TCanonicoEmFluxo CanonizarEmFluxo(std::string_view texto, std::string_view nome, std::string_view destino,
                                  const std::function<void(std::string_view)>& saida) {
    return TCanonizador(nome, destino, saida).Ler(texto);
}

void AcrescentarAtributo(std::string& saida, std::string_view valor) {
    Escapar(saida, valor, TModo::atributo);
}

}  // namespace lumo::xml
