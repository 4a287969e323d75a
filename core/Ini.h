#pragma once

// Texto no formato INI: seções entre colchetes e linhas "chave=valor". Nomes de seção
// e de chave sem distinção de caixa (guardados como escritos da primeira vez); ";" ou
// "#" no começo da linha marcam comentário.

#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/DataHora.h"

namespace lumo {

class TIniTexto {
  public:
    TIniTexto() = default;
    explicit TIniTexto(std::string_view texto);
    // O índice aponta os nomes guardados nas seções: mover leva os dois juntos, copiar não.
    TIniTexto(TIniTexto&&) noexcept = default;
    TIniTexto& operator=(TIniTexto&&) noexcept = default;
    TIniTexto(const TIniTexto&) = delete;
    TIniTexto& operator=(const TIniTexto&) = delete;

    bool SecaoExiste(std::string_view secao) const;
    // Nomes das chaves da seção, como escritos.
    std::vector<std::string> Chaves(std::string_view secao) const;
    bool ChaveExiste(std::string_view secao, std::string_view chave) const;
    // O valor como está no texto; nulo quando a chave não existe.
    const std::string* Valor(std::string_view secao, std::string_view chave) const;
    // A posição da seção (npos quando não há), para ler várias chaves dela sem procurá-la de novo.
    std::size_t PosicaoDaSecao(std::string_view secao) const;
    const std::string* Valor(std::size_t posicaoDaSecao, std::string_view chave) const;
    // O nome da seção na posição, como escrito; vazio fora delas.
    std::string_view NomeDaSecao(std::size_t posicao) const;
    std::string LerTexto(std::string_view secao, std::string_view chave, std::string_view padrao = "") const;
    long long LerInteiro(std::string_view secao, std::string_view chave, long long padrao = 0) const;
    // Decimal com "." ou ",".
    double LerDecimal(std::string_view secao, std::string_view chave, double padrao = 0) const;
    // O inteiro da chave dentro da faixa, ou nada quando ela está ausente ou vazia. Fora da
    // faixa ou que não é número lança ELumoDFeException: um -1 viraria uma espera de 49 dias, um
    // 0 tiraria o prazo. `significado` vai na mensagem ("milissegundos").
    std::optional<long long> LerFaixa(std::string_view secao, std::string_view chave, long long minimo,
                                      long long maximo, const char* significado = nullptr) const;
    // "dd/mm/aaaa [hh:mm[:ss]]" ou "aaaa-mm-dd[Thh:mm[:ss]]"; vazio ou inválido dá o padrão.
    TDataHora LerDataHora(std::string_view secao, std::string_view chave, TDataHora padrao = TDataHora()) const;

    // Cria a seção vazia quando ela ainda não existe.
    void CriarSecao(std::string_view secao);
    void EscreverTexto(std::string_view secao, std::string_view chave, std::string_view valor);
    void EscreverInteiro(std::string_view secao, std::string_view chave, long long valor);
    void EscreverLogico(std::string_view secao, std::string_view chave, bool valor);
    bool LerLogico(std::string_view secao, std::string_view chave, bool padrao) const;
    // O texto todo, seções e chaves na ordem em que entraram.
    std::string Texto() const;

  private:
    // Nomes comparados sem caixa, sem montar a forma em maiúsculas a cada busca.
    struct THashSemCaixa {
        using is_transparent = void;
        std::size_t operator()(std::string_view nome) const;
    };
    struct TIgualSemCaixa {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    template <class Chave>
    using TIndice = std::unordered_map<Chave, std::size_t, THashSemCaixa, TIgualSemCaixa>;

    struct Secao {
        std::string nome;
        std::vector<std::pair<std::string, std::string>> chaves;  // nome como escrito, valor
        // Nome -> posição, só em seções grandes: as pequenas (quase todas, e são milhares num
        // manifesto grande) procuram em sequência e não pagam o espaço do índice.
        std::unique_ptr<TIndice<std::string>> indice;

        std::size_t Achar(std::string_view chave) const;  // npos quando não há
        void Escrever(std::string_view chave, std::string_view valor);
    };
    template <class Anexar>
    void Percorrer(Anexar&& anexar) const;
    Secao& Garantir(std::string_view secao);
    Secao* Buscar(std::string_view secao);
    const Secao* Buscar(std::string_view secao) const;
    std::deque<Secao> FSecoes;  // crescer não move as seções já criadas: o índice aponta os nomes delas
    TIndice<std::string_view> FIndice;
    std::size_t FUltima = 0;  // a seção da última escrita
    // Os nomes sem os dígitos do fim ("infCTe" de "infCTe001002"): quem procura itens de um
    // grupo repetido que o texto não tem fica sabendo aqui, sem ir ao índice grande.
    std::unordered_set<std::string, THashSemCaixa, TIgualSemCaixa> FRadicais;
};

// As conversões das leituras sobre um valor já lido: decimal com "." ou ","; data
// "dd/mm/aaaa [hh:mm[:ss]]" ou "aaaa-mm-dd[Thh:mm[:ss]]". Nada quando o texto não se converte.
std::optional<double> DecimalDoIni(std::string_view texto);
std::optional<TDataHora> DataHoraDoIni(std::string_view texto);

// Nome de seção de grupo repetido: o nome e cada índice com três dígitos ("infDoc001002").
std::string SecaoNumerada(std::string_view nome, std::initializer_list<int> indices);

}  // namespace lumo
