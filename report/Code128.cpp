#include "report/detalhe/Code128.h"

#include <array>
#include <string>

#include "core/Excecoes.h"

namespace lumo {

namespace {

// Larguras de barra e espaço alternados, começando por barra, de cada valor (0 a 106).
constexpr std::array<const char*, 107> kPadroes = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Cada símbolo ocupa 11 módulos (a parada, 13): uma tabela errada não compila.
constexpr bool TabelaConfere() {
    for (std::size_t v = 0; v < kPadroes.size(); ++v) {
        int soma = 0;
        for (const char* c = kPadroes[v]; *c; ++c) soma += *c - '0';
        if (soma != (v == 106 ? 13 : 11)) return false;
    }
    return true;
}
static_assert(TabelaConfere());

constexpr int kTrocaParaC = 99, kTrocaParaA = 101, kInicioA = 103, kInicioC = 105, kParada = 106;

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

std::size_t DigitosSeguidos(std::string_view texto, std::size_t de) {
    std::size_t fim = de;
    while (fim < texto.size() && Digito(texto[fim])) ++fim;
    return fim - de;
}

int ValorEmA(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 96) throw ELumoDFeException(std::string("Code 128: caractere fora do subconjunto A: ") + c);
    return u >= 32 ? u - 32 : u + 64;
}

}  // namespace

// Quatro dígitos ou mais vão em C (dois por símbolo); um dígito a mais, ímpar, vai antes em A.
std::vector<int> SimbolosCode128AC(std::string_view texto) {
    std::vector<int> simbolos;
    int conjunto = 0;  // o símbolo de início em uso: kInicioA ou kInicioC
    const auto usar = [&](int inicio) {
        if (conjunto == inicio) return;
        simbolos.push_back(conjunto == 0 ? inicio : inicio == kInicioC ? kTrocaParaC : kTrocaParaA);
        conjunto = inicio;
    };
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t digitos = DigitosSeguidos(texto, i);
        if (digitos >= 4) {
            if (digitos % 2 == 1) {
                usar(kInicioA);
                simbolos.push_back(ValorEmA(texto[i++]));
                --digitos;
            }
            usar(kInicioC);
            for (const std::size_t fim = i + digitos; i < fim; i += 2)
                simbolos.push_back((texto[i] - '0') * 10 + (texto[i + 1] - '0'));
            continue;
        }
        usar(kInicioA);
        simbolos.push_back(ValorEmA(texto[i++]));
    }
    if (simbolos.empty()) throw ELumoDFeException("Code 128: nada a codificar");
    int soma = simbolos.front();
    for (std::size_t p = 1; p < simbolos.size(); ++p) soma += simbolos[p] * static_cast<int>(p);
    simbolos.push_back(soma % 103);
    simbolos.push_back(kParada);
    return simbolos;
}

std::vector<bool> ModulosCode128(const std::vector<int>& simbolos) {
    std::vector<bool> modulos;
    for (const int valor : simbolos) {
        bool barra = true;
        for (const char* largura = kPadroes.at(static_cast<std::size_t>(valor)); *largura; ++largura) {
            modulos.insert(modulos.end(), static_cast<std::size_t>(*largura - '0'), barra);
            barra = !barra;
        }
    }
    return modulos;
}

}  // namespace lumo
