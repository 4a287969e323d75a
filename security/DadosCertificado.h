/*
 * Keeps the subject and issuer names private so that they change only through setters that also
 * refresh the fields derived from them. The other fields are public and filled in directly;
 * TDFeSSL reads an empty NumeroSerie as nothing loaded.
 */
#pragma once

// Dados de um certificado: série, titular, autoridade, CNPJ/CPF, validade e DER.

#include <string>
#include <string_view>

#include "core/DataHora.h"
#include "core/ListaObjetos.h"
#include "security/TiposSSL.h"

namespace lumo {

class TDadosCertificado {
  public:
    // Assigning a fresh object also resets the private names and any field added later.
    void Clear() { *this = TDadosCertificado(); }

    const std::string& SubjectName() const { return FSubjectName; }
    // Recalcula RazaoSocial e CNPJ.
    void SetSubjectName(const std::string& nome);
    const std::string& IssuerName() const { return FIssuerName; }
    // Recalcula Certificadora.
    void SetIssuerName(const std::string& nome);

    static std::string GetRazaoSocialFromSubjectName(std::string_view subject);
    static std::string GetCNPJFromSubjectName(std::string_view subject);
    static std::string GetCertificadoraFromIssuerName(std::string_view issuer);

    std::string NumeroSerie;
    std::string ThumbPrint;
    std::string RazaoSocial;
    std::string Certificadora;
    std::string CNPJ;  // 14 dígitos (CNPJ) ou 11 (CPF)
    // Left empty, either date makes TDFeSSL skip the matching validity check.
    TDataHora DataVenc;
    TDataHora DataInicioValidade;
    TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcDesconhecido;
    std::string DERBase64;

  private:
    std::string FSubjectName;
    std::string FIssuerName;
};

using TListaCertificados = TLumoObjectList<TDadosCertificado>;

}  // namespace lumo
