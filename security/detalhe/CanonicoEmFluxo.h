#pragma once

// Forma canônica de um elemento lida do texto, sem montar a árvore do documento: para
// assinar um documento grande tendo na memória só o texto dele.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumo::xml {

// (prefixo, URI) de um namespace ou (nome local, valor) de um atributo xml:*.
using TPar = std::pair<std::string, std::string>;

// O que a canonização de um filho posto num elemento herda dele: os namespaces com prefixo
// em escopo e os atributos xml:* (o mais próximo de cada nome).
struct TEscopo {
    std::vector<TPar> namespaces;
    std::vector<TPar> atributosXml;
};

struct TCanonicoEmFluxo {
    // O elemento é a raiz: a forma canônica dele é a do documento, e nada foi entregue.
    bool raiz = false;
    // O escopo do primeiro elemento de nome local `destino`.
    TEscopo destino;
};

// C14N 1.0 inclusiva, sem comentários, do primeiro elemento de nome local `nome` — o texto
// de Canonizar(doc, elemento) —, entregue aos pedaços a `saida` enquanto o texto é lido.
// Lança ELumoDFeException quando o texto não se lê, traz DOCTYPE, prefixo não declarado ou
// namespace relativo, ou quando falta um dos dois elementos.
TCanonicoEmFluxo CanonizarEmFluxo(std::string_view texto, std::string_view nome, std::string_view destino,
                                  const std::function<void(std::string_view)>& saida);

// O valor escapado como a C14N escreve atributos (&, <, ", TAB, LF e CR), que relido dá o
// mesmo valor.
void AcrescentarAtributo(std::string& saida, std::string_view valor);

}  // namespace lumo::xml
