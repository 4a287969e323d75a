#include "core/Documentos.h"

#include <algorithm>
#include <string>

#include "core/Texto.h"

namespace lumo {

namespace {

// Dígitos sem a máscara; vazio quando há caractere estranho ou o tamanho não confere.
std::string DigitosDaInscricao(std::string_view texto, std::size_t tamanho) {
    std::string digitos;
    for (const char c : texto) {
        if (c >= '0' && c <= '9')
            digitos += c;
        else if (c != '.' && c != '-' && c != '/' && c != ' ')
            return {};
    }
    if (digitos.size() != tamanho) return {};
    if (std::all_of(digitos.begin(), digitos.end(), [&](char c) { return c == digitos[0]; }))
        return {};
    return digitos;
}

bool ConferirDoisDigitos(const std::string& digitos, int pesoMaximo) {
    const std::size_t n = digitos.size();
    const int d1 = DigitoModulo11(std::string_view(digitos).substr(0, n - 2), pesoMaximo);
    const int d2 = DigitoModulo11(std::string_view(digitos).substr(0, n - 1), pesoMaximo);
    return d1 == digitos[n - 2] - '0' && d2 == digitos[n - 1] - '0';
}

}  // namespace

int DigitoModulo11(std::string_view digitos, int pesoMaximo) {
    int soma = 0;
    int peso = 2;
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool ValidarCPF(std::string_view cpf) {
    const std::string digitos = DigitosDaInscricao(cpf, 11);
    return !digitos.empty() && ConferirDoisDigitos(digitos, 11);
}

bool ValidarCNPJ(std::string_view cnpj) {
    const std::string digitos = DigitosDaInscricao(cnpj, 14);
    return !digitos.empty() && ConferirDoisDigitos(digitos, 9);
}

}  // namespace lumo
