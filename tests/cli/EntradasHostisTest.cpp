// Entradas quebradas e hostis pelos verbos que leem documentos, com o processo limitado em
// memória (RLIMIT_AS) e tempo: cada uma termina com mensagem e código 1 ou 2, dentro dos
// limites, nunca com sinal nem com sucesso.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessoMdfe.h"

namespace lumo {
namespace {

constexpr long kMemoriaMaxima = 1L << 30;  // espaço de endereços do processo
constexpr auto kTempoMaximo = std::chrono::seconds(20);
constexpr long kPicoMaximoKiB = 400 * 1024;

const char* const kAmostra =
    "samples/carbon8_mdfeProc_v300_signed_homolog_rejected611_31210323259427000104580260000000051876827167.xml";

struct TExecucao {
    int codigo = -1, sinal = 0;
    std::chrono::milliseconds tempo{0};
    long picoKiB = 0;
    std::string erros;
};

class EntradasHostis : public Mdfe {
  protected:
    // O verbo num processo com limites; a saída padrão é descartada.
    TExecucao Executar(const std::string& verbo, const fs::path& arquivo) {
        const fs::path erros = pasta / "erros";
        const auto inicio = std::chrono::steady_clock::now();
        const pid_t filho = ::fork();
        if (filho == 0) {
            const rlimit cpu{30, 30};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            const rlimit memoria{kMemoriaMaxima, kMemoriaMaxima};
            ::setrlimit(RLIMIT_AS, &memoria);  // os sanitizadores reservam terabytes de endereços
#endif
            ::setrlimit(RLIMIT_CPU, &cpu);
            const int nulo = ::open("/dev/null", O_WRONLY),
                      saidaErros = ::open(erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(nulo, STDOUT_FILENO);
            ::dup2(saidaErros, STDERR_FILENO);
            ::execl(MDFE_EXE, MDFE_EXE, verbo.c_str(), arquivo.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int estado = 0;
        rusage uso{};
        ::wait4(filho, &estado, 0, &uso);
        TExecucao r;
        r.tempo = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        r.picoKiB = uso.ru_maxrss;
        if (WIFEXITED(estado)) r.codigo = WEXITSTATUS(estado);
        if (WIFSIGNALED(estado)) r.sinal = WTERMSIG(estado);
        r.erros = teste::LerArquivo(erros);
        return r;
    }

    void ExigirRecusa(const std::string& nome, const fs::path& arquivo, std::initializer_list<const char*> verbos) {
        for (const char* verbo : verbos) {
            SCOPED_TRACE(nome + " / " + verbo);
            const TExecucao r = Executar(verbo, arquivo);
            EXPECT_EQ(r.sinal, 0);
            EXPECT_TRUE(r.codigo == 1 || r.codigo == 2) << "código " << r.codigo << "\n" << r.erros;
            EXPECT_FALSE(r.erros.empty());
            EXPECT_EQ(r.erros.find("terminate called"), std::string::npos) << r.erros;
            EXPECT_LT(r.tempo, kTempoMaximo);
            EXPECT_LT(r.picoKiB, kPicoMaximoKiB);
        }
    }
};

TEST_F(EntradasHostis, AmostraCortadaEAdulteradaByteAByte) {
    const fs::path amostra = teste::Fixture(kAmostra);
    EXIGIR_FIXTURE(amostra);
    const std::string original = teste::LerArquivo(amostra);
    // Cortada em 12 pontos, do começo ao meio do último fechamento: ler, validar e verificar recusam.
    for (int i = 0; i < 12; ++i) {
        const std::size_t corte = i == 11 ? original.size() - 5 : original.size() * static_cast<std::size_t>(i) / 11;
        ExigirRecusa("cortada em " + std::to_string(corte), Arquivo("cortada.xml", original.substr(0, corte)),
                     {"ler", "validar", "verificar"});
    }
    // Bytes trocados dentro do que a assinatura cobre: a verificação recusa.
    const std::size_t inicio = original.find("<infMDFe"), fim = original.find("</infMDFe>");
    std::mt19937 sorteio(20261216);
    for (int i = 0; i < 12; ++i) {
        std::string trocado = original;
        const std::size_t pos = inicio + sorteio() % (fim - inicio);
        trocado[pos] = static_cast<char>(trocado[pos] ^ (1 + sorteio() % 255));
        ExigirRecusa("byte trocado em " + std::to_string(pos), Arquivo("trocado.xml", trocado), {"verificar"});
    }
}

TEST_F(EntradasHostis, FormasQuebradas) {
    const std::string mdfe = "<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe versao=\"3.00\" Id=\"MDFe" +
                             std::string(44, '4') + "\">";
    // Cada conteúdo gerado na hora e solto antes do processo: o pico medido (que inclui a
    // cópia deste processo no fork) fica sendo o da ferramenta.
    const struct {
        const char* nome;
        std::function<std::string()> conteudo;
    } casos[] = {
        {"vazio", [] { return std::string(); }},
        {"cem mil niveis", [&] { return mdfe + teste::Repetir("<ide>", 100000); }},
        {"bytes nulos",
         [&] {
             return mdfe + std::string(
                               "<ide><cUF>4\0\0"
                               "1</cUF></ide>\0</infMDFe></MDFe>",
                               45);
         }},
        {"UTF-16 declarado",
         [&] {
             std::string utf16 = "\xff\xfe";
             for (const char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + mdfe + "</infMDFe></MDFe>")
                 utf16 += std::string{c, '\0'};
             return utf16;
         }},
        {"nao e XML", [] { return std::string("%PDF-1.4\n\x89PNG\r\n"); }},
    };
    for (const auto& caso : casos)
        ExigirRecusa(caso.nome, Arquivo("hostil.xml", caso.conteudo()), {"ler", "validar", "verificar"});

    // Outra codificação declarada é lida como Windows-1252 (exportações de ERPs): o leitor
    // converte para UTF-8, a validação recusa o documento incompleto.
    const fs::path latin1 = Arquivo("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + mdfe +
                                                      "<emit><xNome>S\xc3O PAULO</xNome></emit></infMDFe></MDFe>");
    ExigirRecusa("Latin-1 declarado", latin1, {"validar", "verificar"});
    const auto ler = Rodar("ler " + Aspas(latin1));
    EXPECT_EQ(ler.codigo, 0) << ler.erros;
    EXPECT_NE(ler.saida.find("xNome=S\xc3\x83O PAULO"), std::string::npos) << ler.saida;

    // Uma pasta no lugar do arquivo, e um arquivo de 200 MB (esparso: não ocupa o disco).
    fs::create_directories(pasta / "pasta.xml");
    ExigirRecusa("pasta", pasta / "pasta.xml", {"ler", "validar", "verificar"});
    const fs::path grande = pasta / "grande.xml";
    Arquivo("grande.xml", mdfe);
    fs::resize_file(grande, 200u << 20);
    ExigirRecusa("200 MB", grande, {"ler", "validar", "verificar"});
}

TEST_F(EntradasHostis, TextosEAtributosEnormes) {
    const std::string mdfe = "<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe versao=\"3.00\" Id=\"MDFe" +
                             std::string(44, '4') + "\">";
    const std::string texto(16u << 20, 'A'), atributo(12u << 20, 'B');
    // Cortados no meio do valor: ninguém lê.
    ExigirRecusa("texto enorme sem fim", Arquivo("enorme.xml", mdfe + "<ide><xMun>" + texto),
                 {"ler", "validar", "verificar"});
    ExigirRecusa("atributo enorme sem fim", Arquivo("enorme.xml", "<MDFe><infMDFe versao=\"3.00\" Id=\"" + atributo),
                 {"ler", "validar", "verificar"});
    // Bem formados: o leitor lê o que há (é o schema que limita tamanhos), a validação recusa.
    ExigirRecusa("texto enorme", Arquivo("enorme.xml", mdfe + "<ide><xMun>" + texto + "</xMun></ide></infMDFe></MDFe>"),
                 {"validar", "verificar"});
    ExigirRecusa("atributo enorme",
                 Arquivo("enorme.xml", "<MDFe><infMDFe versao=\"3.00\" Id=\"" + atributo + "\"></infMDFe></MDFe>"),
                 {"validar", "verificar"});
    // A forma que torna a libxml2 superlinear (dezenas de milhares de atributos num elemento) e
    // o aninhamento sem fim: recusados antes do parser, na hora.
    std::string atributos;
    for (int i = 0; i < 200000; ++i) atributos += " a" + std::to_string(i) + "=\"\"";
    ExigirRecusa("200 mil atributos", Arquivo("atributos.xml", mdfe.substr(0, mdfe.size() - 1) + atributos + ">"),
                 {"ler", "validar", "verificar"});
    ExigirRecusa("200 mil níveis", Arquivo("fundo.xml", mdfe + teste::Repetir("<ide>", 200000)),
                 {"ler", "validar", "verificar"});
}

// O prazo e as tentativas do e-mail como no INI do motor: 0 ou negativo esperaria para sempre
// um servidor calado, e cem milhões de tentativas não terminam.
TEST_F(EntradasHostis, PrazoETentativasDoEmailForaDaFaixa) {
    const fs::path xml = teste::Fixture(kAmostra);
    EXIGIR_FIXTURE(xml);
    for (const char* linha : {"TimeOut=0", "TimeOut=-5", "Tentativas=100000000", "Tentativas=0"}) {
        SCOPED_TRACE(linha);
        const fs::path config = Arquivo(
            "motor.ini", std::string("[Email]\nServidor=127.0.0.1\nPorta=1\nDe=mdfe@lumo.com.br\n") + linha + "\n");
        const auto r = Rodar("email " + Aspas(xml) + " --para cliente@lumo.com.br --config " + Aspas(config));
        EXPECT_EQ(r.codigo, 2);
        const std::string chave(linha, std::string(linha).find('='));
        EXPECT_NE(r.erros.find("Valor inválido em [Email] " + chave), std::string::npos) << r.erros;
    }
}

}  // namespace
}  // namespace lumo
