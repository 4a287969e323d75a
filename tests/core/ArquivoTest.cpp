#include "core/Arquivo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Excecoes.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

std::string Ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class Arquivo : public ::testing::Test {
  protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("mdfe-arquivo-" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override {
        ::chmod(pasta.c_str(), 0755);
        fs::remove_all(pasta);
    }
    // Grava num processo filho que morre (SIGKILL) no instante dado; devolve o sinal.
    int GravarEMorrer(const fs::path& destino, const std::string& conteudo, bool antesDeTrocar) {
        const pid_t filho = ::fork();
        if (filho == 0) {
            teste::AntesDeTrocarArquivo = [] { ::raise(SIGKILL); };
            if (antesDeTrocar) GravarArquivoAtomico(destino, conteudo);
            ::raise(SIGKILL);
        }
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        return WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
    }
    fs::path pasta;
};

TEST_F(Arquivo, QuedaAntesDaTrocaDeixaOArquivoAntigoInteiro) {
    const fs::path destino = pasta / "processado.xml";
    GravarArquivoAtomico(destino, "<mdfeProc>protocolo</mdfeProc>");
    ASSERT_EQ(GravarEMorrer(destino, "<MDFe>sem protocolo</MDFe>", true), SIGKILL);
    EXPECT_EQ(Ler(destino), "<mdfeProc>protocolo</mdfeProc>");
    // Nada sobra além do arquivo (o temporário de um processo morto fica oculto, com ponto).
    GravarArquivoAtomico(destino, "novo");
    EXPECT_EQ(Ler(destino), "novo");

    // Sem arquivo anterior, a queda não cria um arquivo vazio.
    const fs::path novo = pasta / "novo.xml";
    ASSERT_EQ(GravarEMorrer(novo, "conteúdo", true), SIGKILL);
    EXPECT_FALSE(fs::exists(novo));
}

TEST_F(Arquivo, MantemPermissoesEInformaFalha) {
    const fs::path destino = pasta / "a.xml";
    GravarArquivoAtomico(destino, "1");
    EXPECT_EQ(fs::status(destino).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(destino, fs::perms::owner_read | fs::perms::owner_write);
    GravarArquivoAtomico(destino, "2");
    EXPECT_EQ(fs::status(destino).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    try {
        GravarArquivoAtomico(pasta / "falta" / "b.xml", "x");
        ADD_FAILURE() << "gravou numa pasta que não existe";
    } catch (const ELumoDFeException& e) {
        EXPECT_NE(std::string(e.what()).find("Falha ao gravar " + (pasta / "falta" / "b.xml").string()),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(Arquivo, LeituraLimitadaRecusaPastaInexistenteEGrandeDemais) {
    const fs::path pequeno = pasta / "p.xml";
    GravarArquivoAtomico(pequeno, "<a/>");
    EXPECT_EQ(LerArquivoLimitado(pequeno), "<a/>");
    const struct {
        fs::path caminho;
        const char* inicio;
    } casos[] = {
        {pasta, "É uma pasta, não um arquivo: "},
        {pasta / "nada.xml", "Arquivo não encontrado: "},
        {"/dev/zero", "Arquivo grande demais (mais de 1 MB): "},
    };
    for (const auto& c : casos) {
        try {
            LerArquivoLimitado(c.caminho, 1024 * 1024);
            ADD_FAILURE() << c.caminho;
        } catch (const ELumoDFeException& e) {
            EXPECT_EQ(std::string(e.what()), c.inicio + c.caminho.string());
        }
    }
}

}  // namespace
}  // namespace lumo
