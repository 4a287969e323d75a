#pragma once

// Data-hora com o deslocamento UTC da UF do emitente.

#include <ctime>
#include <string>
#include <string_view>

#include "core/DataHora.h"
#include "core/Relogio.h"

namespace lumo {

enum class TTimeZoneModoDeteccao { tzSistema, tzKMR, tzManual };

struct TTimeZoneConf {
    TTimeZoneModoDeteccao Modo = TTimeZoneModoDeteccao::tzSistema;
    std::string TimeZoneStr;  // deslocamento do modo manual, como "-03:00"
};

// Verdadeiro quando a data cai no horário de verão brasileiro (extinto a partir de 2019).
bool HorarioDeVerao(const TDataHora& data);

// Deslocamento da UF pela tabela do sistema (modo tzKMR), horário de verão incluído.
std::string FusoDaUF(const std::string& UF, const TDataHora& data);
// O deslocamento no fim de uma data e hora do XML ("2025-01-15T10:20:30-03:00" dá
// "-03:00"); vazio quando não há.
std::string FusoDoTexto(std::string_view dataHora);

// AAAA-MM-DDThh:mm:ss seguido do deslocamento (25 caracteres). Códigos 90, 91 e
// códigos desconhecidos contam como DF.
std::string DataHoraComFuso(int cUF, const TDataHora& data, const TTimeZoneConf& fuso);
// O instante (UTC) de uma data e hora local com o deslocamento dado ("-03:00"; vazio conta
// como UTC).
std::time_t InstanteUtc(const TDataHora& local, std::string_view fuso);

// A hora de agora no fuso que DataHoraComFuso escreveria para a UF: num servidor em UTC com
// o fuso da UF, a hora de Brasília (e não a do relógio da máquina com "-03:00" no fim).
TDataHora AgoraNoFuso(int cUF, const TTimeZoneConf& fuso, const TRelogio& relogio = TRelogio::Real());

}  // namespace lumo
