// Um processo morto (SIGKILL) no meio de cada gravação de várias linhas: ao reabrir, o
// armazém está como antes dela, e o processado no disco está inteiro. No SQLite e no
// PostgreSQL.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/Arquivo.h"
#include "store/ArmazemDeTeste.h"

namespace lumo {
namespace {

const std::string kProcessadoAntigo = "<mdfeProc versao=\"3.00\">ANTIGO</mdfeProc>";

const std::string kProcessadoNovo = "<mdfeProc versao=\"3.00\">" + std::string(200000, 'x') + "</mdfeProc>";

// As linhas que as gravações tocam, lidas por uma conexão nova.
std::string Retrato(const banco::TLinkDados& link) {
    banco::TConexao conexao(link);
    std::ostringstream saida;
    for (const char* consulta :
         {"select NumMDFE, Status, LocalXML, length(NotaCompleta), QtdCTE, QtdNFE, ValorTotal from tabmdfe",
          "select count(*) from tabmdfecte", "select count(*) from tabmdfenfe", "select count(*) from tabmdfemunic",
          "select Numero from MDFEletr"}) {
        QSqlQuery q(conexao.Banco());
        EXPECT_TRUE(q.exec(consulta)) << consulta;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i) saida << q.value(i).toString().toStdString() << '|';
        saida << '\n';
    }
    return saida.str();
}

// O processado é gravado antes do banco: o antigo ou o novo, inteiro.
std::string Processado(const std::filesystem::path& pasta) {
    std::ifstream arquivo(pasta / "7-MDFE.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

class GravacaoInterrompida : public teste::Armazem {
  protected:
    // Um manifesto com um CT-e, uma NF-e e um município; contador em 6; o processado antigo.
    void Preparar() {
        auto& dm = Modulo();
        QSqlQuery q(dm.Conexao().Banco());
        for (const char* tabela : {"tabmdfecte", "tabmdfenfe", "tabmdfemunic", "tabmdfe", "MDFEletr"})
            ASSERT_TRUE(q.exec(QString("delete from %1").arg(tabela)));
        dm.TbMDFE.Close();
        dm.TbMDFE.Open();
        dm.TbMDFE.Insert();
        dm.TbMDFE.FieldByName("VeiculoTracaoPlaca").SetAsString("ABC1D23");
        dm.TbMDFE.FieldByName("QtdCTE").SetAsInteger(1);
        dm.TbMDFE.FieldByName("QtdNFE").SetAsInteger(1);
        dm.TbMDFE.FieldByName("ValorTotal").SetAsFloat(300);
        dm.TbMDFE.Post();
        const long long id = dm.TbMDFE.FieldByName("ID").AsInteger();
        for (auto [conjunto, coluna, valor] :
             {std::tuple{&dm.TbMDFECTE, "ValorCTE", 100.0}, {&dm.TbMDFENFE, "ValorNFE", 200.0}}) {
            conjunto->Insert();
            conjunto->FieldByName("IDMdfe").SetAsInteger(id);
            conjunto->FieldByName(coluna).SetAsFloat(valor);
            conjunto->Post();
        }
        dm.TabMunicDesc.Insert();
        dm.TabMunicDesc.FieldByName("IDMdfe").SetAsInteger(id);
        dm.TabMunicDesc.FieldByName("CodMunDescarga").SetAsInteger(4106902);
        dm.TabMunicDesc.Post();
        dm.GravarNumero(6);
        GravarArquivoAtomico(pasta / "7-MDFE.xml", kProcessadoAntigo);
    }

    std::string LinhaDoVinculo() const {
        if (link.Tipo == banco::TTipoBanco::SQLite) return "Provider=LumoSQLite;Data Source=" + link.Fonte;
        return std::getenv("MDFE_TESTE_PG");
    }

    // Roda o escritor até "meio" (e o mata) ou até o fim; devolve o que ele escreveu por último.
    std::string Executar(const std::string& operacao, const std::string& alvo) {
        int canal[2];
        EXPECT_EQ(::pipe(canal), 0);
        const pid_t filho = ::fork();
        if (filho == 0) {
            ::dup2(canal[1], STDOUT_FILENO);
            ::close(canal[0]);
            ::execl(MDFE_ESCRITOR, MDFE_ESCRITOR, LinhaDoVinculo().c_str(), pasta.c_str(), operacao.c_str(),
                    alvo.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(canal[1]);
        std::string lido;
        pollfd espera{canal[0], POLLIN, 0};
        char bloco[256];
        while (lido.find("meio") == std::string::npos && ::poll(&espera, 1, 60000) > 0) {
            const ssize_t n = ::read(canal[0], bloco, sizeof bloco);
            if (n <= 0) break;
            lido.append(bloco, static_cast<std::size_t>(n));
        }
        if (lido.find("meio") != std::string::npos) ::kill(filho, SIGKILL);
        ::close(canal[0]);
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        if (lido.find("meio") != std::string::npos)
            EXPECT_TRUE(WIFSIGNALED(estado));
        else
            EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << lido;
        return lido;
    }
};

// Cada operação morta depois de cada escrita (a última: antes da confirmação), e inteira.
TEST_P(GravacaoInterrompida, MortaNoMeioDeixaOEstadoAnterior) {
    const struct {
        const char* operacao;
        std::vector<const char*> pontos;
    } casos[] = {
        {"registrar", {"arquivo", "1", "2"}},
        {"excluir", {"1", "2", "3"}},
        {"lancar-nfe", {"1", "2", "3"}},
        {"excluir-cte", {"1", "2"}},
    };
    for (const auto& caso : casos) {
        Preparar();
        const std::string antes = Retrato(link);
        for (const char* ponto : caso.pontos) {
            SCOPED_TRACE(std::string(caso.operacao) + " morto depois da escrita " + ponto);
            ASSERT_NE(Executar(caso.operacao, ponto).find("meio"), std::string::npos);
            EXPECT_EQ(Retrato(link), antes);
            const std::string processado = Processado(pasta);
            EXPECT_TRUE(processado == kProcessadoAntigo || processado == kProcessadoNovo) << processado.size();
            if (std::string(ponto) == "arquivo") {
                EXPECT_EQ(processado, kProcessadoAntigo);
            }
        }
        SCOPED_TRACE(std::string(caso.operacao) + " inteira");
        ASSERT_NE(Executar(caso.operacao, "nenhum").find("fim"), std::string::npos);
        const std::string depois = Retrato(link);
        EXPECT_NE(depois, antes);
        if (std::string(caso.operacao) != "registrar") continue;
        // A linha aponta para o processado novo, inteiro; o contador anda junto.
        EXPECT_NE(depois.find("7|MDFE EM TRANSITO|" + (pasta / "7-MDFE.xml").string() + "|200035|"), std::string::npos)
            << depois;
        EXPECT_NE(depois.find("\n7|"), std::string::npos) << depois;
        EXPECT_EQ(Processado(pasta), kProcessadoNovo);
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, GravacaoInterrompida, ::testing::Values("sqlite", "postgresql"), teste::NomeDoBanco);

}  // namespace
}  // namespace lumo
