#pragma once

// As buscas do leitor de tags. Num texto grande, um mapa de blocos diz onde uma tag pode
// começar, e a busca pula os blocos em que ela certamente não está: um grupo ausente ou
// no fim do documento não custa mais uma passada pelo texto inteiro.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/BuscaDeTrecho.h"

namespace lumo::leitura {

// Um texto deste tamanho vale um mapa (montá-lo custa uma passada).
constexpr std::size_t kTextoGrande = 64 * 1024;
// Com o mapa já montado, uma busca a partir deste tamanho o consulta: um grupo ausente
// num trecho do meio (a lista de um município) é descartado sem percorrê-lo.
constexpr std::size_t kTrechoComMapa = 4 * 1024;

// A tag que uma agulha como "<nome>", "</nome:" ou "<nome " procura: o nome (sem
// distinção de caixa no mapa) e o caractere que o segue.
struct TTag {
    bool fechamento = false;
    std::string_view nome;
    char seguinte = 0;
};

// Vazio quando a agulha não é uma tag de nome simples seguida de um caractere que não
// é de nome: essas buscas não usam o mapa.
std::optional<TTag> TagDaAgulha(const TAgulha& agulha);

// Para cada bloco do texto, um filtro de Bloom das tags que começam nele.
class TMapaDeTags {
  public:
    static constexpr std::size_t kBloco = 16 * 1024;

    explicit TMapaDeTags(std::string_view texto);

    // Se o trecho é parte do texto mapeado.
    bool Contem(std::string_view trecho) const;

    // Próximo intervalo [de, ate) de posições do trecho, a partir de `inicio`, em que a tag
    // pode começar; de = npos quando não há nenhum.
    std::pair<std::size_t, std::size_t> Candidato(std::string_view trecho, std::size_t inicio, const TTag& tag) const;

  private:
    struct TFiltro {
        std::array<std::uint64_t, 16> bits{};
        void Marcar(std::uint32_t chave);
        bool Pode(std::uint32_t chave) const;
    };

    std::string_view FTexto;
    std::vector<TFiltro> FBlocos;
};

// Buscas num texto; com um mapa que contém o texto, as de tags em textos grandes pulam
// blocos. O resultado é sempre o de uma busca direta.
class TBusca {
  public:
    explicit TBusca(const TMapaDeTags* mapa = nullptr) : FMapa(mapa) {}

    std::size_t Buscar(std::string_view texto, const TAgulha& alvo, std::size_t inicio = 0) const {
        return Procurar(texto, alvo, inicio, false);
    }
    // Sem distinção de caixa (ASCII), como a leitura de campos exige.
    std::size_t BuscarSemCaixa(std::string_view texto, const TAgulha& alvo, std::size_t inicio = 0) const {
        return Procurar(texto, alvo, inicio, true);
    }
    // Primeira ocorrência de `prefixo` seguida de `preferido`; sem ela, a primeira seguida de
    // `alternativo` (npos quando nenhuma), com o caractere que a seguiu.
    std::pair<std::size_t, char> BuscarComSufixo(std::string_view texto, const TAgulha& prefixo, std::size_t inicio,
                                                 char preferido, char alternativo) const;
    // Primeiro "<TAG>" ou "</TAG>" (sem distinção de caixa) a partir de `inicio`, e se é o
    // fechamento.
    std::pair<std::size_t, bool> PrimeiraTag(std::string_view texto, std::string_view tag, std::size_t inicio) const;

  private:
    std::size_t Procurar(std::string_view texto, const TAgulha& alvo, std::size_t inicio, bool semCaixa) const;
    std::size_t NosCandidatos(std::string_view texto, const TAgulha& alvo, const TTag& tag, std::size_t inicio,
                              bool semCaixa) const;
    // A tag da agulha, quando o mapa vale para ela neste trecho.
    std::optional<TTag> TagNoMapa(std::string_view texto, const TAgulha& alvo, std::size_t inicio) const;

    const TMapaDeTags* FMapa;
};

}  // namespace lumo::leitura
