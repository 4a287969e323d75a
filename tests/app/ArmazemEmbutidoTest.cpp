// O banco embutido com o programa aberto: um diálogo de arquivo na pasta do banco, um leitor
// de fora (outro processo SQLite, como um backup ou o ERP) e um SIGKILL logo depois de salvar.
// Nenhum arquivo do banco some debaixo do programa e o que foi salvo está lá.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSqlQuery>

#include "PastaDoTeste.h"
#include "store/Conexao.h"

namespace lumo::app {
namespace {

namespace fs = std::filesystem;

// O programa de teste, com as duas pontas da conversa.
class TPrograma {
  public:
    TPrograma(const std::string& pasta, const std::string& observacao) {
        int entrada[2], saida[2];
        EXPECT_EQ(::pipe(entrada), 0);
        EXPECT_EQ(::pipe(saida), 0);
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(entrada[0], STDIN_FILENO);
            ::dup2(saida[1], STDOUT_FILENO);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(MDFE_ARMAZEM_COM_DIALOGO, MDFE_ARMAZEM_COM_DIALOGO, pasta.c_str(), observacao.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(entrada[0]);
        ::close(saida[1]);
        FEscrita = entrada[1];
        FLeitura = saida[0];
    }
    ~TPrograma() {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        ::close(FEscrita);
        ::close(FLeitura);
    }
    TPrograma(const TPrograma&) = delete;
    TPrograma& operator=(const TPrograma&) = delete;

    // Espera a linha dada (até 60 s); falso quando ela não veio.
    bool Esperar(const std::string& linha) {
        pollfd espera{FLeitura, POLLIN, 0};
        char bloco[256];
        while (FLido.find(linha + "\n") == std::string::npos && ::poll(&espera, 1, 60000) > 0) {
            const ssize_t n = ::read(FLeitura, bloco, sizeof bloco);
            if (n <= 0) return false;
            FLido.append(bloco, static_cast<std::size_t>(n));
        }
        return FLido.find(linha + "\n") != std::string::npos;
    }
    void Continuar() { EXPECT_EQ(::write(FEscrita, "\n", 1), 1); }
    void Matar() {
        ::kill(FPid, SIGKILL);
        int estado = 0;
        ::waitpid(FPid, &estado, 0);
        EXPECT_TRUE(WIFSIGNALED(estado));
    }
    // Os arquivos que o programa tem abertos e que já foram apagados do disco.
    std::string AbertosApagados() const {
        std::string apagados;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(FPid) + "/fd")) {
            std::error_code erro;
            const std::string alvo = fs::read_symlink(fd.path(), erro).string();
            if (alvo.find(" (deleted)") != std::string::npos) apagados += alvo + "\n";
        }
        return apagados;
    }

  private:
    pid_t FPid;
    int FEscrita, FLeitura;
    std::string FLido;
};

TEST(ArmazemEmbutido, DialogoDeArquivoELeitorDeForaNaoPerdemOQueFoiSalvo) {
    if (std::system("python3 -c 'import sqlite3' 2>/dev/null") != 0) GTEST_SKIP() << "python3 com sqlite3 ausente";
    teste::PastaDoTeste pasta;
    const std::string banco = pasta.Caminho() + "/Quimo.db";
    {
        TPrograma programa(pasta.Caminho(), "SALVO ANTES DA QUEDA");
        ASSERT_TRUE(programa.Esperar("dialogo"));
        const std::string leitor =
            "python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
            "c.execute('select count(*) from tabmdfe').fetchall(); c.close()\" '" +
            banco + "'";
        ASSERT_EQ(std::system(leitor.c_str()), 0);
        EXPECT_TRUE(fs::exists(banco + "-wal"));
        EXPECT_EQ(programa.AbertosApagados(), "");
        programa.Continuar();
        ASSERT_TRUE(programa.Esperar("salvo"));
        EXPECT_EQ(programa.AbertosApagados(), "");
        programa.Matar();
    }
    banco::TConexao conexao(banco::LinkPadrao(pasta.Caminho()));
    QSqlQuery consulta(conexao.Banco());
    ASSERT_TRUE(consulta.exec("select count(*) from tabmdfe where Observacoes = 'SALVO ANTES DA QUEDA'"));
    ASSERT_TRUE(consulta.next());
    EXPECT_EQ(consulta.value(0).toInt(), 1);
}

}  // namespace
}  // namespace lumo::app
