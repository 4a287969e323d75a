// Páginas de referência: o texto de cada página do DAMDFE com a posição de cada palavra
// (pdftotext -bbox), guardado em tests/report/referencias e comparado a cada execução, em pé
// e deitado. Uma mudança de leiaute aparece na revisão como a diferença desses arquivos;
// MDFE_ATUALIZAR_REFERENCIAS=1 os refaz depois de a mudança ser conferida.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "RelatorioDeTeste.h"
#include "support/Ferramentas.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

// "página x y palavra", em pontos inteiros; a hora da impressão muda a cada execução.
std::vector<std::string> Linhas(const std::string& pdf) {
    static const std::regex impressao(R"(^\d{2}/\d{2}/\d{4}$|^\d{2}:\d{2}:\d{2}$)");
    std::vector<std::string> linhas;
    bool depoisDaImpressao = false;
    for (const auto& p : teste::PalavrasPdf(pdf)) {
        std::string texto = p.texto;
        if (depoisDaImpressao && std::regex_match(texto, impressao)) texto = "<impressão>";
        depoisDaImpressao = texto == "IMPRESSÃO:" || (depoisDaImpressao && texto == "<impressão>");
        std::ostringstream linha;
        linha << p.pagina << " " << std::lround(p.xMin) << " " << std::lround(p.yMin) << " " << texto;
        linhas.push_back(linha.str());
    }
    return linhas;
}

// As linhas que diferem, com a posição; vazio quando iguais.
std::string Diferencas(const std::vector<std::string>& esperadas, const std::vector<std::string>& atuais) {
    std::string texto;
    const std::size_t n = std::max(esperadas.size(), atuais.size());
    int mostradas = 0;
    for (std::size_t i = 0; i < n && mostradas < 10; ++i) {
        const std::string a = i < esperadas.size() ? esperadas[i] : "(nada)";
        const std::string b = i < atuais.size() ? atuais[i] : "(nada)";
        if (a == b) continue;
        texto += "  esperado: " + a + "\n  obtido:   " + b + "\n";
        ++mostradas;
    }
    return texto;
}

std::vector<std::string> LerReferencia(const fs::path& arquivo) {
    std::vector<std::string> linhas;
    std::ifstream entrada(arquivo);
    for (std::string linha; std::getline(entrada, linha);) linhas.push_back(linha);
    return linhas;
}

struct TCaso {
    const char* Nome;
    std::function<void(TMDFe&, TLumoMDFeDAMDFeRL&)> Montar;
};

const TCaso kCasos[] = {
    {"rodoviario-muitos-documentos",
     [](TMDFe& m, TLumoMDFeDAMDFeRL&) {
         auto& municipio = m.infDoc.infMunDescarga.Items(0);
         for (int d = 1; d <= 150; ++d) municipio.infNFe.New().chNFe = teste::ChaveDeTeste(55, d);
     }},
    {"aereo", [](TMDFe& m, TLumoMDFeDAMDFeRL&) { teste::PreencherCompleto(m, TModalMDFe::moAereo); }},
    {"aquaviario", [](TMDFe& m, TLumoMDFeDAMDFeRL&) { teste::PreencherCompleto(m, TModalMDFe::moAquaviario); }},
    {"ferroviario", [](TMDFe& m, TLumoMDFeDAMDFeRL&) { teste::PreencherCompleto(m, TModalMDFe::moFerroviario); }},
    {"cancelado", [](TMDFe&, TLumoMDFeDAMDFeRL& r) { r.Cancelada = true; }},
    {"homologacao", [](TMDFe& m, TLumoMDFeDAMDFeRL&) { m.Ide.tpAmb = TkmrTipoAmbiente::taHomologacao; }},
    {"contingencia",
     [](TMDFe& m, TLumoMDFeDAMDFeRL&) {
         m.Ide.tpEmis = TkmrTipoEmissao::teContingencia;
         m.procMDFe = {};
     }},
};

class PaginasDeReferencia : public teste::RelatorioDeTeste {
  protected:
    std::vector<std::string> Gerar(const TCaso& caso, bool paisagem) {
        TMDFe mdfe = teste::Autorizado();
        const TMDFe autorizado = mdfe;
        relatorio.Cancelada = false;
        relatorio.TipoDAMDFe = paisagem ? TTipoDAMDFe::tiPaisagem : TTipoDAMDFe::tiRetrato;
        caso.Montar(mdfe, relatorio);
        // Os outros modais trocam o número e a chave: a página é a do manifesto 1234.
        mdfe.Ide.nMDF = autorizado.Ide.nMDF;
        mdfe.infMDFe.Id = autorizado.infMDFe.Id;
        mdfe.Ide.dhEmi = autorizado.Ide.dhEmi;
        return Linhas(Pdf(mdfe));
    }
};

TEST_F(PaginasDeReferencia, DAMDFeIgualAoGuardado) {
    const fs::path pastaReferencias = MDFE_REFERENCIAS_DIR;
    const bool atualizar = std::getenv("MDFE_ATUALIZAR_REFERENCIAS") != nullptr;
    for (const auto& caso : kCasos)
        for (const bool paisagem : {false, true}) {
            const std::string nome = std::string(caso.Nome) + (paisagem ? "-paisagem" : "-retrato") + ".txt";
            SCOPED_TRACE(nome);
            const auto atuais = Gerar(caso, paisagem);
            ASSERT_FALSE(atuais.empty());
            const fs::path arquivo = pastaReferencias / nome;
            if (atualizar) {
                std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
                for (const auto& l : atuais) saida << l << "\n";
                continue;
            }
            ASSERT_TRUE(fs::exists(arquivo)) << arquivo << " ausente: rode com MDFE_ATUALIZAR_REFERENCIAS=1";
            const std::string diferencas = Diferencas(LerReferencia(arquivo), atuais);
            EXPECT_TRUE(diferencas.empty()) << "o leiaute mudou em " << nome << ":\n" << diferencas;
        }
}

// A comparação acusa um campo que andou e passa no leiaute de agora.
TEST_F(PaginasDeReferencia, ComparacaoAcusaUmCampoMovido) {
    const auto atuais = Gerar(kCasos[0], false);
    EXPECT_EQ(Diferencas(atuais, atuais), "");
    auto movidas = atuais;
    const auto placa =
        std::find_if(movidas.begin(), movidas.end(), [](const std::string& l) { return l.ends_with(" ABC1D23"); });
    ASSERT_NE(placa, movidas.end());
    std::istringstream partes(*placa);
    int pagina = 0;
    long x = 0, y = 0;
    partes >> pagina >> x >> y;
    *placa = std::to_string(pagina) + " " + std::to_string(x + 12) + " " + std::to_string(y) + " ABC1D23";
    const std::string diferencas = Diferencas(atuais, movidas);
    EXPECT_NE(diferencas.find("ABC1D23"), std::string::npos) << diferencas;
}

}  // namespace
}  // namespace lumo
