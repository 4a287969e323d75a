#pragma once

// Os testes do armazém rodam em cada banco: SQLite num arquivo temporário e, quando a
// variável MDFE_TESTE_PG traz a linha de conexão (a sintaxe do "Quimo.udl"), num
// PostgreSQL de verdade, com as tabelas refeitas a cada teste.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QSqlQuery>

#include "store/Conexao.h"
#include "store/DM1.h"
#include "store/LinkDados.h"
#include "support/Ferramentas.h"

namespace lumo::teste {

inline constexpr const char* kTabelas[] = {
    "tabmdfe",         "tabmdfecte",  "tabmdfenfe",         "tabmdfemunic",    "tabmdfeseguro", "CIDADES",
    "MDFEletr",        "venda",       "cli_fornec",         "tabmdfeprodpred", "tabmdfepag",    "tabmdfepagcomp",
    "tabmdfepagprazo", "tabmdfeciot", "tabmdfecontratante", "tabmdfevaleped",  "tabmdfeevento"};

class Armazem : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        pasta = NovaPastaDoTeste("armazem");
        if (GetParam() == "sqlite") {
            link = banco::LinkPadrao(pasta.string());
        } else {
            const char* linha = std::getenv("MDFE_TESTE_PG");
            if (!linha) GTEST_SKIP() << "MDFE_TESTE_PG não definida";
            link = banco::LerLinkDados(linha);
            banco::TConexao conexao(link);
            for (const char* tabela : kTabelas)
                QSqlQuery(conexao.Banco()).exec(QString("DROP TABLE IF EXISTS %1").arg(tabela));
        }
    }
    void TearDown() override {
        dm.reset();
        std::filesystem::remove_all(pasta);
    }

    banco::TDM1& Modulo() {
        if (!dm) dm = std::make_unique<banco::TDM1>(link, pasta.string());
        return *dm;
    }

    std::filesystem::path pasta;
    banco::TLinkDados link;
    std::unique_ptr<banco::TDM1> dm;
};

inline std::string NomeDoBanco(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

}  // namespace lumo::teste
