#include "core/DataHora.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/Excecoes.h"

namespace lumo {

namespace {

constexpr std::int64_t kMsPorDia = 86'400'000;

// Dias civis desde 1970-01-01 (algoritmo de H. Hinnant, calendário gregoriano proléptico).
constexpr std::int64_t DiasDesdeEpoca(std::int64_t a, unsigned m, unsigned d) {
    a -= m <= 2;
    const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
    const unsigned aDaEra = static_cast<unsigned>(a - era * 400);
    const unsigned dDoAno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned dDaEra = aDaEra * 365 + aDaEra / 4 - aDaEra / 100 + dDoAno;
    return era * 146097 + static_cast<std::int64_t>(dDaEra) - 719468;
}

struct Civil {
    int ano;
    int mes;
    int dia;
};

constexpr Civil CivilDeDias(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned dDaEra = static_cast<unsigned>(z - era * 146097);
    const unsigned aDaEra = (dDaEra - dDaEra / 1460 + dDaEra / 36524 - dDaEra / 146096) / 365;
    const unsigned dDoAno = dDaEra - (365 * aDaEra + aDaEra / 4 - aDaEra / 100);
    const unsigned mp = (5 * dDoAno + 2) / 153;
    const unsigned d = dDoAno - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t a = static_cast<std::int64_t>(aDaEra) + era * 400 + (m <= 2);
    return {static_cast<int>(a), static_cast<int>(m), static_cast<int>(d)};
}

constexpr std::int64_t kDiaZero = DiasDesdeEpoca(1899, 12, 30);

bool Bissexto(int ano) {
    return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
}

int DiasNoMes(int ano, int mes) {
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mes == 2 && Bissexto(ano) ? 29 : dias[mes - 1];
}

std::int64_t DivisaoPiso(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::optional<TDataHora> TDataHora::TentarCriar(int ano, int mes, int dia, int hora, int minuto, int segundo,
                                                int milissegundo) {
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > DiasNoMes(ano, mes) || hora < 0 || hora > 23 ||
        minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || milissegundo < 0 || milissegundo > 999)
        return std::nullopt;
    const std::int64_t dias = DiasDesdeEpoca(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)) - kDiaZero;
    const std::int64_t ms = ((static_cast<std::int64_t>(hora) * 60 + minuto) * 60 + segundo) * 1000 + milissegundo;
    return TDataHora(dias * kMsPorDia + ms);
}

TDataHora TDataHora::Criar(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo) {
    if (auto d = TentarCriar(ano, mes, dia, hora, minuto, segundo, milissegundo)) return *d;
    throw ELumoConversaoException("Data ou hora inválida");
}

TDataHora TDataHora::Agora() {
    using namespace std::chrono;
    const auto agora = system_clock::now();
    const std::time_t t = system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&t, &local);
    const int ms = static_cast<int>(duration_cast<milliseconds>(agora.time_since_epoch()).count() % 1000);
    return Criar(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                 local.tm_sec == 60 ? 59 : local.tm_sec, ms);
}

std::optional<TDataHora> TDataHora::LerDataIso(std::string_view texto) {
    if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-') return std::nullopt;
    const auto numero = [&](std::size_t inicio, std::size_t tamanho) {
        int valor = 0;
        for (std::size_t i = inicio; i < inicio + tamanho; ++i) {
            if (texto[i] < '0' || texto[i] > '9') return -1;
            valor = valor * 10 + (texto[i] - '0');
        }
        return valor;
    };
    const int ano = numero(0, 4), mes = numero(5, 2), dia = numero(8, 2);
    if (ano < 0 || mes < 0 || dia < 0) return std::nullopt;
    return TentarCriar(ano, mes, dia);
}

std::int64_t TDataHora::Dias() const {
    return DivisaoPiso(FMilissegundos, kMsPorDia);
}

bool TDataHora::DataVazia() const {
    return Dias() == 0;
}

TDataHora::Partes TDataHora::Decodificar() const {
    const std::int64_t dias = Dias();
    std::int64_t resto = FMilissegundos - dias * kMsPorDia;
    const Civil c = CivilDeDias(dias + kDiaZero);
    Partes p;
    p.ano = c.ano;
    p.mes = c.mes;
    p.dia = c.dia;
    p.milissegundo = static_cast<int>(resto % 1000);
    resto /= 1000;
    p.segundo = static_cast<int>(resto % 60);
    resto /= 60;
    p.minuto = static_cast<int>(resto % 60);
    p.hora = static_cast<int>(resto / 60);
    return p;
}

int TDataHora::DiaDaSemana() const {
    // 1970-01-01 foi uma quinta-feira (4).
    const std::int64_t d = Dias() + kDiaZero;
    return static_cast<int>(((d % 7) + 7 + 4) % 7);
}

std::string TDataHora::TextoXML() const {
    const Partes p = Decodificar();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo);
    return buf;
}

std::string TDataHora::Formatar(std::string_view modelo) const {
    const Partes p = Decodificar();
    const struct {
        std::string_view marca;
        int valor;
    } campos[] = {{"yyyy", p.ano}, {"mm", p.mes}, {"dd", p.dia}, {"hh", p.hora}, {"nn", p.minuto}, {"ss", p.segundo}};
    std::string saida;
    for (std::size_t i = 0; i < modelo.size();) {
        bool achou = false;
        for (const auto& campo : campos) {
            if (modelo.substr(i, campo.marca.size()) != campo.marca) continue;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(campo.marca.size()), campo.valor);
            saida += buf;
            i += campo.marca.size();
            achou = true;
            break;
        }
        if (!achou) saida += modelo[i++];
    }
    return saida;
}

TDataHora TDataHora::SomenteData() const {
    return TDataHora(Dias() * kMsPorDia);
}

TDataHora TDataHora::SomarDias(int dias) const {
    return TDataHora(FMilissegundos + static_cast<std::int64_t>(dias) * kMsPorDia);
}

TDataHora TDataHora::SomarMilissegundos(std::int64_t ms) const {
    return TDataHora(FMilissegundos + ms);
}

}  // namespace lumo
