/*
 * Runs the command-line executable through the shell and hands back its exit code and both output
 * streams. Test inputs are real files written to a per-test folder, which is removed in TearDown.
 * Configurations are built by setting values on an engine object and saving them with its own INI
 * writer, and the simulator variant layers a service table, certificates and output folders on top
 * of the basic one. Tests then pass the returned paths in the argument string.
 */
#pragma once

// A ferramenta mdfe executada como processo, numa pasta temporária por teste, com
// arquivos de verdade e códigos de saída.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>

#include "ServidorTls.h"
#include "core/Ini.h"
#include "engine/LumoMDFe.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"

namespace lumo {

namespace fs = std::filesystem;

inline std::string Certificado(const std::string& nome) {
    return (fs::path(MDFE_CERTS_DIR) / nome).string();
}

struct TResultado {
    int codigo;
    std::string saida, erros;
};

class Mdfe : public ::testing::Test {
  protected:
    void SetUp() override { pasta = teste::NovaPastaDoTeste("cli"); }
    void TearDown() override { fs::remove_all(pasta); }

    fs::path Arquivo(const std::string& nome, const std::string& conteudo) {
        const fs::path caminho = pasta / nome;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before a process opens the file.
        std::ofstream(caminho, std::ios::binary) << conteudo;
        return caminho;
    }

    // `ambiente`: atribuições de variáveis para o processo ("TZ=UTC").
    TResultado Rodar(const std::string& argumentos, const std::string& ambiente = "") {
        const fs::path saida = pasta / "stdout", erros = pasta / "stderr";
        const std::string comando =
            ambiente + " " + std::string(MDFE_EXE) + " " + argumentos + " >" + saida.string() + " 2>" + erros.string();
        const int estado = std::system(comando.c_str());
        // An exit code of 3 arrives encoded in the wait status and comes back as 3; -1 means the
        // shell itself did not exit normally. The next run overwrites both capture files, so they
        // are read here.
        return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, teste::LerArquivo(saida), teste::LerArquivo(erros)};
    }

    // MOTOR.ini na persistência da própria configuração, sem gravação automática de arquivos.
    fs::path Config(const std::function<void(TConfiguracoesMDFe&)>& ajustar) {
        TLumoMDFe motor;
        auto& cfg = motor.Configuracoes();
        cfg.Geral().Salvar = false;
        cfg.Arquivos().Salvar = false;
        cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        cfg.Arquivos().SetPathSchemas(teste::Schemas("v3.00").string());
        cfg.WebServices().SetUF("PR");
        cfg.WebServices().Ambiente = TkmrTipoAmbiente::taHomologacao;
        // Runs after the defaults so that a test can override them; it must hold a callable, as an
        // empty std::function throws.
        ajustar(cfg);
        TIniTexto ini;
        cfg.GravarIni(ini);
        // The counter gives motor-1.ini, motor-2.ini and so on, so one test can keep several
        // configurations.
        return Arquivo("motor-" + std::to_string(++FConfigs) + ".ini", ini.Texto());
    }

    // MOTOR.ini com todos os serviços do PR em homologação no simulador, o certificado de
    // teste e as pastas de gravação dentro da pasta do teste.
    fs::path ConfigDoSimulador(const sim::TServidorTls& servidor,
                               const std::function<void(TConfiguracoesMDFe&)>& ajustar = {}) {
        std::string servicos = "[MDFe_PR_H]\nURL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n";
        // Each name yields a line such as MDFeStatusServico_3.00= followed by the server's URL for
        // /ws/MDFeStatusServico.
        for (const char* s : {"MDFeStatusServico", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao",
                              "MDFeConsultaProtocolo", "RecepcaoEvento", "MDFeConsNaoEnc"})
            servicos += std::string(s) + "_3.00=" + servidor.Url(std::string("/ws/") + s) + "\n";
        // The name is fixed, so a second call in the same test replaces the table that earlier
        // configurations point to.
        const fs::path tabela = Arquivo("servicos.ini", servicos);
        return Config([&](TConfiguracoesMDFe& c) {
            c.Arquivos().SetIniServicos(tabela.string());
            c.Arquivos().SetPathSalvar((pasta / "salvar").string());
            c.Arquivos().PathMDFe = (pasta / "mdfe").string();
            c.Arquivos().PathEvento = (pasta / "eventos").string();
            c.Certificados().SetArquivoPFX(Certificado("empresa.pfx"));
            c.Certificados().SetArquivoCA(Certificado("ca.crt"));
            // Comes last so the test's changes win over the simulator settings; the default empty
            // function is skipped.
            if (ajustar) ajustar(c);
        });
    }

    // Single quotes keep a path with spaces as one argument when Rodar's command goes through the
    // shell.
    std::string Aspas(const fs::path& caminho) { return "'" + caminho.string() + "'"; }

    fs::path pasta;

  private:
    int FConfigs = 0;
};

}  // namespace lumo
