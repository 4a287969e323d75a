#pragma once

#include <stdexcept>

namespace lumo::banco {

// Falha do banco: a mensagem é a do próprio banco (ou do driver).
class EBancoDados : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace lumo::banco
