#include "core/Documentos.h"

#include <algorithm>
#include <array>

namespace lumo {

namespace {

// Dígitos sem a máscara num buffer fixo; falso quando há caractere estranho, o
// tamanho não confere ou os dígitos são todos iguais.
template <std::size_t N>
bool DigitosDaInscricao(std::string_view texto, std::array<char, N>& digitos) {
    std::size_t n = 0;
    for (const char c : texto) {
        if (c >= '0' && c <= '9') {
            if (n == N) return false;
            digitos[n++] = c;
        } else if (c != '.' && c != '-' && c != '/' && c != ' ') {
            return false;
        }
    }
    return n == N && std::any_of(digitos.begin(), digitos.end(), [&](char c) { return c != digitos[0]; });
}

template <std::size_t N>
bool ConferirDoisDigitos(const std::array<char, N>& digitos, int pesoMaximo) {
    const std::string_view todos(digitos.data(), N);
    return DigitoModulo11(todos.substr(0, N - 2), pesoMaximo) == digitos[N - 2] - '0' &&
           DigitoModulo11(todos.substr(0, N - 1), pesoMaximo) == digitos[N - 1] - '0';
}

}  // namespace

int DigitoModulo11(std::string_view digitos, int pesoMaximo) {
    int soma = 0;
    int peso = 2;
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;  // o compilador tira o desvio
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool ValidarCPF(std::string_view cpf) {
    std::array<char, 11> digitos;
    return DigitosDaInscricao(cpf, digitos) && ConferirDoisDigitos(digitos, 11);
}

bool ValidarCNPJ(std::string_view cnpj) {
    std::array<char, 14> digitos;
    return DigitosDaInscricao(cnpj, digitos) && ConferirDoisDigitos(digitos, 9);
}

}  // namespace lumo
