#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumo {

// Data-hora local, sem fuso, com precisão de milissegundos. O valor padrão é a
// data zero (1899-12-30 00:00), que o sistema lê como "sem data".
class TDataHora {
  public:
    struct Partes {
        int ano = 1899, mes = 12, dia = 30;
        int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
    };

    constexpr TDataHora() = default;

    // Lança ELumoConversaoException para data ou hora impossível.
    static TDataHora Criar(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0,
                           int milissegundo = 0);
    static std::optional<TDataHora> TentarCriar(int ano, int mes, int dia, int hora = 0, int minuto = 0,
                                                int segundo = 0, int milissegundo = 0);
    static TDataHora Agora();
    // "AAAA-MM-DD" (só isso); nada quando o texto não é uma data.
    static std::optional<TDataHora> LerDataIso(std::string_view texto);

    // Verdadeiro quando a parte de data é a data zero.
    bool DataVazia() const;
    bool Vazia() const { return FMilissegundos == 0; }

    Partes Decodificar() const;
    int Ano() const { return Decodificar().ano; }
    int Mes() const { return Decodificar().mes; }
    int Dia() const { return Decodificar().dia; }
    // 0 = domingo ... 6 = sábado
    int DiaDaSemana() const;

    // AAAA-MM-DDThh:mm:ss, sem fuso.
    std::string TextoXML() const;
    // Modelo com "yyyy", "mm" (mês), "dd", "hh", "nn" (minuto) e "ss"; o resto é copiado.
    std::string Formatar(std::string_view modelo) const;

    TDataHora SomenteData() const;
    TDataHora SomarDias(int dias) const;
    TDataHora SomarMilissegundos(std::int64_t ms) const;

    // Milissegundos desde a data zero (negativos antes dela).
    std::int64_t Milissegundos() const { return FMilissegundos; }

    friend auto operator<=>(const TDataHora&, const TDataHora&) = default;

  private:
    explicit constexpr TDataHora(std::int64_t ms) : FMilissegundos(ms) {}
    std::int64_t Dias() const;

    std::int64_t FMilissegundos = 0;
};

}  // namespace lumo
