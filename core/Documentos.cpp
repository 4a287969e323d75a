#include "core/Documentos.h"

#include <algorithm>
#include <array>

namespace lumo {

namespace {

bool Digito(char c) {
    return c >= '0' && c <= '9';
}
bool Maiuscula(char c) {
    return c >= 'A' && c <= 'Z';
}
bool Mascara(char c) {
    return c == '.' || c == '-' || c == '/' || c == ' ';
}

// Caracteres sem a máscara num buffer fixo; falso quando há caractere estranho, o
// tamanho não confere ou são todos iguais. Letras maiúsculas só onde `letras` permite
// (as `letras` primeiras posições).
template <std::size_t N>
bool CaracteresDaInscricao(std::string_view texto, std::array<char, N>& caracteres, std::size_t letras) {
    std::size_t n = 0;
    for (const char c : texto) {
        if (Mascara(c)) continue;
        if (n == N || !(Digito(c) || (Maiuscula(c) && n < letras))) return false;
        caracteres[n++] = c;
    }
    return n == N && std::any_of(caracteres.begin(), caracteres.end(), [&](char c) { return c != caracteres[0]; });
}

template <std::size_t N>
bool ConferirDoisDigitos(const std::array<char, N>& caracteres, int pesoMaximo) {
    const std::string_view todos(caracteres.data(), N);
    return DigitoModulo11(todos.substr(0, N - 2), pesoMaximo) == caracteres[N - 2] - '0' &&
           DigitoModulo11(todos.substr(0, N - 1), pesoMaximo) == caracteres[N - 1] - '0';
}

}  // namespace

int DigitoModulo11(std::string_view caracteres, int pesoMaximo) {
    int soma = 0;
    int peso = 2;
    for (auto it = caracteres.rbegin(); it != caracteres.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;  // o compilador tira o desvio
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool ValidarCPF(std::string_view cpf) {
    std::array<char, 11> digitos;
    return CaracteresDaInscricao(cpf, digitos, 0) && ConferirDoisDigitos(digitos, 11);
}

bool ValidarCNPJ(std::string_view cnpj) {
    std::array<char, 14> caracteres;
    return CaracteresDaInscricao(cnpj, caracteres, 12) && ConferirDoisDigitos(caracteres, 9);
}

std::string SemMascara(std::string_view inscricao) {
    std::string saida;
    for (const char c : inscricao)
        if (!Mascara(c)) saida += c;
    return saida;
}

std::string LimparMascara(std::string_view digitado) {
    std::string limpo;
    for (const char c : digitado) {
        if (Mascara(c) || c == '(' || c == ')') continue;
        limpo += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return limpo;
}

bool TemFormaDeCNPJ(std::string_view inscricao) {
    const std::string s = SemMascara(inscricao);
    return s.size() == 14 && std::all_of(s.begin(), s.begin() + 12, [](char c) { return Digito(c) || Maiuscula(c); }) &&
           Digito(s[12]) && Digito(s[13]);
}

bool TemFormaDeCPF(std::string_view inscricao) {
    const std::string s = SemMascara(inscricao);
    return s.size() == 11 && std::all_of(s.begin(), s.end(), Digito);
}

}  // namespace lumo
