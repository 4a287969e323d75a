#include "security/Assinante.h"

#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <vector>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Hash.h"
#include "security/OpenSSLCrypt.h"
#include "security/Posse.h"
#include "security/XmlSeguro.h"
#include "security/XmlSignClass.h"

namespace lumo {

namespace {

using ContextoCadeia = TPosse<X509_STORE_CTX, X509_STORE_CTX_free>;

// Os certificados da assinatura (KeyInfo/X509Data), na ordem do documento.
std::vector<ossl::Certificado> CertificadosDaAssinatura(std::string_view xml) {
    const xml::Doc doc = xml::Ler(xml);
    xmlNode* assinatura = doc ? xml::BuscarElemento(xmlDocGetRootElement(doc.get()), "Signature") : nullptr;
    std::vector<ossl::Certificado> certificados;
    // Os X509Certificate são irmãos dentro de X509Data.
    for (xmlNode* no = assinatura ? xml::BuscarElemento(assinatura, "X509Certificate") : nullptr; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE ||
            xml::NomeLocal(reinterpret_cast<const char*>(no->name)) != "X509Certificate")
            continue;
        const std::string der = DecodificarBase64(xml::Conteudo(no));
        const auto* inicio = reinterpret_cast<const unsigned char*>(der.data());
        ossl::Certificado certificado(d2i_X509(nullptr, &inicio, static_cast<long>(der.size())));
        if (!certificado) throw ELumoDFeException("O certificado da assinatura (X509Certificate) não se lê.");
        certificados.push_back(std::move(certificado));
    }
    if (certificados.empty()) throw ELumoDFeException("A assinatura não traz o certificado do assinante.");
    return certificados;
}

// Cada arquivo da pasta: PEM (um ou vários certificados) ou DER.
ossl::Armazem RaizesDaPasta(const std::string& pasta) {
    ossl::Armazem raizes(X509_STORE_new());
    if (!raizes) throw std::bad_alloc();
    std::error_code erro;
    int lidas = 0;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta, erro)) {
        if (!entrada.is_regular_file(erro)) continue;
        const std::string conteudo = LerArquivoLimitado(entrada.path(), 1024 * 1024);
        ossl::Bio bio(BIO_new_mem_buf(conteudo.data(), static_cast<int>(conteudo.size())));
        int destaVez = 0;
        while (ossl::Certificado c{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
            X509_STORE_add_cert(raizes.get(), c.get());
            ++destaVez;
        }
        if (destaVez == 0) {
            const auto* inicio = reinterpret_cast<const unsigned char*>(conteudo.data());
            if (ossl::Certificado c{d2i_X509(nullptr, &inicio, static_cast<long>(conteudo.size()))}) {
                X509_STORE_add_cert(raizes.get(), c.get());
                ++destaVez;
            }
        }
        lidas += destaVez;
    }
    ossl::UltimoErro();  // o fim dos PEM de cada arquivo fica na fila
    if (erro || lidas == 0)
        throw ELumoDFeException("Nenhum certificado de raiz lido da pasta " + pasta +
                                (erro ? ": " + erro.message() : std::string()));
    return raizes;
}

void VerificarCadeia(TAssinante& assinante, std::vector<ossl::Certificado>& certificados, std::time_t momento,
                     const std::string& pastaRaizes) {
    const ossl::Armazem raizes = RaizesDaPasta(pastaRaizes);
    ossl::PilhaCertificados intermediarios(sk_X509_new_null());
    for (std::size_t i = 1; i < certificados.size(); ++i) {
        X509_up_ref(certificados[i].get());
        sk_X509_push(intermediarios.get(), certificados[i].get());
    }
    const ContextoCadeia contexto(X509_STORE_CTX_new());
    if (!contexto ||
        X509_STORE_CTX_init(contexto.get(), raizes.get(), certificados.front().get(), intermediarios.get()) != 1)
        throw std::bad_alloc();
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(contexto.get()), momento);
    if (X509_verify_cert(contexto.get()) == 1) {
        assinante.Cadeia = TCadeiaDoAssinante::verificada;
        return;
    }
    assinante.Cadeia = TCadeiaDoAssinante::recusada;
    assinante.MotivoDaCadeia = X509_verify_cert_error_string(X509_STORE_CTX_get_error(contexto.get()));
    ossl::UltimoErro();
}

}  // namespace

TAssinante LerAssinante(std::string_view xmlAssinado, std::time_t momento, const std::string& pastaRaizes) {
    std::vector<ossl::Certificado> certificados = CertificadosDaAssinatura(xmlAssinado);
    X509* assinante = certificados.front().get();
    TAssinante r;
    LerDadosDoX509(assinante, r.Certificado);
    r.Autoassinado = X509_check_issued(assinante, assinante) == X509_V_OK;
    if (X509_cmp_time(X509_get0_notBefore(assinante), &momento) > 0)
        r.Validade = TValidadeNoMomento::aindaNaoValido;
    else if (X509_cmp_time(X509_get0_notAfter(assinante), &momento) < 0)
        r.Validade = TValidadeNoMomento::vencido;
    if (!pastaRaizes.empty()) VerificarCadeia(r, certificados, momento, pastaRaizes);
    return r;
}

}  // namespace lumo
