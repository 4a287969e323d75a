/*
 * Loads certificates, reads their data and computes or checks digests and signatures with OpenSSL.
 * A PFX is opened by CarregarCertificadoDeDadosPFX and passed to Definir, which keeps certificate
 * and key and builds the credential shared with the transport; CarregarCertificadoPublico loads
 * just a certificate, enough to verify but not to sign. CalcHash and ValidarHash work on what is
 * loaded, while ResumoOpenSsl and AssinaturaConfere need no object of the class. OpenSSL results
 * are held by owners that free them on each exit.
 */
#include "security/OpenSSLCrypt.h"

#include <openssl/err.h>

#include <cstdio>
#include <ctime>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/Texto.h"
#include "security/detalhe/Credencial.h"

namespace lumo {

namespace {

// OPENSSL_free é macro: o liberador precisa de uma função.
void LiberarOpenSsl(unsigned char* p) {
    OPENSSL_free(p);
}

std::string Hexa(const unsigned char* bytes, std::size_t n) {
    return CodificarHex({reinterpret_cast<const char*>(bytes), n});
}

std::string Nome(const X509_NAME* nome) {
    ossl::Bio bio(BIO_new(BIO_s_mem()));
    // Ordem do próprio certificado, ", " entre as entradas, texto UTF-8 sem escapes.
    X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_FN_SN | ASN1_STRFLGS_UTF8_CONVERT);
    char* dados = nullptr;
    // The buffer belongs to the BIO and has no terminating zero, so the text is copied by length
    // before the BIO is freed.
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return std::string(dados, static_cast<std::size_t>(n));
}

// Certificate times are in UTC and come out in the process's time zone: 12:00 UTC becomes 09:00 at
// UTC-3. A missing or unreadable time gives the default TDataHora.
TDataHora HoraLocal(const ASN1_TIME* tempo) {
    std::tm utc{};
    if (!tempo || ASN1_TIME_to_tm(tempo, &utc) != 1) return TDataHora();
    const std::time_t t = timegm(&utc);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from zero: 124 and 0 stand for January 2024.
    return TDataHora::TentarCriar(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                  local.tm_sec)
        .value_or(TDataHora());
}

// Texto de um otherName do ICP-Brasil, em OCTET STRING (certificados de teste) ou em
// PrintableString/UTF8String (certificados reais).
std::string ValorOtherName(const OTHERNAME* outro) {
    const ASN1_TYPE* valor = outro->value;
    if (!valor) return {};
    switch (valor->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_IA5STRING: {
            const ASN1_STRING* s = valor->value.asn1_string;
            return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                               static_cast<std::size_t>(ASN1_STRING_length(s)));
        }
        default:
            return {};
    }
}

std::string OtherName(X509* certificado, const char* oid) {
    ossl::NomesAlternativos nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr)));
    if (!nomes) return {};
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes.get(), i);
        if (nome->type != GEN_OTHERNAME) continue;
        char texto[64];
        // The final 1 asks for the dotted number even when OpenSSL knows a name for the object,
        // since the comparison is with the number. The first match decides, even if its value is
        // empty.
        OBJ_obj2txt(texto, sizeof texto, nome->d.otherName->type_id, 1);
        if (std::string(texto) == oid) return ValorOtherName(nome->d.otherName);
    }
    return {};
}

// The company number has priority and is cut to 14 characters; the personal one is the fallback.
// There, "0101198011122233344" skips 8 characters and gives "11122233344"; a text of 8 characters
// or fewer gives an empty result.
std::string CNPJDaExtensao(X509* certificado) {
    std::string cnpj = Aparar(OtherName(certificado, "2.16.76.1.3.3"));
    if (!cnpj.empty()) return cnpj.substr(0, 14);
    // Pessoa física: o CPF vem depois dos 8 dígitos da data de nascimento.
    const std::string pessoa = Aparar(OtherName(certificado, "2.16.76.1.3.1"));
    return pessoa.size() > 8 ? pessoa.substr(8, 11) : std::string();
}

}  // namespace

void LerDadosDoX509(X509* certificado, TDadosCertificado& dados) {
    const ASN1_INTEGER* serie = X509_get0_serialNumber(certificado);
    dados.NumeroSerie = Hexa(ASN1_STRING_get0_data(serie), static_cast<std::size_t>(ASN1_STRING_length(serie)));
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(certificado, EVP_sha1(), resumo, &n);
    dados.ThumbPrint = Hexa(resumo, n);
    dados.SetSubjectName(Nome(X509_get_subject_name(certificado)));
    dados.SetIssuerName(Nome(X509_get_issuer_name(certificado)));
    // A CNPJ already filled in by this point is kept; the extension is just the second source.
    if (dados.CNPJ.empty()) dados.CNPJ = CNPJDaExtensao(certificado);
    dados.DataInicioValidade = HoraLocal(X509_get0_notBefore(certificado));
    dados.DataVenc = HoraLocal(X509_get0_notAfter(certificado));
    unsigned char* der = nullptr;
    // With a null pointer, i2d_X509 allocates the buffer itself, so it needs an owner. If encoding
    // fails, DERBase64 stays as it was.
    const int tamanho = i2d_X509(certificado, &der);
    const TPosse<unsigned char, LiberarOpenSsl> donoDoDer(der);
    if (tamanho > 0)
        dados.DERBase64 = CodificarBase64(std::string(reinterpret_cast<char*>(der), static_cast<std::size_t>(tamanho)));
}

void TDFeOpenSSL::DescarregarCertificado() {
    // Drops just this object's share: a connection that still holds the credential keeps it alive
    // until it is done.
    FCredencial.reset();
    FCertificado.reset();
    FChave.reset();
    TDFeSSLCryptClass::DescarregarCertificado();
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
    ossl::GarantirProvedores();
    const std::string& dados = FPFX;
    // d2i advances the pointer it receives, so it gets a separate variable.
    const auto* inicio = reinterpret_cast<const unsigned char*>(dados.data());
    ossl::Pkcs12 pfx(d2i_PKCS12(nullptr, &inicio, static_cast<long>(dados.size())));
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    std::string senha = FFonte.Senha();
    const bool ok = pfx && PKCS12_parse(pfx.get(), senha.c_str(), &chave, &certificado, &cadeia) == 1;
    // The password copy is wiped right after use, before the error path can throw.
    OPENSSL_cleanse(senha.data(), senha.size());
    // Owners take the three results before the check, so that a throw does not leak them.
    ossl::PilhaCertificados dona(cadeia);
    ossl::Chave donaDaChave(chave);
    ossl::Certificado donoDoCertificado(certificado);
    // A PFX with a certificate but no key is accepted here; Definir then leaves the credential
    // empty, and signing fails in CalcHash.
    if (!ok || !certificado) {
        const auto [codigo, texto] = ossl::UltimoErro();
        throw ELumoDFeException(
            "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\nError: " +
            std::to_string(codigo) + " - " + texto);
    }
    Definir(std::move(donoDoCertificado), std::move(donaDaChave), std::move(dona), nullptr);
}

// Takes ownership of its arguments. Certificate and key end up with two owners, the members and
// the credential, each holding its own reference, so either can be released first. Without a key
// there is no credential and the chain is discarded. FCredencial is assigned last, once the object
// is complete.
void TDFeOpenSSL::Definir(ossl::Certificado certificado, ossl::Chave chave, ossl::PilhaCertificados cadeia,
                          std::shared_ptr<const void> dono) {
    FCertificado = std::move(certificado);
    FChave = std::move(chave);
    FCredencial.reset();
    if (!FCertificado || !FChave) return;
    auto credencial = std::make_shared<TCredencial>();
    credencial->Dono = std::move(dono);
    X509_up_ref(FCertificado.get());
    credencial->Certificado.reset(FCertificado.get());
    EVP_PKEY_up_ref(FChave.get());
    credencial->Chave.reset(FChave.get());
    credencial->Cadeia = std::move(cadeia);
    FCredencial = std::move(credencial);
}

void TDFeOpenSSL::LerDadosCertificado() {
    if (!FCertificado) return;
    LerDadosDoX509(FCertificado.get(), DadosCertificado);
    DadosCertificado.Tipo = FChave ? TSSLTipoCertificado::tpcA1 : TSSLTipoCertificado::tpcDesconhecido;
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& dadosX509Base64) {
    // What was loaded before is dropped first, so a failed call leaves no certificate behind, not
    // the previous one.
    DescarregarCertificado();
    if (dadosX509Base64.empty()) return false;
    const std::string der = DecodificarBase64(dadosX509Base64);
    const auto* inicio = reinterpret_cast<const unsigned char*>(der.data());
    FCertificado.reset(d2i_X509(nullptr, &inicio, static_cast<long>(der.size())));
    if (!FCertificado) {
        ossl::UltimoErro();
        return false;
    }
    LerDadosDoX509(FCertificado.get(), DadosCertificado);
    CertificadoLido = true;
    // A certificate with an empty subject stays loaded even though the result is false.
    return !DadosCertificado.SubjectName().empty();
}

// Returns the raw bytes, not hexadecimal: 20 of them for SHA-1.
std::string ResumoOpenSsl(const std::string& dados, TSSLDgst digest) {
    ossl::Resumo guarda;
    const EVP_MD* md = ossl::BuscarResumo(digest, guarda);
    ossl::ContextoResumo ctx(EVP_MD_CTX_new());
    unsigned char saida[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), dados.data(), dados.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), saida, &n) != 1)
        throw ELumoDFeException("Erro ao calcular o resumo: " + ossl::UltimoErro().second);
    return std::string(reinterpret_cast<char*>(saida), n);
}

bool AssinaturaConfere(X509* certificado, const std::string& dados, TSSLDgst digest, const std::string& assinatura) {
    if (!certificado) return false;
    ossl::Resumo guarda;
    const EVP_MD* md = ossl::BuscarResumo(digest, guarda);
    EVP_PKEY* publica = X509_get0_pubkey(certificado);
    ossl::ContextoResumo ctx(EVP_MD_CTX_new());
    // Verification returns 1 for a match, 0 for a mismatch and may be negative on error; comparing
    // with 1 turns the last two into false. A key that cannot be read fails at the first call.
    const bool ok =
        EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, publica) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()), assinatura.size(),
                         reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
    ossl::UltimoErro();
    return ok;
}

std::string TDFeOpenSSL::CalcHash(const std::string& dados, TSSLDgst digest, bool assina) {
    if (!assina) return ResumoOpenSsl(dados, digest);
    // Must come before the FChave test, since it may be what loads the key.
    CarregarCertificadoSeNecessario();
    ossl::Resumo guarda;
    const EVP_MD* md = ossl::BuscarResumo(digest, guarda);
    ossl::ContextoResumo ctx(EVP_MD_CTX_new());
    if (!FChave) throw ELumoDFeException("Certificado sem chave privada para assinar");
    std::size_t tamanho = 0;
    // The call with a null output does not sign; it gives the largest size the signature may have.
    if (EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, FChave.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(dados.data()),
                       dados.size()) != 1)
        throw ELumoDFeException("Erro ao assinar: " + ossl::UltimoErro().second);
    std::string assinatura(tamanho, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
        throw ELumoDFeException("Erro ao assinar: " + ossl::UltimoErro().second);
    // The second call sets the real length, which for ECDSA may be shorter than the estimate;
    // without the cut, zero bytes would remain at the end.
    assinatura.resize(tamanho);
    return assinatura;
}

bool TDFeOpenSSL::ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado) {
    if (!assinado) return hash.find(ResumoOpenSsl(dados, digest)) != std::string::npos;
    // Unlike CalcHash, this does not load a certificate on demand: with none loaded, the answer is
    // false.
    return AssinaturaConfere(FCertificado.get(), dados, digest, hash);
}

}  // namespace lumo
