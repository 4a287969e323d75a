#pragma once

#include <stdexcept>
#include <string>

namespace lumo {

// Falha de qualquer componente da família DF-e.
class ELumoDFeException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Falha própria do documento MDF-e (chave inválida, digest, schema, ambiente).
class ELumoMDFeException : public ELumoDFeException {
  public:
    using ELumoDFeException::ELumoDFeException;
};

// Documento de fora recusado pelo que ele é (forma, estrutura, assinatura, protocolo que não é
// dele), não por uma falha do programa ou do ambiente.
class EDocumentoRecusado : public ELumoMDFeException {
  public:
    using ELumoMDFeException::ELumoMDFeException;
};

// Texto que não representa o valor pedido (data impossível, número mal formado).
class ELumoConversaoException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace lumo
