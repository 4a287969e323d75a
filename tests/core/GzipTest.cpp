#include "core/Gzip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "core/Excecoes.h"
#include "support/Ferramentas.h"

namespace lumo {
namespace {

// O gzip do sistema, independente do nosso código, descompacta o que geramos.
std::string GunzipDoSistema(const std::string& gz) {
    const std::string arquivo = "/tmp/mdfe-gzip-" + std::to_string(::getpid()) + ".gz";
    std::ofstream(arquivo, std::ios::binary) << gz;
    const std::string saida = teste::SaidaDoComando("gzip -dc " + arquivo);
    std::remove(arquivo.c_str());
    return saida;
}

TEST(Gzip, CabecalhoDoServicoEIdaEVolta) {
    std::string texto = "<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\">São Paulo</MDFe>";
    for (int i = 0; i < 2000; ++i) texto += "<infNFe><chNFe>" + std::to_string(i) + "</chNFe></infNFe>";
    const std::string gz = CompactarGzip(texto);
    ASSERT_GT(gz.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
    EXPECT_EQ(gz[2], 8);                                // deflate
    EXPECT_EQ(gz[3], 0);                                // sem nome, sem comentário
    EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0'));   // data 0
    EXPECT_EQ(static_cast<unsigned char>(gz[9]), 255);  // sistema desconhecido
    EXPECT_LT(gz.size(), texto.size() / 4);
    EXPECT_EQ(DescompactarGzip(gz), texto);
    EXPECT_EQ(GunzipDoSistema(gz), texto);
}

TEST(Gzip, ConteudoInvalidoOuCortado) {
    const std::string gz = CompactarGzip("conteudo qualquer para comprimir");
    EXPECT_THROW(DescompactarGzip("isto nao e gzip"), ELumoDFeException);
    EXPECT_THROW(DescompactarGzip(gz.substr(0, gz.size() - 6)), ELumoDFeException);
    // Uma bomba: 64 MB de zeros cabem em 64 KB; o limite para a leitura no meio.
    const std::string bomba = CompactarGzip(std::string(64u << 20, '\0'));
    EXPECT_LT(bomba.size(), 128u << 10);
    EXPECT_THROW(DescompactarGzip(bomba, 1u << 20), ELumoDFeException);
}

}  // namespace
}  // namespace lumo
