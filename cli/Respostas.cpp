#include "cli/Respostas.h"

#include <filesystem>

#include "engine/LumoMDFe.h"

namespace lumo::cli {

void Situacao(std::ostream& saida, int cStat, const std::string& xMotivo) {
    saida << cStat << " - " << xMotivo << "\n";
}

void Arquivo(std::ostream& saida, const std::string& caminho) {
    if (!caminho.empty() && std::filesystem::exists(caminho)) saida << "Arquivo: " << caminho << "\n";
}

int EnviarEvento(TLumoMDFe& motor, std::ostream& saida, std::ostream& erros) {
    return Recusavel(
        [&] {
            const TResultadoEvento evento = motor.EnviarEvento(1);
            Situacao(saida, evento.Registro.cStat, evento.Registro.xMotivo);
            saida << "Protocolo: " << evento.Registro.nProt << "\n";
            Arquivo(saida, evento.Arquivo);
            return kOk;
        },
        [&] {
            const int cStat = motor.UltimaResposta().cStat;
            return cStat == 135 || cStat == 136 ? 0 : cStat;
        },
        erros);
}

}  // namespace lumo::cli
