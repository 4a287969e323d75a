#include "security/detalhe/AssinaturaEmFluxo.h"

#include <openssl/evp.h>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/MarcacaoXml.h"
#include "security/CryptClass.h"
#include "security/Posse.h"
#include "security/XmlSeguro.h"
#include "security/XmlSignClass.h"
#include "security/detalhe/CanonicoEmFluxo.h"

namespace lumo {

namespace {

using namespace assinatura;

void DefinirConteudo(xmlNode* assinatura, const char* nome, const std::string& valor) {
    xmlNode* no = xml::BuscarElemento(assinatura->children, nome);
    if (!no) throw ELumoDFeException(std::string("Node ") + nome + " não encontrado");
    xmlNodeSetContent(no, reinterpret_cast<const xmlChar*>(valor.c_str()));
}

// Resumo dos pedaços da forma canônica, à medida que chegam.
class TResumoEmFluxo {
  public:
    explicit TResumoEmFluxo(TSSLDgst digest) : FContexto(EVP_MD_CTX_new()) {
        const EVP_MD* algoritmo = ossl::BuscarResumo(digest, FAlgoritmo);
        if (!FContexto || EVP_DigestInit_ex(FContexto.get(), algoritmo, nullptr) != 1) Falhar();
    }
    void Acrescentar(std::string_view parte) {
        if (EVP_DigestUpdate(FContexto.get(), parte.data(), parte.size()) != 1) Falhar();
    }
    std::string Base64() {
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (EVP_DigestFinal_ex(FContexto.get(), resumo, &n) != 1) Falhar();
        return CodificarBase64({reinterpret_cast<const char*>(resumo), n});
    }

  private:
    [[noreturn]] static void Falhar() {
        throw ELumoDFeException("Erro ao calcular o resumo: " + ossl::UltimoErro().second);
    }
    ossl::Resumo FAlgoritmo;
    ossl::ContextoResumo FContexto;
};

// O modelo dentro de um elemento que declara o que a assinatura herdaria no lugar dela —
// namespaces com prefixo e atributos xml:* —, que a SignedInfo canônica traz.
std::string ModeloNoLugar(const xml::TEscopo& escopo, const std::string& modelo) {
    std::string texto = "<a";
    const auto declarar = [&](const std::string& nome, const std::string& valor) {
        texto += ' ' + nome + "=\"";
        xml::AcrescentarAtributo(texto, valor);
        texto += '"';
    };
    for (const auto& [prefixo, uri] : escopo.namespaces) declarar("xmlns:" + prefixo, uri);
    for (const auto& [nome, valor] : escopo.atributosXml) declarar("xml:" + nome, valor);
    return texto + ">" + modelo + "</a>";
}

}  // namespace

std::string AssinarElementoEmFluxo(TDFeSSLCryptClass& crypt, TSSLDgst digest, const std::string& xml,
                                   const std::string& docElement, const std::string& infElement) {
    const std::string id = Identificador(xml, docElement, "");
    if (id.empty()) return {};
    TResumoEmFluxo resumo(digest);
    // Lido como UTF-8, como a assinatura pela árvore o lê: outra declaração é trocada.
    std::string copia;
    const xml::TCanonicoEmFluxo lido =
        xml::CanonizarEmFluxo(ComDeclaracaoUtf8(xml, copia), xml::NomeLocal(infElement), xml::NomeLocal(docElement),
                              [&](std::string_view parte) { resumo.Acrescentar(parte); });
    if (lido.raiz) return {};
    const xml::Doc doc = xml::Ler(ModeloNoLugar(lido.destino, Modelo(digest, id, "", "")));
    if (!doc) throw ELumoDFeException("Erro ao inserir o modelo da assinatura" + xml::DetalheUltimoErro());
    xmlNode* assinatura = xml::PrimeiroElementoFilho(xmlDocGetRootElement(doc.get()));
    PreencherValores(crypt, digest, doc.get(), assinatura, resumo.Base64());
    return SemQuebrasDeLinha(xml::SerializarElemento(assinatura));
}

void PreencherValores(TDFeSSLCryptClass& crypt, TSSLDgst digest, xmlDoc* doc, xmlNode* assinatura,
                      const std::string& digestValue) {
    DefinirConteudo(assinatura, "DigestValue", digestValue);
    xmlNode* signedInfo = xml::BuscarElemento(assinatura->children, "SignedInfo");
    if (!signedInfo) throw ELumoDFeException("Node SignedInfo não encontrado");
    DefinirConteudo(assinatura, "SignatureValue",
                    CodificarBase64(crypt.CalcHash(xml::CanonizarIsolado(doc, signedInfo), digest, true)));
    DefinirConteudo(assinatura, "X509Certificate", crypt.DadosCertificado.DERBase64);
}

}  // namespace lumo
