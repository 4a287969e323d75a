#pragma once

// Linha de comando de um verbo: argumentos posicionais, opções com valor e marcas.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::cli {

class EUsoInvalido : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TArgumentos {
    std::vector<std::string> Posicionais;
    std::map<std::string, std::string> Opcoes;
    std::set<std::string> Marcas;

    bool Tem(const std::string& nome) const { return Opcoes.contains(nome) || Marcas.contains(nome); }
    std::string Opcao(const std::string& nome, const std::string& padrao = "") const;
};

// Lança EUsoInvalido para opção desconhecida ou sem valor.
TArgumentos Analisar(const std::vector<std::string>& entrada, const std::set<std::string>& comValor,
                     const std::set<std::string>& marcas);

}  // namespace lumo::cli
