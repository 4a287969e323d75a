// As raízes do sistema vêm da pasta com hash, consultada só quando uma cadeia pede, ou do
// pacote indicado por SSL_CERT_FILE; o certificado do servidor de teste é conferido contra
// cada forma.

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "security/Apoio.h"
#include "security/detalhe/RaizesTls.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using teste::Certificado;

ossl::Certificado Ler(const fs::path& caminho) {
    std::FILE* f = std::fopen(caminho.c_str(), "r");
    if (!f) return nullptr;
    ossl::Certificado c(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return c;
}

// Uma pasta como a do sistema, com a AC sob o nome de hash do seu assunto.
class PastaComHash {
  public:
    explicit PastaComHash(const std::string& ac) : FPasta(fs::temp_directory_path() / ("raizes-" + ac)) {
        fs::remove_all(FPasta);
        fs::create_directories(FPasta);
        if (ac.empty()) return;
        char nome[16];
        std::snprintf(nome, sizeof nome, "%08lx.0", X509_subject_name_hash(Ler(Certificado(ac)).get()));
        fs::copy_file(Certificado(ac), FPasta / nome);
    }
    ~PastaComHash() { fs::remove_all(FPasta); }
    std::string Caminho() const { return FPasta.string(); }

  private:
    fs::path FPasta;
};

// Uma variável de ambiente durante o escopo; a anterior (ou a ausência) volta depois.
class Ambiente {
  public:
    Ambiente(const char* nome, const std::string& valor) : FNome(nome) {
        if (const char* antes = std::getenv(nome)) FAntes = antes;
        ::setenv(nome, valor.c_str(), 1);
    }
    ~Ambiente() { FAntes ? ::setenv(FNome, FAntes->c_str(), 1) : ::unsetenv(FNome); }

  private:
    const char* FNome;
    std::optional<std::string> FAntes;
};

bool Confia(X509_STORE* armazem) {
    const ossl::Certificado servidor = Ler(Certificado("servidor.crt"));
    TPosse<X509_STORE_CTX, X509_STORE_CTX_free> ctx(X509_STORE_CTX_new());
    return X509_STORE_CTX_init(ctx.get(), armazem, servidor.get(), nullptr) == 1 && X509_verify_cert(ctx.get()) == 1;
}

int Carregadas(X509_STORE* armazem) {
    return sk_X509_OBJECT_num(X509_STORE_get0_objects(armazem));
}

TEST(RaizesTls, PastaComHashEPacoteConsultadosSobDemanda) {
    const PastaComHash daAc("ca.crt"), deOutra("outra-ca.crt"), vazia("");
    const std::string semPacote = (fs::temp_directory_path() / "raizes-sem-pacote.pem").string();
    const struct {
        std::string pasta;
        std::string pacote;
        bool confia;
    } casos[] = {
        {daAc.Caminho(), semPacote, true},
        {deOutra.Caminho(), semPacote, false},
        {vazia.Caminho(), Certificado("ca.crt").string(), true},
        {deOutra.Caminho(), Certificado("ca.crt").string(), true},  // a pasta e o pacote somam
        {vazia.Caminho(), Certificado("outra-ca.crt").string(), false},
    };
    for (const auto& c : casos) {
        const Ambiente pasta("SSL_CERT_DIR", c.pasta), pacote("SSL_CERT_FILE", c.pacote);
        const ossl::Armazem raizes = ossl::RaizesDoSistema();
        EXPECT_EQ(Carregadas(raizes.get()), 0) << "nada é lido de antemão";
        EXPECT_EQ(Confia(raizes.get()), c.confia) << c.pasta << " " << c.pacote;
        EXPECT_EQ(Confia(raizes.get()), c.confia) << "de novo, com o pacote já lido";
    }
}

}  // namespace
}  // namespace lumo
