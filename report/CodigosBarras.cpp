#include "report/detalhe/CodigosBarras.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

#include "core/Excecoes.h"
#include "core/Posse.h"
#include "core/Texto.h"
#include "report/detalhe/Code128.h"

namespace lumo {

namespace {

QImage ImagemDosModulos(const std::vector<bool>& modulos) {
    QImage imagem(static_cast<int>(modulos.size()), 1, QImage::Format_Mono);
    imagem.setColor(0, qRgb(255, 255, 255));
    imagem.setColor(1, qRgb(0, 0, 0));
    for (std::size_t x = 0; x < modulos.size(); ++x) imagem.setPixel(static_cast<int>(x), 0, modulos[x] ? 1 : 0);
    return imagem;
}

}  // namespace

QImage ImagemCode128(const std::string& digitos) {
    // Com letras (a chave do CNPJ alfanumérico), os subconjuntos A e C da nota técnica.
    if (!SaoDigitos(digitos)) return ImagemDosModulos(ModulosCode128(SimbolosCode128AC(digitos)));
    TPosse<zint_symbol, ZBarcode_Delete> simbolo(ZBarcode_Create());
    if (!simbolo) throw ELumoDFeException("Code 128: sem memória");
    simbolo->symbology = BARCODE_CODE128;
    simbolo->input_mode = DATA_MODE;
    simbolo->show_hrt = 0;
    simbolo->scale = 0.5f;  // um pixel por módulo
    const auto* dados = reinterpret_cast<const unsigned char*>(digitos.data());
    if (ZBarcode_Encode_and_Buffer(simbolo.get(), dados, static_cast<int>(digitos.size()), 0) >= ZINT_ERROR)
        throw ELumoDFeException(std::string("Code 128: ") + simbolo->errtxt);
    // Código linear: basta a linha do meio do raster.
    const int largura = simbolo->bitmap_width;
    const unsigned char* linha = simbolo->bitmap + 3 * largura * (simbolo->bitmap_height / 2);
    std::vector<bool> modulos(static_cast<std::size_t>(largura));
    for (int x = 0; x < largura; ++x) modulos[static_cast<std::size_t>(x)] = linha[3 * x] < 128;
    return ImagemDosModulos(modulos);
}

QImage ImagemQRCode(const std::string& textoUtf8) {
    TPosse<QRcode, QRcode_free> qr(QRcode_encodeString8bit(textoUtf8.c_str(), 0, QR_ECLEVEL_L));
    if (!qr) throw ELumoDFeException("QR Code: texto não codificável");
    constexpr int kZona = 1;
    const int lado = qr->width + 2 * kZona;
    QImage imagem(lado, lado, QImage::Format_Mono);
    imagem.setColor(0, qRgb(255, 255, 255));
    imagem.setColor(1, qRgb(0, 0, 0));
    imagem.fill(0);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1) imagem.setPixel(x + kZona, y + kZona, 1);
    return imagem;
}

}  // namespace lumo
