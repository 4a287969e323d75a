#include "core/Gzip.h"

#include <zlib.h>

#include <memory>

#include "core/Excecoes.h"
#include "core/Posse.h"

namespace lumo {

namespace {

constexpr int kJanelaGzip = 15 + 16;  // janela máxima, com cabeçalho e rodapé gzip

Bytef* Entrada(std::string_view dados) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
}

}  // namespace

std::string CompactarGzip(std::string_view dados) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kJanelaGzip, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ELumoDFeException("Falha ao iniciar a compressão gzip");
    TPosse<z_stream, deflateEnd> fim(&z);
    gz_header cabecalho{};
    cabecalho.os = 255;
    deflateSetHeader(&z, &cabecalho);
    std::string saida(deflateBound(&z, static_cast<uLong>(dados.size())) + 32, '\0');
    z.next_in = Entrada(dados);
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw ELumoDFeException("Falha na compressão gzip");
    saida.resize(z.total_out);
    return saida;
}

std::string DescompactarGzip(std::string_view gzip, std::size_t limite) {
    z_stream z{};
    if (inflateInit2(&z, kJanelaGzip) != Z_OK) throw ELumoDFeException("Falha ao iniciar a descompressão gzip");
    TPosse<z_stream, inflateEnd> fim(&z);
    z.next_in = Entrada(gzip);
    z.avail_in = static_cast<uInt>(gzip.size());
    std::string saida;
    char bloco[16384];
    for (int r = Z_OK; r != Z_STREAM_END;) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) throw ELumoDFeException("Conteúdo gzip inválido");
        saida.append(bloco, sizeof bloco - z.avail_out);
        if (saida.size() > limite)
            throw ELumoDFeException("Conteúdo gzip descompactado passa de " + std::to_string(limite / (1024 * 1024)) +
                                    " MB: recusado");
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) throw ELumoDFeException("Conteúdo gzip incompleto");
    }
    return saida;
}

}  // namespace lumo
