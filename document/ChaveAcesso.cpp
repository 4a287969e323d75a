/*
 * Builds, checks and takes apart the 44-character access key. From position 0 it holds UF (2),
 * year (2), month (2), issuer document (14), model (2), series (3), number (9), emission type (1),
 * numeric code (8) and check digit (1); assembly, validation and extraction all depend on these
 * places. Input passes through LimparChave unless it is already clean, and the shape is tested
 * before fixed positions are read. Letters are accepted only in the first 12 places of the issuer
 * document.
 */
#include "document/ChaveAcesso.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <random>

#include "core/Documentos.h"
#include "core/Texto.h"
#include "document/UF.h"

namespace lumo {

namespace {

// The last entry, 1234567, is the code 01234567: written with the leading zero, C++ would read it
// as octal.
constexpr std::array<int, 20> kCodigosProibidos = {
    0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777, 88888888, 99999999,
    12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345, 90123456, 1234567,
};

// Texto decimal com `largura` dígitos: zeros à esquerda, ou os da esquerda se sobrar.
std::string Campo(std::string_view digitos, std::size_t largura) {
    // Campo(7, 3) gives "007" and Campo(1234, 3) gives "123", so an oversized value loses its last
    // digits and the fields after it keep their places.
    return PreencherEsquerda(digitos.substr(0, largura), largura);
}

std::string Campo(long long valor, std::size_t largura) {
    return Campo(std::to_string(valor), largura);
}

// Número formado pelos dígitos de `inicio` (contado de 0) com `tamanho` dígitos.
int Numero(std::string_view digitos, std::size_t inicio, std::size_t tamanho) {
    // Expects only digits; up to nine of them fit in an int.
    int n = 0;
    for (const char c : digitos.substr(inicio, tamanho)) n = n * 10 + (c - '0');
    return n;
}

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

// [0-9]{6}[A-Z0-9]{12}[0-9]{n}: a forma da chave até o tamanho dado.
bool FormaDeChave(std::string_view chave) {
    // Does not test the length, and an empty text passes; callers that need 44 or 43 characters
    // compare the size themselves.
    for (std::size_t i = 0; i < chave.size(); ++i)
        if (!Digito(chave[i]) && !(i >= 6 && i < 18 && chave[i] >= 'A' && chave[i] <= 'Z')) return false;
    return true;
}

// Trecho da chave (posições contadas de 1) como número; 0 quando não há dígitos ali.
int Parte(std::string_view chave, std::size_t posicao, std::size_t tamanho) {
    const std::string limpa = LimparChave(chave);
    // Both this and the digit test below return 0, so a caller cannot tell a missing part from one
    // that is really zero.
    if (limpa.size() < posicao - 1 + tamanho) return 0;
    const std::string_view trecho = std::string_view(limpa).substr(posicao - 1, tamanho);
    if (!std::all_of(trecho.begin(), trecho.end(), Digito)) return 0;
    return Numero(limpa, posicao - 1, tamanho);
}

bool EntreSeries(int serie, int minima, int maxima) {
    return serie >= minima && serie <= maxima;
}

// Onde está o documento do emitente, pela regra de cada modelo (44 dígitos).
bool EmitentePorCPF(std::string_view digitos) {
    // Callers have already confirmed 44 characters in the right shape, so index 34 exists and
    // everything read here is a digit.
    const int serie = Numero(digitos, 22, 3);
    const int tipoEmissao = digitos[34] - '0';
    switch (Numero(digitos, 20, 2)) {
        case kModeloMDFe:
            return EntreSeries(serie, 920, 969);
        case 57:
            return tipoEmissao == 3;
        case 55:
        case 65:
            // For these two models, emission type 3 decides by the first digit of the last five of
            // the number field (index 29); other types decide by the series range.
            return tipoEmissao == 3 ? digitos[29] == '2' : EntreSeries(serie, 910, 969);
        default:
            return false;
    }
}

class TSorteio {
  public:
    TSorteio()
        : FGerador(
              static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count())) {}

    int Sortear(int minimo, int maximo) {
        // Each draw changes the generator's state, which all threads share, so it happens under
        // the lock.
        std::lock_guard trava(FTrava);
        return std::uniform_int_distribution<int>(minimo, maximo)(FGerador);
    }

  private:
    std::mutex FTrava;
    std::mt19937 FGerador;
};

TSorteio& Sorteio() {
    static TSorteio sorteio;
    return sorteio;
}

// O que invalida a chave já limpa, na ordem das conferências; nulo quando vale.
const char* Defeito(std::string_view digitos) {
    // The order is also a precondition: the later steps read fixed positions and need the size and
    // shape confirmed here.
    if (digitos.size() != 44 || !FormaDeChave(digitos)) return "Formato inválido";
    if (DigitoModulo11(digitos.substr(0, 43)) != digitos[43] - '0') return "DV inválido";
    if (!CUFValido(Numero(digitos, 0, 2))) return "UF inválida";
    const int mes = Numero(digitos, 4, 2);
    if (mes < 1 || mes > 12) return "Mês inválido";
    // A CPF takes 11 of the 14 places and is padded with three zeros on the left, so it starts at
    // 9 instead of 6.
    const bool emitente =
        EmitentePorCPF(digitos) ? ValidarCPF(digitos.substr(9, 11)) : ValidarCNPJ(digitos.substr(6, 14));
    return emitente ? nullptr : "CNPJ/CPF inválido";
}

}  // namespace

std::string LimparChave(std::string_view texto) {
    // A chave já limpa (a do modelo, quase sempre) é copiada de uma vez.
    if (texto.size() == 44 && FormaDeChave(texto)) return std::string(texto);
    std::string limpa;
    limpa.reserve(texto.size());
    // Skipping up to the first digit drops a prefix such as "MDFe", whose capitals would otherwise
    // be kept as part of the key. After that, capitals stay, while lowercase letters and
    // punctuation go.
    std::size_t i = 0;
    while (i < texto.size() && !Digito(texto[i])) ++i;
    for (; i < texto.size(); ++i)
        if (Digito(texto[i]) || (texto[i] >= 'A' && texto[i] <= 'Z')) limpa += texto[i];
    return limpa;
}

std::string MontarChaveAcesso(int cUF, const TDataHora& dataEmissao, std::string_view CNPJCPF, int modelo, int serie,
                              int numero, int tipoEmissao, int codigoNumerico) {
    // Both 0 and -1 ask for a random code, so repeated calls with the same data may give different
    // keys. Other codes are used as given, without passing through CodigoNumericoValido.
    if (codigoNumerico == 0 || codigoNumerico == -1) codigoNumerico = SortearCodigoNumerico(numero);
    const auto data = dataEmissao.Decodificar();
    // Each field has a fixed width, adding up to the 43 characters the check digit covers. For
    // January 2024, year and month become "2401".
    std::string chave = Campo(cUF, 2) + Campo(data.ano % 100, 2) + Campo(data.mes, 2) +
                        Campo(SemMascara(Aparar(CNPJCPF)), 14) + Campo(modelo, 2) + Campo(serie, 3) + Campo(numero, 9) +
                        Campo(tipoEmissao, 1) + Campo(codigoNumerico, 8);
    bool ok;
    chave += std::to_string(DigitoChaveAcesso(chave, ok));
    return chave;
}

bool CodigoNumericoValido(int codigo, int numero) {
    return codigo != numero &&
           std::find(kCodigosProibidos.begin(), kCodigosProibidos.end(), codigo) == kCodigosProibidos.end();
}

int SortearCodigoNumerico(int numero) {
    for (;;) {
        const int codigo = Sorteio().Sortear(0, 99'999'998);
        // Repeats until the code differs from the document number and from the forbidden list;
        // these are so few in the range that the loop soon ends.
        if (CodigoNumericoValido(codigo, numero)) return codigo;
    }
}

int DigitoChaveAcesso(std::string_view caracteres43, bool& ok) {
    // The result 0 is also a legitimate digit, so only `ok` tells whether it was calculated.
    ok = caracteres43.size() == 43 && FormaDeChave(caracteres43);
    return ok ? DigitoModulo11(caracteres43) : 0;
}

bool ChaveAcessoValida(std::string_view chave) {
    // Chave já limpa (o caso comum) é lida sem cópia.
    const std::string limpa = chave.size() == 44 && FormaDeChave(chave) ? std::string() : LimparChave(chave);
    // An empty `limpa` means the key was already clean or had no digit at all; in the second case
    // the original text still fails the shape test.
    return Defeito(limpa.empty() ? chave : std::string_view(limpa)) == nullptr;
}

std::string MotivoChaveInvalida(std::string_view chave, int modelo) {
    const std::string digitos = LimparChave(chave);
    // The model and number are read only after Defeito accepts the key, which guarantees digits in
    // those positions. An empty result means the key is valid for the given model.
    if (const char* defeito = Defeito(digitos)) return defeito;
    if (Numero(digitos, 20, 2) != modelo) return "Modelo diferente de " + std::to_string(modelo);
    if (Numero(digitos, 25, 9) == 0) return "Número zerado";
    return {};
}

int ExtrairUFChaveAcesso(std::string_view chave) {
    // Positions in these calls count from 1, while Numero counts from 0: the model is at 21 here
    // and at 20 there.
    return Parte(chave, 1, 2);
}
int ExtrairAnoChaveAcesso(std::string_view chave) {
    return Parte(chave, 3, 2);
}
int ExtrairMesChaveAcesso(std::string_view chave) {
    return Parte(chave, 5, 2);
}
int ExtrairModeloChaveAcesso(std::string_view chave) {
    return Parte(chave, 21, 2);
}
int ExtrairSerieChaveAcesso(std::string_view chave) {
    return Parte(chave, 23, 3);
}
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave) {
    return Parte(chave, 35, 1);
}
int ExtrairCodigoChaveAcesso(std::string_view chave) {
    return Parte(chave, 36, 8);
}
int ExtrairDigitoChaveAcesso(std::string_view chave) {
    return Parte(chave, 44, 1);
}

std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave) {
    const std::string digitos = LimparChave(chave);
    if (digitos.size() != 44 || !FormaDeChave(digitos)) return {};
    // A CPF is returned with its 11 digits, without the padding zeros; otherwise all 14 characters
    // are returned, letters included.
    return EmitentePorCPF(digitos) ? digitos.substr(9, 11) : digitos.substr(6, 14);
}

}  // namespace lumo
