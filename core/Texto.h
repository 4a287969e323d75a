#pragma once

#include <string>
#include <string_view>

namespace lumo {

// Converte UTF-8 em bytes Windows-1252; caracteres fora da página (e sequências
// UTF-8 inválidas) viram '?'.
std::string Utf8ParaWin1252(std::string_view utf8);

// Converte bytes Windows-1252 em UTF-8. Os cinco bytes sem caractere na página
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) viram os controles C1 de mesmo número, como no Windows.
std::string Win1252ParaUtf8(std::string_view bytes);

// Letra sem acento de um byte Windows-1252 de 0xC0 a 0xFF (À-ÿ); demais bytes voltam iguais.
char SemAcentoWin1252(char byte);

// Só os dígitos 0-9 do texto, na ordem.
std::string SomenteNumeros(std::string_view texto);

// Verdadeiro quando o texto não é vazio e só tem dígitos 0-9.
bool SaoDigitos(std::string_view texto);

// Completa à esquerda com `preenchimento` até `tamanho` caracteres; texto maior fica como está.
std::string PreencherEsquerda(std::string_view texto, std::size_t tamanho, char preenchimento = '0');

// Tira das pontas todo caractere de código até 32 (espaços e controles).
std::string Aparar(std::string_view texto);
// O mesmo, como vista sobre o texto recebido (que deve viver mais que ela).
std::string_view ApararVista(std::string_view texto);

// Número de caracteres (pontos de código) de um texto UTF-8.
std::size_t TamanhoTexto(std::string_view utf8);

// Maiúsculas e comparação sem caixa só para ASCII: códigos e nomes do leiaute.
// O texto entre a primeira `abre` e a `fecha` seguinte; vazio quando falta uma delas.
std::string TextoEntre(std::string_view texto, std::string_view abre, std::string_view fecha);

// Conteúdo do primeiro elemento `nome` de um texto XML (do fim da marca de abertura ao
// fechamento); vazio quando não há.
std::string ConteudoDoElemento(std::string_view xml, std::string_view nome);

// Caminho aparado com "/" no fim (vazio continua vazio).
std::string ComBarra(std::string_view caminho);

constexpr char MaiusculaAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
std::string MaiusculasAscii(std::string_view texto);
bool IgualSemCaixa(std::string_view a, std::string_view b);
bool ContemSemCaixa(std::string_view texto, std::string_view trecho);

}  // namespace lumo
