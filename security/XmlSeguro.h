#pragma once

// libxml2 para documentos vindos de fora: leitura sem rede, sem entidades externas nem
// DTD externo; canonização C14N 1.0; buscas de elementos usadas pelos assinadores.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <memory>

#include <string>
#include <string_view>
#include "core/Posse.h"

namespace lumo::xml {

using Doc = TPosse<xmlDoc, xmlFreeDoc>;
using Texto = TPosse<xmlChar, +[](xmlChar* t) { xmlFree(t); }>;
using ContextoSchema = TPosse<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>;
using Schema = TPosse<xmlSchema, xmlSchemaFree>;
using ContextoValidacao = TPosse<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>;

// Inicia a libxml2 uma vez por processo, sob trava.
void IniciarLibXml();

// As opções de toda leitura de um texto de fora: sem rede, sem os avisos na saída.
inline constexpr int kOpcoesDeLeitura = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Nulo quando o texto não é XML bem formado. A DTD interna (que marca o atributo Id)
// é aceita; entidades externas e DTD externo nunca são carregados.
Doc Ler(std::string_view texto);

// Entrega um texto na memória ao parser aos pedaços, que ele descarta depois de lidos
// (xmlReadMemory copiaria o documento inteiro antes de começar): a leitura de
// xmlReadIO, com um std::string_view do que falta como contexto.
int EntregarAosPedacos(void* resto, char* destino, int tamanho);

// " --> " + código + " - " + mensagem do último erro da libxml2; vazio sem erro.
std::string DetalheUltimoErro();
void LimparUltimoErro();

// C14N 1.0 inclusiva, sem comentários: do documento inteiro quando `no` é a raiz (ou
// nulo), senão da subárvore de `no` com os namespaces em escopo.
std::string Canonizar(xmlDoc* doc, xmlNode* no);
// O mesmo, acrescentado ao fim de `destino`; falso (e `destino` como estava) quando falha.
bool CanonizarEm(std::string& destino, xmlDoc* doc, xmlNode* no);
// O mesmo texto de Canonizar(doc, no) para um elemento pequeno (SignedInfo) sem percorrer o
// documento inteiro: a subárvore é copiada com os namespaces em escopo declarados nela.
std::string CanonizarIsolado(xmlDoc* doc, xmlNode* no);

// Primeiro elemento com o nome local, em profundidade a partir de `no` (inclusive).
xmlNode* BuscarElemento(xmlNode* no, std::string_view nomeLocal);
// Quantos elementos têm o nome local.
int ContarElementos(xmlNode* no, std::string_view nomeLocal);

// Elemento de assinatura já existente: entre os irmãos de infElement (do último para trás,
// depois os seguintes) ou como último filho da raiz.
xmlNode* BuscarAssinatura(xmlDoc* doc, std::string_view infElement, std::string_view nome, std::string_view ns);

// Primeiro filho que é elemento; nulo quando não há.
xmlNode* PrimeiroElementoFilho(xmlNode* no);
// O elemento e seus descendentes como documento próprio (com declaração), com os
// namespaces em escopo declarados na raiz; elementos sem namespace recebem
// `namespacePadrao`, quando dado.
std::string ElementoComoDocumento(xmlNode* no, std::string_view namespacePadrao = {});

std::string Conteudo(xmlNode* no);
std::string Atributo(xmlNode* no, const char* nome);
std::string Serializar(xmlDoc* doc);
// O elemento e o que ele contém, como sairia dentro do documento.
std::string SerializarElemento(xmlNode* no);

// Nome local: a parte depois de ":".
std::string_view NomeLocal(std::string_view nome);

}  // namespace lumo::xml
