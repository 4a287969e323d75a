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

// A declaração "<?xml ...?>" do começo do texto (depois de brancos); "" quando não há.
std::string Declaracao(std::string_view xml);
// A declaração do começo quando ela diz UTF-8 ("" quando não há, ou é de outra codificação).
std::string DeclaracaoUtf8(const std::string& xml);
// Sem a declaração (e sem as quebras de linha que a seguiam), no próprio texto.
std::string SemDeclaracao(std::string xml);
// O texto com a declaração UTF-8 na frente (outra declaração é trocada por ela).
std::string ComDeclaracaoUtf8(std::string xml);
// O texto ele mesmo quando já tem a declaração UTF-8; senão a cópia ajustada, guardada em
// `copia` (um documento grande não é copiado à toa).
const std::string& ComDeclaracaoUtf8(const std::string& xml, std::string& copia);

}  // namespace lumo
