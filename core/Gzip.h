#pragma once

// Compressão gzip (RFC 1952) como o serviço síncrono pede: sem nome de arquivo, data 0
// e sistema operacional 255 (desconhecido).

#include <string>
#include <string_view>

namespace lumo {

std::string CompactarGzip(std::string_view dados);
// Lança ELumoDFeException quando o texto não é um gzip íntegro.
std::string DescompactarGzip(std::string_view gzip);

}  // namespace lumo
