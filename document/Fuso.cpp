/*
 * Works out the UTC offset that goes with a date and time, and converts between local time and UTC
 * with it. The offset comes from the machine, from a configured text or from the state's table, as
 * the mode in TTimeZoneConf says. DataHoraComFuso and AgoraNoFuso share that choice, so the
 * written hour and its offset agree. The table path applies Brazilian summer time, whose start and
 * end are computed for each year from Sundays and Easter. Nothing here keeps state between calls.
 */
#include "document/Fuso.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "document/UF.h"

namespace lumo {

namespace {

// N-ésimo domingo (1 = primeiro) do mês.
TDataHora Domingo(int ano, int mes, int ordem) {
    const TDataHora primeiro = TDataHora::Criar(ano, mes, 1);
    // Days from the 1st to the first Sunday, with Sunday counted as 0. A month starting on a
    // Wednesday (3) gives 4, so its first Sunday is the 5th and its third is the 19th. The outer
    // remainder keeps a month that starts on a Sunday at 0 instead of 7.
    const int ate = (7 - primeiro.DiaDaSemana()) % 7;
    return primeiro.SomarDias(ate + 7 * (ordem - 1));
}

// Domingo de Páscoa (algoritmo anônimo gregoriano).
TDataHora Pascoa(int ano) {
    const int a = ano % 19, b = ano / 100, c = ano % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2015, h is 13, l is 1 and m is 0, so the sum is 128: month 128 / 31 = 4 and day 128 % 31
    // + 1 = 5, that is 5 April.
    const int mes = (h + l - 7 * m + 114) / 31, dia = (h + l - 7 * m + 114) % 31 + 1;
    return TDataHora::Criar(ano, mes, dia);
}

// Início da temporada que começa no ano: nulo quando não houve.
std::optional<TDataHora> InicioVerao(int ano) {
    if (ano < 2018) return Domingo(ano, 10, 3);
    if (ano == 2018) return Domingo(ano, 11, 1);
    return std::nullopt;
}

// Fim da temporada que termina no ano: terceiro domingo de fevereiro, uma semana
// depois quando coincide com o domingo de Carnaval; nenhum a partir de 2020.
std::optional<TDataHora> FimVerao(int ano) {
    if (ano >= 2020) return std::nullopt;
    const TDataHora fim = Domingo(ano, 2, 3);
    // Carnival Sunday falls 49 days before Easter. In 2015 that is 15 February, also the third
    // Sunday, so the season ends on the 22nd.
    return fim == Pascoa(ano).SomarDias(-49) ? fim.SomarDias(7) : fim;
}

constexpr std::array<std::string_view, 11> kUFsComVerao = {"MT", "MS", "GO", "MG", "ES", "RJ",
                                                           "SP", "PR", "SC", "RS", "DF"};

std::string FusoDoSistema() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    const long minutos = local.tm_gmtoff / 60;
    char buf[64];
    // The sign is written apart from the absolute values. Otherwise an offset of -30 minutes would
    // lose its minus, as its hour part is zero.
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", minutos < 0 ? '-' : '+', std::labs(minutos) / 60,
                  std::labs(minutos) % 60);
    return buf;
}

// O deslocamento do modo escolhido; códigos de UF desconhecidos contam como DF.
std::string Deslocamento(int cUF, const TDataHora& data, const TTimeZoneConf& fuso) {
    std::string UF = CUFParaUFFuso(cUF);
    if (UF.empty()) UF = "DF";
    // Only tzKMR leaves the switch and uses the state and the date; the other two modes ignore
    // both. The manual text is returned unchecked.
    switch (fuso.Modo) {
        case TTimeZoneModoDeteccao::tzSistema:
            return FusoDoSistema();
        case TTimeZoneModoDeteccao::tzManual:
            return fuso.TimeZoneStr;
        case TTimeZoneModoDeteccao::tzKMR:
            break;
    }
    return FusoDaUF(UF, data);
}

}  // namespace

bool HorarioDeVerao(const TDataHora& data) {
    // Seasons cross the new year, so each is named by the year it ends in. November 2018 and
    // January 2019 both give 2019, the season from 4 November 2018 to 17 February 2019. From
    // October 2019 on there is no start or end, and the answer is false.
    const int ano = data.Ano() + (data.Mes() >= 10 ? 1 : 0);
    const auto inicio = InicioVerao(ano - 1);
    const auto fim = FimVerao(ano);
    return inicio && fim && data >= *inicio && data <= *fim;
}

std::string FusoDaUF(const std::string& UF, const TDataHora& data) {
    int horas = 3;
    if (UF == "AM" || UF == "RR" || UF == "RO" || UF == "MT" || UF == "MS")
        horas = 4;
    else if (UF == "AC")
        horas = 5;
    // Summer time moves the clock one hour nearer to UTC: SP goes from "-03:00" to "-02:00" and MT
    // from "-04:00" to "-03:00". AM shares MT's base offset but is not in the list, so it stays at
    // 4.
    if (HorarioDeVerao(data) && std::find(kUFsComVerao.begin(), kUFsComVerao.end(), UF) != kUFsComVerao.end()) --horas;
    char buf[64];
    std::snprintf(buf, sizeof buf, "-%02d:00", horas);
    return buf;
}

std::string DataHoraComFuso(int cUF, const TDataHora& data, const TTimeZoneConf& fuso) {
    return data.TextoXML() + Deslocamento(cUF, data, fuso);
}

TDataHora AgoraNoFuso(int cUF, const TTimeZoneConf& fuso, const TRelogio& relogio) {
    if (fuso.Modo == TTimeZoneModoDeteccao::tzSistema) return relogio.Agora();
    const TDataHora agoraUtc = relogio.AgoraUtc();
    const std::string texto = Deslocamento(cUF, agoraUtc, fuso);
    // A manual offset that is missing or malformed falls back to the machine's clock. The test
    // also has to come first because std::stoi throws on text that is not a number.
    if (FusoDoTexto(texto).empty()) return relogio.Agora();
    const int minutos =
        (std::stoi(texto.substr(1, 2)) * 60 + std::stoi(texto.substr(4, 2))) * (texto[0] == '-' ? -1 : 1);
    return agoraUtc.SomarMilissegundos(static_cast<std::int64_t>(minutos) * 60'000);
}

std::string FusoDoTexto(std::string_view dataHora) {
    if (dataHora.size() < 6) return {};
    const std::string_view fim = dataHora.substr(dataHora.size() - 6);
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    // The colon tells an offset from the tail of a plain date: "2025-01-15" ends in "-01-15",
    // which has a sign and digits but fails at the fourth character.
    const bool ok = (fim[0] == '+' || fim[0] == '-') && digito(fim[1]) && digito(fim[2]) && fim[3] == ':' &&
                    digito(fim[4]) && digito(fim[5]);
    return ok ? std::string(fim) : std::string();
}

std::time_t InstanteUtc(const TDataHora& local, std::string_view fuso) {
    const auto p = local.Decodificar();
    std::tm tm{};
    tm.tm_year = p.ano - 1900;
    tm.tm_mon = p.mes - 1;
    tm.tm_mday = p.dia;
    tm.tm_hour = p.hora;
    tm.tm_min = p.minuto;
    tm.tm_sec = p.segundo;
    // timegm reads the fields as UTC, whatever the process time zone; mktime would apply the
    // machine's own offset as well.
    std::time_t instante = timegm(&tm);
    if (fuso.size() == 6 && (fuso[0] == '-' || fuso[0] == '+')) {
        const int minutos = ((fuso[1] - '0') * 10 + (fuso[2] - '0')) * 60 + (fuso[4] - '0') * 10 + (fuso[5] - '0');
        // Local time is UTC plus the offset, so the offset is subtracted: 10:20:30 with "-03:00"
        // adds 10800 seconds and gives 13:20:30 UTC. The digits are not checked here, so a
        // six-character text must really have the form "-03:00".
        instante -= (fuso[0] == '-' ? -1 : 1) * minutos * 60;
    }
    return instante;
}

}  // namespace lumo
