#include "core/Hash.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lumo {

std::string Sha1(std::string_view bytes) {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), resumo, &tamanho, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("Falha ao calcular SHA-1");
    return std::string(reinterpret_cast<const char*>(resumo), tamanho);
}

std::string CodificarHex(std::string_view bytes) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    std::string saida;
    saida.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        saida += kDigitos[b >> 4];
        saida += kDigitos[b & 0xF];
    }
    return saida;
}

std::string CodificarBase64(std::string_view bytes) {
    std::string saida(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    saida.resize(static_cast<std::size_t>(n));
    return saida;
}

std::string DecodificarBase64(std::string_view texto) {
    std::string limpo;
    for (const char c : texto)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') limpo += c;
    if (limpo.empty() || limpo.size() % 4 != 0) return {};
    std::string saida(limpo.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
    if (n < 0) return {};
    std::size_t tamanho = static_cast<std::size_t>(n);
    if (limpo.back() == '=') --tamanho;
    if (limpo[limpo.size() - 2] == '=') --tamanho;
    saida.resize(tamanho);
    return saida;
}

}  // namespace lumo
