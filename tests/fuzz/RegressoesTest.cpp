// Os alvos de fuzzing com as entradas que já derrubaram algum leitor (uma pasta por alvo em
// regressoes/) e com as formas hostis clássicas. Cada alvo só pode recusar com as exceções
// do sistema: um sinal ou outra exceção derruba o teste.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/Alvos.h"
#include "support/Fixtures.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

TEST(Fuzz, FormasHostisEEntradasGuardadasEmTodosOsAlvos) {
    const std::string profundo = teste::Repetir("<infMDFe>", 100000);
    const std::string entradas[] = {
        "",
        std::string("\0\0\0", 3),
        "<",
        "<MDFe><infMDFe Id=\"MDFe" + std::string(44, '4') + "\" versao=\"3.00\"><ide>",
        profundo,
        "MDFe infMDFe ide emit\n" + profundo,
        "<mdfeProc><MDFe><infMDFe versao=\"3.00\" Id=\"" + std::string(1 << 20, 'A'),
        "<![CDATA[" + std::string(1000, ']'),
        "&#x" + std::string(5000, 'F') + ";&#99999999999;&#;&amp",
        "<!--" + teste::Repetir("<MDFe>", 1000),
        "\xff\xfe<\0M\0D\0F\0e\0>\0",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MDFe><infMDFe versao=\"3.00\" "
        "Id=\"x\">\xe7\xe3</infMDFe></MDFe>",
        "[ide]\ndhEmi=31/02/2025 25:61:61\nnMDF=-1\n[infMunCarrega999]\n[emit]\n" + teste::Repetir("x=", 10000),
        "[oledb]\r\nProvider=LumoSQLite;Data Source=\"" + std::string(10000, ';') + "\r\n",
        teste::Repetir("<a b=\"", 20000),
    };
    const fs::path guardadas = MDFE_REGRESSOES_FUZZ;
    for (const auto& alvo : fuzz::Alvos()) {
        for (const std::string& entrada : entradas)
            for (const std::string& variante : {entrada, std::string(1, '\x03') + entrada}) {
                SCOPED_TRACE(std::string(alvo.Nome) + ": " + variante.substr(0, 60));
                EXPECT_NO_THROW(alvo.Executar(variante));
            }
        if (!fs::exists(guardadas / alvo.Nome)) continue;
        for (const auto& arquivo : fs::directory_iterator(guardadas / alvo.Nome)) {
            SCOPED_TRACE(arquivo.path().string());
            EXPECT_NO_THROW(alvo.Executar(teste::LerArquivo(arquivo.path())));
        }
    }
}

}  // namespace
}  // namespace lumo
