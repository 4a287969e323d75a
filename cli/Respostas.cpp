#include "cli/Respostas.h"

#include <filesystem>

#include "document/EventoMDFe.h"
#include "engine/EnvEvento.h"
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
            motor.EnviarEvento(1);
            const auto& registro = motor.EventoMDFe().Evento.Items(0).RetInfEvento;
            Situacao(saida, registro.cStat, registro.xMotivo);
            saida << "Protocolo: " << registro.nProt << "\n";
            Arquivo(saida, registro.NomeArquivo);
            return kOk;
        },
        [&] {
            const int cStat = motor.WebServices().EnvEvento->cStat();
            return cStat == 135 || cStat == 136 ? 0 : cStat;
        },
        erros);
}

}  // namespace lumo::cli
