// Alvos dos arquivos de configuração: INI do motor e arquivo de vínculo de dados.

#include <string>

#include "core/Ini.h"
#include "engine/Configuracoes.h"
#include "engine/LumoMDFe.h"
#include "fuzz/Alvos.h"
#include "fuzz/Recusa.h"
#include "store/LinkDados.h"

namespace lumo::fuzz {

void IniMotor(std::string_view entrada) {
    TLumoMDFe motor;
    Recusar([&] { motor.Configuracoes().LerIni(TIniTexto(entrada)); });
}

void LinkDados(std::string_view entrada) {
    Recusar([&] { banco::LerLinkDados(entrada); });
}

}  // namespace lumo::fuzz
