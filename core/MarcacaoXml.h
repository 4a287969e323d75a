#pragma once

// O texto XML como os leitores por busca de tags o devem ver: só elementos, atributos e
// texto. A assinatura (C14N sem comentários) não cobre comentários, e as seções CDATA
// são texto; quem procura "<placa>" no texto bruto acharia o que está dentro de um
// comentário ou de uma instrução de processamento e leria o que não foi assinado.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumo {

// Tira comentários, instruções de processamento (menos a declaração do começo) e o
// DOCTYPE; troca cada seção CDATA pelo seu texto escapado (&amp; &lt; &gt;). Marcação
// sem fim (um comentário aberto, por exemplo) leva o resto do texto com ela. Texto sem
// nada disso volta sem cópia.
std::string TextoDeLeitura(std::string texto);

// Primeira `marca` ("<MDFe", "</MDFe>") a partir de `inicio` que seja marcação de
// elemento: o que está dentro de comentários, instruções, CDATA ou DOCTYPE não conta.
// `inicio` deve estar fora dessas construções. npos quando não há.
std::size_t BuscarMarca(std::string_view texto, std::string_view marca, std::size_t inicio = 0);

// O elemento `nome` (sem prefixo), da abertura ao fechamento, como está no texto (sem
// cópia: vista sobre `texto`); vazio quando falta uma das marcas.
std::string_view ElementoBruto(std::string_view texto, std::string_view nome, std::size_t inicio = 0);

}  // namespace lumo
