#pragma once

#include <string>

namespace lumo::app {

// O emitente das configurações, que vai em cada manifesto e dá os valores iniciais de um novo.
struct TDadosEmitente {
    std::string CNPJ, IE, RazaoSocial, Fantasia, Fone, CEP;
    std::string Logradouro, Numero, Complemento, Bairro, CodigoCidade, Cidade, UF;
};

}  // namespace lumo::app
