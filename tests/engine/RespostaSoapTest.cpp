#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/Excecoes.h"
#include "engine/LumoMDFe.h"
#include "engine/RespostaSoap.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

TEST(RespostaSoap, ExtrairConteudoTag) {
    struct Caso {
        std::string texto, nome, esperado;
    } casos[] = {
        {"<a><Result x=\"1\">dentro</Result></a>", "result", "dentro"},
        {"<ResultadoX>não</ResultadoX><Result>sim</Result>", "Result", "sim"},
        {"<s:Body><ns2:Result>com prefixo</ns2:Result></s:Body>", "Result", "com prefixo"},
        {"<Result>sem fim", "Result", ""},
        {"<outro/>", "Result", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(ExtrairConteudoTag(c.texto, c.nome), c.esperado) << c.texto;
}

TEST(RespostaSoap, DecodificarEntidades) {
    EXPECT_EQ(DecodificarEntidades("&lt;a x=&quot;1&quot;&gt;S&atilde;o &amp;amp; &#45;&lt;/a&gt;"),
              "<a x=\"1\">São &amp; -</a>");
    // XML cru: só as acentuadas mudam; o texto escapado continua válido.
    EXPECT_EQ(DecodificarEntidades("<a>Servi&ccedil;o &amp; &lt;b&gt;</a>"), "<a>Serviço &amp; &lt;b&gt;</a>");
}

TEST(RespostaSoap, GravarComDeclaracaoUtf8) {
    const fs::path pasta = fs::temp_directory_path() / ("mdfe-gravar-" + std::to_string(::getpid()));
    TLumoMDFe motor;
    EXPECT_TRUE(motor.Gravar("a.xml", "<a>é<-><-></a>", (pasta / "sub").string()));
    std::ifstream a(pasta / "sub" / "a.xml");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(a)), {}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>é</a>");
    EXPECT_TRUE(motor.Gravar((pasta / "b.xml").string(), "<?xml version=\"1.0\"?><b/>"));
    std::ifstream b(pasta / "b.xml");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(b)), {}), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b/>");
    try {
        motor.Gravar((pasta / "").string(), "<c/>");
        ADD_FAILURE() << "sem erro";
    } catch (const ELumoDFeException& e) {
        EXPECT_STREQ(e.what(), "Erro ao salvar.\r\nNome de arquivo não informado");
    }
    fs::remove_all(pasta);
}

}  // namespace
}  // namespace lumo
