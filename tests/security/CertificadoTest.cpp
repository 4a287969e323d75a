#include <gtest/gtest.h>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "security/Apoio.h"
#include "security/OpenSSLCrypt.h"

namespace lumo {
namespace {

using teste::Certificado;
using teste::Fachada;

TEST(Certificado, GeradosComOtherNames) {
    struct Caso {
        const char* pfx;
        const char* razao;
        const char* cnpj;
        const char* serie;
    };
    for (const auto& c : {Caso{"empresa.pfx", "EMPRESA TESTE LTDA", "12345678000195", "0A1B2C3D"},
                          Caso{"empresa-legacy.pfx", "EMPRESA TESTE LTDA", "12345678000195", "0A1B2C3D"},
                          Caso{"outra.pfx", "OUTRA EMPRESA SA", "11222333000181", "01"},
                          Caso{"pessoa.pfx", "JOAO DA SILVA", "52998224725", "02"}}) {
        SCOPED_TRACE(c.pfx);
        auto ssl = Fachada(TSSLXmlSignLib::xsLibXml2, c.pfx);
        ssl->CarregarCertificado();
        const TDadosCertificado& d = ssl->DadosCertificado();
        EXPECT_TRUE(ssl->CertificadoLido());
        EXPECT_EQ(d.RazaoSocial, c.razao);
        EXPECT_EQ(d.CNPJ, c.cnpj);
        EXPECT_EQ(d.NumeroSerie, c.serie);
        EXPECT_EQ(d.Certificadora, "AC TESTE");
        EXPECT_EQ(d.Tipo, TSSLTipoCertificado::tpcA1);
        EXPECT_EQ(d.ThumbPrint.size(), 40u);
        EXPECT_FALSE(d.DERBase64.empty());
        EXPECT_LT(d.DataInicioValidade, TDataHora::Agora());
        EXPECT_GT(d.DataVenc, TDataHora::Agora().SomarDias(820));
        EXPECT_LT(d.DataVenc, TDataHora::Agora().SomarDias(827));
        // O arquivo continua sendo a fonte: a próxima carga o lê de novo.
        EXPECT_EQ(ssl->ArquivoPFX(), teste::Certificado(c.pfx).string());
        EXPECT_TRUE(ssl->DadosPFX().empty());
    }
}

TEST(Certificado, ArquivosReaisDasFixtures) {
    const auto procergs = teste::Fixture("certs/spedcommon_certificado_teste_procergs.pfx");
    const auto legado = teste::Fixture("certs/spedcommon_certificado_teste_procergs_legacyRC2.pfx");
    const auto sped = teste::Fixture("certs/spedmdfe_cert_cnpj_06157250000116_senha_minhasenha.pfx");
    EXIGIR_FIXTURE(procergs);
    for (const auto& arquivo : {procergs, legado}) {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetArquivoPFX(arquivo.string());
        ssl.SetSenha("associacao");
        ssl.CarregarCertificado();
        EXPECT_EQ(ssl.CertRazaoSocial(), "NFe - Associacao NF-e");
        EXPECT_EQ(ssl.CertCNPJ(), "99999090910270");
        const auto venc = ssl.CertDataVenc().Decodificar();  // vencido em 2010
        EXPECT_EQ(venc.ano, 2010);
        EXPECT_EQ(venc.mes, 10);
    }
    TDFeSSL s;
    s.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    s.SetArquivoPFX(sped.string());
    s.SetSenha("minhasenha");
    EXPECT_EQ(s.CertRazaoSocial(), "06.157.250/0001-16");
    EXPECT_EQ(s.CertCNPJ(), "");  // nem ":" no CN, nem otherName
}

TEST(Certificado, ECNPJRealSoPublico) {
    const auto cer = teste::Fixture("certs/carbon8_signer_eCNPJ_A1_AC_SAFEWEB_2020_public.cer");
    EXIGIR_FIXTURE(cer);
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ASSERT_TRUE(ssl.CarregarCertificadoPublico(CodificarBase64(teste::LerArquivo(cer))));
    const auto& d = ssl.DadosCertificado();
    EXPECT_EQ(d.RazaoSocial, "LAUDO LABORATORIO AVICOLA UBERLANDIA LTDA");
    EXPECT_EQ(d.CNPJ, "23259427000104");
    EXPECT_EQ(d.Certificadora, "AC SAFEWEB");
    EXPECT_EQ(d.DataVenc.Ano(), 2021);
    EXPECT_FALSE(ssl.CarregarCertificadoPublico(""));
}

TEST(Certificado, NomesDerivados) {
    EXPECT_EQ(TDadosCertificado::GetRazaoSocialFromSubjectName("CN=EMPRESA X:12345678000195, OU=A"), "EMPRESA X");
    EXPECT_EQ(TDadosCertificado::GetCNPJFromSubjectName("CN=EMPRESA X:12345678000195, OU=A"), "12345678000195");
    EXPECT_EQ(TDadosCertificado::GetCNPJFromSubjectName("CN=FULANO:52998224725, OU=A"), "52998224725");
    EXPECT_EQ(TDadosCertificado::GetCNPJFromSubjectName("CN=FULANO:12345678901234"), "");
    EXPECT_EQ(TDadosCertificado::GetRazaoSocialFromSubjectName("O=X, CN=SEM DOIS PONTOS, OU=Y"), "SEM DOIS PONTOS");
    EXPECT_EQ(TDadosCertificado::GetCertificadoraFromIssuerName("C=BR, CN=AC EXEMPLO RFB v2"), "AC EXEMPLO");
    EXPECT_EQ(TDadosCertificado::GetCertificadoraFromIssuerName("CN=AC QUALQUER, O=X"), "AC QUALQUER");
    EXPECT_EQ(TDadosCertificado::GetRazaoSocialFromSubjectName("O=X"), "");
}

TEST(Certificado, ErrosDeCarga) {
    const auto mensagem = teste::ErroDeCarga;
    auto errada = Fachada(TSSLXmlSignLib::xsLibXml2);
    errada->SetSenha("outra");
    EXPECT_EQ(mensagem(*errada).rfind(
                  "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\nError: ", 0),
              0u);
    TDFeSSL corrompido;
    corrompido.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    corrompido.SetDadosPFX("isto não é um PFX");
    EXPECT_EQ(mensagem(corrompido).rfind("Erro ao ler informações do Certificado.", 0), 0u);
    TDFeSSL vazio;
    vazio.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(mensagem(vazio), "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    TDFeSSL ausente;
    ausente.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ausente.SetArquivoPFX("/nao/existe.pfx");
    EXPECT_EQ(mensagem(ausente), "Arquivo: /nao/existe.pfx não encontrado");
    TDFeSSL serie;
    serie.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);  // o provedor só de PFX
    serie.SetNumeroSerie(" 0a 1b ");
    EXPECT_EQ(serie.NumeroSerie(), "0A1B");
    EXPECT_EQ(mensagem(serie), "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL");
    EXPECT_THROW(serie.SelecionarCertificado(), ELumoDFeException);
    EXPECT_THROW(serie.LerCertificadosStore(), ELumoDFeException);
}

TEST(Certificado, RaizDoCNPJ) {
    auto ssl = Fachada(TSSLXmlSignLib::xsLibXml2);
    EXPECT_NO_THROW(ssl->ValidarCNPJCertificado("12.345.678/0002-76"));  // filial
    EXPECT_NO_THROW(ssl->ValidarCNPJCertificado("52998224725"));         // CPF: sem conferência
    try {
        ssl->ValidarCNPJCertificado("11222333000181");
        FAIL();
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    }
    EXPECT_THROW(ssl->ValidarCNPJCertificado("12345678000100"), ELumoDFeException);
}

}  // namespace
}  // namespace lumo
