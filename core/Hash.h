#pragma once

#include <string>
#include <string_view>

namespace lumo {

// Resumo SHA-1 dos bytes (20 bytes binários).
std::string Sha1(std::string_view bytes);

// Dois dígitos hexadecimais maiúsculos por byte.
std::string CodificarHex(std::string_view bytes);

// Base64 padrão (RFC 4648), sem quebras de linha.
std::string CodificarBase64(std::string_view bytes);
// Ignora brancos e quebras de linha; vazio quando o texto não é Base64.
std::string DecodificarBase64(std::string_view texto);

}  // namespace lumo
