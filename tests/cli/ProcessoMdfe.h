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
#include <unistd.h>

#include "core/Ini.h"
#include "engine/LumoMDFe.h"
#include "support/Fixtures.h"

namespace lumo {

namespace fs = std::filesystem;

struct TResultado {
    int codigo;
    std::string saida, erros;
};

class Mdfe : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("mdfe-cli-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    fs::path Arquivo(const std::string& nome, const std::string& conteudo) {
        const fs::path caminho = pasta / nome;
        std::ofstream(caminho, std::ios::binary) << conteudo;
        return caminho;
    }

    TResultado Rodar(const std::string& argumentos) {
        const fs::path saida = pasta / "stdout", erros = pasta / "stderr";
        const std::string comando = std::string(MDFE_EXE) + " " + argumentos + " >" + saida.string() + " 2>" +
                                    erros.string();
        const int estado = std::system(comando.c_str());
        return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, teste::LerArquivo(saida), teste::LerArquivo(erros)};
    }

    // MOTOR.ini na persistência da própria configuração, sem gravação automática de arquivos.
    fs::path Config(const std::function<void(TConfiguracoesMDFe&)>& ajustar) {
        TLumoMDFe motor;
        auto& cfg = motor.Configuracoes();
        cfg.Geral().Salvar = false;
        cfg.Arquivos().Salvar = false;
        cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        cfg.Arquivos().SetPathSchemas(teste::Fixture("schemas/v3.00").string());
        cfg.WebServices().SetUF("PR");
        cfg.WebServices().Ambiente = TkmrTipoAmbiente::taHomologacao;
        ajustar(cfg);
        TIniTexto ini;
        cfg.GravarIni(ini);
        return Arquivo("motor-" + std::to_string(++FConfigs) + ".ini", ini.Texto());
    }

    std::string Aspas(const fs::path& caminho) { return "'" + caminho.string() + "'"; }

    fs::path pasta;

private:
    int FConfigs = 0;
};

}  // namespace lumo
