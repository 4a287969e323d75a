/*
 * Derives the holder's name, the CNPJ or CPF and the issuing authority from the CN part of
 * certificate names. The two setters store the full name and refresh the derived fields together,
 * and a name without "CN=" yields empty values.
 */
#include "security/DadosCertificado.h"

#include "core/Documentos.h"
#include "core/Texto.h"

namespace lumo {

namespace {

constexpr auto npos = std::string_view::npos;

// Texto depois de "CN=" até o primeiro dos delimitadores que aparecer (em ordem de preferência).
std::string_view DepoisDeCN(std::string_view nome, std::initializer_list<std::string_view> fins) {
    const auto cn = nome.find("CN=");
    if (cn == npos) return {};
    const std::string_view resto = nome.substr(cn + 3);
    // Preference beats position: with ":" before ",", "CN=ACME, LTDA:123" gives "ACME, LTDA", not
    // "ACME".
    for (const auto fim : fins)
        if (const auto pos = resto.find(fim); pos != npos) return resto.substr(0, pos);
    return resto;
}

}  // namespace

std::string TDadosCertificado::GetRazaoSocialFromSubjectName(std::string_view subject) {
    return std::string(DepoisDeCN(subject, {":", ","}));
}

std::string TDadosCertificado::GetCNPJFromSubjectName(std::string_view subject) {
    const auto cn = subject.find("CN=");
    if (cn == npos) return {};
    // The search starts at the CN, so a colon in an earlier attribute is ignored.
    const auto doisPontos = subject.find(':', cn);
    if (doisPontos == npos) return {};
    // O CNPJ (também alfanumérico) ou o CPF logo depois dos dois-pontos.
    const std::string_view resto = subject.substr(doisPontos + 1);
    // The longer number is tried first, and each candidate must pass its own validation; otherwise
    // the result is empty.
    const std::string cnpj(resto.substr(0, 14));
    if (ValidarCNPJ(cnpj)) return cnpj;
    const std::string cpf(resto.substr(0, 11));
    if (ValidarCPF(cpf)) return cpf;
    return {};
}

std::string TDadosCertificado::GetCertificadoraFromIssuerName(std::string_view issuer) {
    return Aparar(DepoisDeCN(issuer, {"RFB", ","}));
}

void TDadosCertificado::SetSubjectName(const std::string& nome) {
    FSubjectName = nome;
    RazaoSocial = GetRazaoSocialFromSubjectName(nome);
    CNPJ = GetCNPJFromSubjectName(nome);
}

void TDadosCertificado::SetIssuerName(const std::string& nome) {
    FIssuerName = nome;
    Certificadora = GetCertificadoraFromIssuerName(nome);
}

}  // namespace lumo
