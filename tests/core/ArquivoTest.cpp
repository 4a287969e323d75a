#include "core/Arquivo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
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

TEST_F(Arquivo, ArquivoNovoSegueAUmask) {
    const mode_t antes = ::umask(027);
    GravarArquivoAtomico(pasta / "restrito.xml", "1");
    ::umask(antes);
    EXPECT_EQ(fs::status(pasta / "restrito.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Os temporários de gravações interrompidas: o inteiro que não chegou ao lugar vira o
// arquivo, o pela metade e o de um arquivo que existe saem; o recente, o que um processo vivo
// segura e o que não é nosso ficam.
TEST_F(Arquivo, TemporariosAbandonadosArrumados) {
    const auto temporario = [&](const std::string& nome, const std::string& conteudo, bool antigo = true) {
        std::ofstream(pasta / nome, std::ios::binary) << conteudo;
        if (antigo) fs::last_write_time(pasta / nome, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    temporario(".inteiro.xml.a1B2c3", "<?xml version=\"1.0\"?>\n<mdfeProc versao=\"3.00\"><x/></mdfeProc>\n");
    temporario(".metade.xml.d4E5f6", "<mdfeProc versao=\"3.00\"><x/>");
    temporario(".pdf.pdf.g7H8i9", "%PDF-1.4 ... %%EOF");
    temporario(".existe.xml.j1K2l3", "<a></a>");
    GravarArquivoAtomico(pasta / "existe.xml", "<b></b>");
    temporario(".recente.xml.m4N5o6", "<a></a>", false);
    temporario(".travado.xml.p7Q8r9", "<a></a>");
    temporario(".bashrc", "alias x=y");
    const int travado = ::open((pasta / ".travado.xml.p7Q8r9").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(travado, LOCK_EX), 0);

    ArrumarTemporariosAbandonados(pasta);
    ::close(travado);
    EXPECT_EQ(Ler(pasta / "inteiro.xml"), "<?xml version=\"1.0\"?>\n<mdfeProc versao=\"3.00\"><x/></mdfeProc>\n");
    EXPECT_EQ(Ler(pasta / "pdf.pdf"), "%PDF-1.4 ... %%EOF");
    EXPECT_FALSE(fs::exists(pasta / "metade.xml"));
    EXPECT_FALSE(fs::exists(pasta / ".metade.xml.d4E5f6"));
    EXPECT_FALSE(fs::exists(pasta / ".existe.xml.j1K2l3"));
    EXPECT_EQ(Ler(pasta / "existe.xml"), "<b></b>");
    for (const char* fica : {".recente.xml.m4N5o6", ".travado.xml.p7Q8r9", ".bashrc"})
        EXPECT_TRUE(fs::exists(pasta / fica)) << fica;
}

TEST(NomeDeArquivo, NomeDeForaNuncaApontaParaOutraPasta) {
    const std::pair<const char*, const char*> casos[] = {
        {"359000011934294", "359000011934294"},
        {"../../etc/cron.d/x", "_._.._etc_cron.d_x"},
        {"/tmp/absoluto", "_tmp_absoluto"},
        {".oculto", "_oculto"},
        {"", "_"},
        {"a\nb\\c", "a_b_c"},
    };
    for (const auto& [de, para] : casos) EXPECT_EQ(NomeDeArquivoSimples(de), para) << de;
}

TEST(PastaTemporaria, SoDoProcessoEApagadaNoFim) {
    fs::path caminho;
    {
        const TPastaTemporaria a("mdfe-teste-"), b("mdfe-teste-");
        caminho = a.Caminho();
        EXPECT_NE(a.Caminho(), b.Caminho());
        EXPECT_EQ(fs::status(caminho).permissions() & fs::perms::all, fs::perms::owner_all);
        std::ofstream(caminho / "x.pdf") << "x";
    }
    EXPECT_FALSE(fs::exists(caminho));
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
