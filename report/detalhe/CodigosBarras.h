#pragma once

// Símbolos de código de barras como imagens de um pixel por módulo (preto no branco),
// para o controle de imagem ampliar sem suavizar.

#include <QImage>
#include <string>

namespace lumo {

// Code 128 de dígitos (subconjunto C quando a quantidade é par) ou, com letras, dos
// subconjuntos A e C; uma linha de módulos.
QImage ImagemCode128(const std::string& digitos);
// QR Code em modo byte com o texto UTF-8 como está, correção L, zona de silêncio de 1 módulo.
QImage ImagemQRCode(const std::string& textoUtf8);

}  // namespace lumo
