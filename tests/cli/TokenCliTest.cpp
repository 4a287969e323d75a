// O certificado A3 do token de teste (SoftHSM2) pela ferramenta: listar, assinar, emitir no
// simulador com a chave do token no TLS, PIN errado e módulo sem token.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ProcessoMdfe.h"
#include "ServidorTls.h"
#include "Simulador.h"
#include "document/MDFeIni.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"

namespace lumo {
namespace {

TEST_F(Mdfe, CertificadoA3DoToken) {
    if (!fs::exists("/usr/lib/softhsm/libsofthsm2.so")) GTEST_SKIP() << "SoftHSM2 ausente";
    const fs::path schemas = teste::Schemas("v3.00");
    EXIGIR_FIXTURE(schemas);
    // Sem --modulo-pkcs11: o módulo do p11-kit, que chega ao SoftHSM2 pela configuração dele.
    teste::TokenDoTeste token(MDFE_TOKEN_DIR);
    ::setenv("MDFE_CERT_SENHA", "1234", 1);

    auto r = Rodar("certificados");
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("0A1B2C3D  EMPRESA TESTE LTDA  12345678000195  válido até "), std::string::npos) << r.saida;
    EXPECT_EQ(r.saida.find("OUTRA"), std::string::npos) << r.saida;  // sem chave, não é oferecido

    sim::TOpcoesSimulador opcoes;

    opcoes.hoje = teste::DiaDosExemplos();
    opcoes.pastaSchemas = schemas.string();
    sim::TSimuladorSefaz simulador(opcoes);
    sim::TServidorTls servidor(Certificado("servidor.crt"), Certificado("servidor.key"), Certificado("ca.crt"),
                               [&](const sim::TPedidoHttp& p) { return simulador.Atender(p); });
    const std::string comToken = " --numero-serie 0a1b2c3d --config " + Aspas(ConfigDoSimulador(servidor));
    TMDFe modelo;
    teste::PreencherCompleto(modelo, TModalMDFe::moRodoviario);
    const fs::path xml = pasta / "a3.xml";
    ASSERT_EQ(Rodar("gerar " + Aspas(Arquivo("m.ini", GerarIniMDFe(modelo))) + " -o " + Aspas(xml)).codigo, 0);
    r = Rodar("enviar " + Aspas(xml) + " --sincrono" + comToken);
    EXPECT_EQ(r.codigo, 0) << r.erros;
    EXPECT_NE(r.saida.find("100 - Autorizado o uso do MDF-e"), std::string::npos) << r.saida << r.erros;
    EXPECT_EQ(Rodar("verificar " + Aspas(xml)).codigo, 0);
    EXPECT_TRUE(teste::FerramentaVerifica(teste::LerArquivo(xml), "infMDFe", Certificado("ca.crt")));

    r = Rodar("status" + comToken, "MDFE_CERT_SENHA=9999");
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.erros.find("O cartão não pode ser acessado porque o PIN errado foi apresentado."), std::string::npos)
        << r.erros;
    r = Rodar("assinar " + Aspas(xml) + " --pfx " + Certificado("empresa.pfx") + " --numero-serie 0A1B2C3D");
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.erros.find("Use --pfx ou --numero-serie, não os dois"), std::string::npos) << r.erros;
    r = Rodar("assinar " + Aspas(xml));
    EXPECT_EQ(r.codigo, 64);
    EXPECT_NE(r.erros.find("falta a opção --pfx ou --numero-serie"), std::string::npos) << r.erros;

    const std::string opensc = "/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so";
    if (fs::exists(opensc)) {
        r = Rodar("certificados --modulo-pkcs11 " + opensc);
        EXPECT_EQ(r.codigo, 2);
        EXPECT_NE(r.erros.find("Nenhum token ou cartão com certificado encontrado pelo módulo PKCS#11: " + opensc),
                  std::string::npos)
            << r.erros;
    }
}

}  // namespace
}  // namespace lumo
