/*
 * Checks that a secret protected with a key file can be revealed with that file and not with
 * another. ProtegerSegredo creates the key on first use and returns prefixed text, which
 * RevelarSegredo turns back or answers with nullopt. The fixture gives each process its own
 * temporary folder and empties it around each test, so no key survives from one test to the next.
 */
#include "core/SegredoLocal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace lumo {
namespace {

namespace fs = std::filesystem;

class SegredoLocal : public ::testing::Test {
  protected:
    void SetUp() override { fs::remove_all(pasta); }
    void TearDown() override { fs::remove_all(pasta); }
    const fs::path pasta = fs::temp_directory_path() / ("mdfe-segredo-" + std::to_string(::getpid()));
    const std::string minha = (pasta / "eu" / "lumo-mdfe" / "chave-local").string();
    const std::string deOutro = (pasta / "outro" / "lumo-mdfe" / "chave-local").string();
};

TEST_F(SegredoLocal, SoAMesmaChaveRevelaASenha) {
    const std::string guardada = ProtegerSegredo("senha123", minha);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(guardada.rfind(kPrefixoSegredo, 0), 0u);
    EXPECT_EQ(guardada.find("senha123"), std::string::npos);
    EXPECT_NE(ProtegerSegredo("senha123", minha), guardada);  // nonce novo a cada vez
    EXPECT_EQ(RevelarSegredo(guardada, minha), "senha123");

    struct stat info {};
    ASSERT_EQ(::stat(minha.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(fs::path(minha).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Outro usuário tem outra chave; um valor mexido não passa na autenticação.
    ProtegerSegredo("qualquer", deOutro);
    EXPECT_EQ(RevelarSegredo(guardada, deOutro), std::nullopt);
    std::string mexida = guardada;
    // A becomes B and anything else becomes A, so the character surely changes while the length
    // stays the same.
    mexida[mexida.size() - 3] = mexida[mexida.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(RevelarSegredo(mexida, minha), std::nullopt);
    EXPECT_EQ(RevelarSegredo(guardada, (pasta / "sem-chave").string()), std::nullopt);
}

TEST_F(SegredoLocal, TextoAntigoEmClaroValeComoEsta) {
    EXPECT_EQ(RevelarSegredo("senha-antiga", minha), "senha-antiga");
    EXPECT_EQ(ProtegerSegredo("", minha), "");
    EXPECT_EQ(RevelarSegredo("", minha), "");
    EXPECT_FALSE(fs::exists(minha));  // nada protegido, nenhuma chave criada
}

}  // namespace
}  // namespace lumo
