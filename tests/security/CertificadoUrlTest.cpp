#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <unistd.h>

#include "core/Excecoes.h"
#include "security/Apoio.h"
#include "security/ServidorHttp.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using teste::Certificado;

class CertificadoUrl : public ::testing::Test {
  protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("mdfe-url-" + std::to_string(::getpid()));
        fs::create_directories(pasta);
        local = (pasta / "local.pfx").string();
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Cópia local com a data de modificação de `diasAtras` dias.
    void CopiaLocal(const std::string& pfx, int diasAtras) {
        fs::copy_file(Certificado(pfx), local, fs::copy_options::overwrite_existing);
        fs::last_write_time(local, fs::file_time_type::clock::now() - std::chrono::hours(24 * diasAtras));
    }

    std::unique_ptr<TDFeSSL> Fachada(const std::string& url) {
        auto ssl = std::make_unique<TDFeSSL>();
        ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        ssl->SetSenha("senha123");
        ssl->SetArquivoPFX(local);
        ssl->SetURLPFX(url);
        return ssl;
    }

    static std::string Erro(TDFeSSL& ssl) {
        try {
            ssl.CarregarCertificado();
        } catch (const ELumoDFeException& e) {
            return e.what();
        }
        return "sem erro";
    }

    fs::path pasta;
    std::string local;
};

TEST_F(CertificadoUrl, CopiaLocalValidaNaoBaixa) {
    teste::TServidorHttp servidor(200, teste::LerArquivo(Certificado("outra.pfx")));
    CopiaLocal("empresa.pfx", 3);
    auto ssl = Fachada(servidor.Url());
    ssl->CarregarCertificado();
    EXPECT_EQ(servidor.Pedidos(), 0);
    EXPECT_EQ(ssl->DadosCertificado().CNPJ, "12345678000195");
}

TEST_F(CertificadoUrl, PertoDoVencimentoBaixaERegrava) {
    teste::TServidorHttp servidor(200, teste::LerArquivo(Certificado("empresa.pfx")));
    CopiaLocal("curto.pfx", 1);
    fs::permissions(local, fs::perms::owner_read | fs::perms::owner_write);  // guarda a chave
    auto ssl = Fachada(servidor.Url());
    ssl->CarregarCertificado();
    EXPECT_EQ(servidor.Pedidos(), 1);
    EXPECT_EQ(ssl->DadosCertificado().NumeroSerie, "0A1B2C3D");
    EXPECT_EQ(teste::LerArquivo(local), teste::LerArquivo(Certificado("empresa.pfx")));
    EXPECT_EQ(fs::status(local).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ssl->UseCertificateHTTP);  // restaurado
    // Baixado hoje: a cópia serve mesmo perto do vencimento.
    CopiaLocal("curto.pfx", 0);
    auto outra = Fachada(servidor.Url());
    outra->CarregarCertificado();
    EXPECT_EQ(servidor.Pedidos(), 1);
}

TEST_F(CertificadoUrl, ErrosDoDownload) {
    {
        teste::TServidorHttp servidor(203, "x");
        auto ssl = Fachada(servidor.Url());
        EXPECT_EQ(Erro(*ssl), "Http erro 203, baixando Certificado de " + servidor.Url());
    }
    {
        teste::TServidorHttp servidor(200, "");
        auto ssl = Fachada(servidor.Url());
        EXPECT_EQ(Erro(*ssl), "Certificado obtido de " + servidor.Url() + " é inválido");
    }
    {
        teste::TServidorHttp servidor(200, "não é PFX");
        auto ssl = Fachada(servidor.Url());
        EXPECT_EQ(Erro(*ssl), "Certificado obtido de " + servidor.Url() + " é inválido");
    }
    {
        teste::TServidorHttp servidor(200, teste::LerArquivo(Certificado("outra.pfx")));
        CopiaLocal("curto.pfx", 2);
        auto ssl = Fachada(servidor.Url());
        EXPECT_EQ(Erro(*ssl), "CNPJ do Certificado obtido de " + servidor.Url() + " é diferente do CNPJ atual");
    }
}

}  // namespace
}  // namespace lumo
