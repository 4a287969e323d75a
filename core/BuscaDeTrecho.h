#pragma once

// Busca de um trecho em texto XML. Em XML "<", ">" e "/" se repetem a cada poucos bytes:
// a busca filtra as posições por dois caracteres da agulha que não são marcação, várias
// posições de uma vez, e só compara inteiras as que passam.

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace lumo {

// Uma agulha em até três partes seguidas, como "</" + nome + ">", sem montá-la: o leitor
// procura tags a cada campo, e montar cada uma custaria cópias. As partes são vistas: a
// agulha vale enquanto os textos delas valerem.
class TAgulha {
  public:
    template <class T>
    requires std::is_convertible_v<const T&, std::string_view> TAgulha(const T& texto) : FNome(texto) {}
    TAgulha(std::string_view antes, std::string_view nome, std::string_view depois = {})
        : FAntes(antes), FNome(nome), FDepois(depois) {}

    std::string_view Antes() const { return FAntes; }
    std::string_view Nome() const { return FNome; }
    std::string_view Depois() const { return FDepois; }
    std::size_t size() const { return FAntes.size() + FNome.size() + FDepois.size(); }
    char operator[](std::size_t i) const {
        if (i < FAntes.size()) return FAntes[i];
        i -= FAntes.size();
        return i < FNome.size() ? FNome[i] : FDepois[i - FNome.size()];
    }

  private:
    std::string_view FAntes, FNome, FDepois;
};

// Primeira ocorrência de `alvo` em `texto` a partir de `inicio` (npos quando não há);
// `semCaixa` ignora a caixa das letras ASCII.
std::size_t BuscarTrecho(std::string_view texto, const TAgulha& alvo, std::size_t inicio = 0, bool semCaixa = false);

}  // namespace lumo
