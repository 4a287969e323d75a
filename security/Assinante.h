#pragma once

// Quem assinou um documento: o certificado que vem na assinatura, conferido no instante da
// assinatura e, com uma pasta de raízes (as da ICP-Brasil), na cadeia até elas. Conferir a
// assinatura só diz que o conteúdo é o que a chave daquele certificado assinou.

#include <ctime>
#include <string>
#include <string_view>

#include "security/DadosCertificado.h"

namespace lumo {

enum class TValidadeNoMomento { valido, aindaNaoValido, vencido };
enum class TCadeiaDoAssinante { naoVerificada, verificada, recusada };

struct TAssinante {
    TDadosCertificado Certificado;
    bool Autoassinado = false;
    TValidadeNoMomento Validade = TValidadeNoMomento::valido;
    TCadeiaDoAssinante Cadeia = TCadeiaDoAssinante::naoVerificada;
    std::string MotivoDaCadeia;  // por que a cadeia foi recusada
};

// O primeiro X509Certificate da assinatura é o do assinante; os demais, intermediários da
// cadeia. Com `pastaRaizes` vazia, a cadeia não é verificada. Lança ELumoDFeException quando a
// assinatura não traz certificado ou ele não se lê.
TAssinante LerAssinante(std::string_view xmlAssinado, std::time_t momento, const std::string& pastaRaizes);

}  // namespace lumo
