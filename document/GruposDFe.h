#pragma once

// Grupos que o leiaute atual (NT 2025.001) acrescentou ao fim do manifesto e do pedido de
// evento, do mesmo jeito nos dois: o pedido da Nota Fiscal Fácil e o Provedor de
// Assinatura e Autorização (PAA).

#include <string>

namespace lumo {

class TGerador;
class TLeitor;
class TIniTexto;

struct TinfSolicNFF {
    std::string xSolic;  // os campos do aplicativo emissor, serializados
};

struct TinfPAA {
    std::string CNPJPAA;
    // PAASignature: o Id do documento assinado com a chave RSA do emitente (SHA1, Base64) e
    // a chave pública (RSAKeyValue).
    std::string SignatureValue;
    std::string Modulus;
    std::string Exponent;
};

// Escrevem o grupo quando preenchido.
void GerarInfSolicNFF(TGerador& g, const TinfSolicNFF& nff);
void GerarInfPAA(TGerador& g, const TinfPAA& paa);

// Leem o grupo dentro do nível `pai` já extraído (o grupo fica vazio quando falta).
void LerInfSolicNFF(TLeitor& leitor, int nivel, TinfSolicNFF& nff);
void LerInfPAA(TLeitor& leitor, int nivel, TinfPAA& paa);

// Forma INI do evento: seções "infSolicNFF<sufixo>" (xSolic) e "infPAA<sufixo>" (CNPJPAA,
// SignatureValue, Modulus, Exponent), com as chaves da forma INI do manifesto.
void LerGruposDFeIni(const TIniTexto& ini, const std::string& sufixo, TinfSolicNFF& nff, TinfPAA& paa);

}  // namespace lumo
