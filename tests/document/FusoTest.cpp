/*
 * Checks the text that joins a local date and time with its UTC offset, and the current time in a
 * zone other than the machine's. The offset comes from the state code and the date, from a manual
 * text or from the system, depending on the configuration passed with each call. Fixed dates pin
 * down the daylight saving rules, while the clock test brackets the result between two readings of
 * UTC.
 */
#include "document/Fuso.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

namespace lumo {
namespace {

// In this mode the offset comes from the state code, so the manual offset text stays empty.
const TTimeZoneConf kKMR{TTimeZoneModoDeteccao::tzKMR, ""};

TEST(Fuso, PorUFComHorarioDeVerao) {
    struct Caso {
        int cUF;
        TDataHora data;
        const char* esperado;
    };
    // Noon is the default hour, which keeps rows about a whole day away from the midnight changes;
    // the boundary rows give their own hour.
    const auto d = [](int a, int m, int dia, int h = 12, int mi = 0) { return TDataHora::Criar(a, m, dia, h, mi); };
    // The local time is never shifted, only the offset changes. The start is inclusive at 00:00,
    // so 23:59 the night before still has -03:00. The end also keeps 00:00 inside, so -03:00 first
    // appears at 00:01.
    for (const auto& c : std::initializer_list<Caso>{
             {35, d(2025, 1, 15, 10, 20), "2025-01-15T10:20:00-03:00"},  // SP, sem verão
             {13, d(2025, 1, 15), "2025-01-15T12:00:00-04:00"},          // AM
             {12, d(2025, 1, 15), "2025-01-15T12:00:00-05:00"},          // AC
             {91, d(2025, 1, 15), "2025-01-15T12:00:00-03:00"},          // nacional = DF
             {35, d(2016, 1, 10), "2016-01-10T12:00:00-02:00"},          // SP no verão
             {13, d(2016, 1, 10), "2016-01-10T12:00:00-04:00"},          // AM não tem verão
             {51, d(2016, 1, 10), "2016-01-10T12:00:00-03:00"},          // MT: -04 vira -03
             {91, d(2016, 1, 10), "2016-01-10T12:00:00-02:00"},          // nacional segue DF
             {0, d(2016, 1, 10), "2016-01-10T12:00:00-02:00"},           // desconhecido = DF
             {29, d(2016, 1, 10), "2016-01-10T12:00:00-03:00"},          // BA fora da lista
             {35, d(2019, 1, 15), "2019-01-15T12:00:00-02:00"},          // temporada 2018/2019
             {35, d(2019, 2, 17, 0, 0), "2019-02-17T00:00:00-02:00"},    // fim: inclui 00:00
             {35, d(2019, 2, 17, 0, 1), "2019-02-17T00:01:00-03:00"},
             {35, d(2018, 11, 3, 23, 59), "2018-11-03T23:59:00-03:00"},  // início em novembro
             {35, d(2018, 11, 4, 0, 0), "2018-11-04T00:00:00-02:00"},
             {35, d(2017, 10, 14, 23, 59), "2017-10-14T23:59:00-03:00"},  // 3º domingo de outubro
             {35, d(2017, 10, 15, 0, 0), "2017-10-15T00:00:00-02:00"},
             {35, d(2012, 2, 25), "2012-02-25T12:00:00-02:00"},  // Carnaval adia o fim
             {35, d(2012, 2, 27), "2012-02-27T12:00:00-03:00"},
             {35, d(2019, 12, 1), "2019-12-01T12:00:00-03:00"},  // sem verão desde 2019
         }) {
        EXPECT_EQ(DataHoraComFuso(c.cUF, c.data, kKMR), c.esperado) << c.esperado;
    }
}

TEST(Fuso, ModosManualESistema) {
    const TDataHora d = TDataHora::Criar(2024, 6, 1, 8, 30);
    EXPECT_EQ(DataHoraComFuso(35, d, {TTimeZoneModoDeteccao::tzManual, "-01:00"}), "2024-06-01T08:30:00-01:00");
    // The offset depends on the machine, so only the shape is checked: 19 characters of date and
    // time plus 6 of offset make 25.
    const std::string sistema = DataHoraComFuso(35, d, {});
    EXPECT_EQ(sistema.size(), 25u);
    EXPECT_TRUE(std::regex_match(sistema, std::regex(R"(2024-06-01T08:30:00[+-]\d\d:\d\d)"))) << sistema;
}

// "Agora" num fuso que não é o da máquina: o relógio em UTC mais o deslocamento escrito.
TEST(Fuso, AgoraNoFusoDaUFOuManual) {
    const auto utc = [] {
        const std::time_t t = std::time(nullptr);
        // The tm structure counts years from 1900 and months from 0, hence the two additions
        // below.
        std::tm p{};
        gmtime_r(&t, &p);
        return TDataHora::Criar(p.tm_year + 1900, p.tm_mon + 1, p.tm_mday, p.tm_hour, p.tm_min, p.tm_sec);
    };
    const struct {
        int cUF;
        TTimeZoneConf fuso;
        // Expected offset from UTC in minutes, written by hand: "+05:30" is 5 * 60 + 30 = 330.
        int minutos;
    } casos[] = {
        {41, kKMR, -180},
        {13, kKMR, -240},
        {12, kKMR, -300},
        {41, {TTimeZoneModoDeteccao::tzManual, "+05:30"}, 330},
    };
    for (const auto& c : casos) {
        const TDataHora antes = utc().SomarMilissegundos(c.minutos * 60'000LL);
        const TDataHora agora = AgoraNoFuso(c.cUF, c.fuso);
        const TDataHora depois = utc().SomarMilissegundos(c.minutos * 60'000LL);
        // The UTC readings drop the fraction of a second, so one second of slack on each side
        // keeps a result with finer precision inside the bracket.
        EXPECT_GE(agora, antes.SomarMilissegundos(-1000)) << c.cUF;
        EXPECT_LE(agora, depois.SomarMilissegundos(1000)) << c.cUF;
    }
}

}  // namespace
}  // namespace lumo
