#pragma once

// Compressão gzip (RFC 1952) como o serviço síncrono pede: sem nome de arquivo, data 0
// e sistema operacional 255 (desconhecido).

#include <cstddef>
#include <string>
#include <string_view>

namespace lumo {

std::string CompactarGzip(std::string_view dados);
// Lança ELumoDFeException quando o texto não é um gzip íntegro ou descompactado passa de
// `limite` bytes (uns quilobytes de zeros viram gigabytes).
std::string DescompactarGzip(std::string_view gzip, std::size_t limite = 64u * 1024 * 1024);

}  // namespace lumo
