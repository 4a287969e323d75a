#pragma once

#include <ranges>
#include <string>
#include <string_view>
#include <utility>

#include "core/Texto.h"

namespace lumo {

// Uma linha de tabela de códigos do leiaute: o valor enumerado e o texto gravado no XML.
template <class E>
struct ParCodigo {
    E valor;
    std::string_view codigo;
};

// As rotinas genéricas aceitam qualquer tabela cujas linhas tenham `valor` e `codigo`.
template <class Tabela>
using ValorDaTabela = decltype(std::ranges::begin(std::declval<const Tabela&>())->valor);

// Código da primeira linha com o valor; vazio quando o valor não está na tabela.
template <class Tabela>
std::string EnumParaCodigo(ValorDaTabela<Tabela> valor, const Tabela& tabela) {
    for (const auto& linha : tabela)
        if (linha.valor == valor) return std::string(linha.codigo);
    return {};
}

// Valor da linha cujo código confere, sem distinguir caixa. Sem linha: o primeiro
// valor da tabela e ok falso.
template <class Tabela>
ValorDaTabela<Tabela> CodigoParaEnum(bool& ok, std::string_view codigo, const Tabela& tabela) {
    for (const auto& linha : tabela) {
        if (IgualSemCaixa(linha.codigo, codigo)) {
            ok = true;
            return linha.valor;
        }
    }
    ok = false;
    return std::ranges::begin(tabela)->valor;
}

// Tabela padrão de cada enumeração codificada; especializada junto à enumeração
// com um membro `static constexpr ParCodigo<E> itens[]`.
template <class E>
struct TabelaCodigos;

template <class E>
concept Codificado = requires {
    TabelaCodigos<E>::itens;
};

template <Codificado E>
std::string ParaCodigo(E valor) {
    return EnumParaCodigo(valor, TabelaCodigos<E>::itens);
}

template <Codificado E>
E DeCodigo(std::string_view codigo, bool& ok) {
    return CodigoParaEnum(ok, codigo, TabelaCodigos<E>::itens);
}

template <Codificado E>
E DeCodigo(std::string_view codigo) {
    bool ok;
    return DeCodigo<E>(codigo, ok);
}

}  // namespace lumo
