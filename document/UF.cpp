#include "document/UF.h"

namespace lumo {

namespace {

struct LinhaUF {
    std::string_view sigla;
    int codigo;
};

constexpr LinhaUF kUFs[] = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32}, {"GO", 52},
    {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22},
    {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
};

constexpr bool AmbienteNacional(int codigo) {
    return codigo == 90 || codigo == 91;
}

}  // namespace

std::string CUFParaUF(int codigo) {
    for (const auto& uf : kUFs)
        if (uf.codigo == codigo) return std::string(uf.sigla);
    return {};
}

std::string CUFParaUFFuso(int codigo) {
    return AmbienteNacional(codigo) ? std::string("DF") : CUFParaUF(codigo);
}

int UFParaCUF(std::string_view sigla) {
    for (const auto& uf : kUFs)
        if (uf.sigla == sigla) return uf.codigo;
    return 0;
}

bool CUFValido(int codigo) {
    return AmbienteNacional(codigo) || !CUFParaUF(codigo).empty();
}

bool UFValida(std::string_view sigla) {
    return sigla == "EX" || UFParaCUF(sigla) != 0;
}

}  // namespace lumo
