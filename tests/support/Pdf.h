#pragma once

// PDFs lidos por ferramentas independentes: texto (pdftotext), metadados (pdfinfo) e
// códigos de barras (pdftoppm + zbarimg).

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace lumo::teste {

bool TemFerramentasPdf();

// Texto na ordem em que foi desenhado: cada texto do relatório fica inteiro (0: todas as páginas).
std::string TextoPdf(const std::string& arquivo, int pagina = 0);
// Texto na posição da página: linhas e colunas como se veem.
std::string LeiautePdf(const std::string& arquivo);
// O texto com cada sequência de espaços e quebras trocada por um espaço.
std::string Compactado(const std::string& texto);
int PaginasPdf(const std::string& arquivo);

// Cada palavra desenhada, com a página (de 1) e a caixa em pontos ("pdftotext -bbox").
struct TPalavraPdf {
    int pagina = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string texto;
    // Uma desenhada sobre a outra: as caixas de fonte de linhas vizinhas se tocam um pouco
    // (a caixa vai do ascendente ao descendente), então só conta uma sobreposição vertical
    // de mais de um terço da altura menor.
    bool Cruza(const TPalavraPdf& outra) const {
        const double emX = std::min(xMax, outra.xMax) - std::max(xMin, outra.xMin);
        const double emY = std::min(yMax, outra.yMax) - std::max(yMin, outra.yMin);
        return pagina == outra.pagina && emX > 1 && emY > std::min(yMax - yMin, outra.yMax - outra.yMin) / 3;
    }
};
// Sem o texto em diagonal: a marca da prévia cruza a página de propósito.
std::vector<TPalavraPdf> PalavrasPdf(const std::string& arquivo);
// Pares de palavras que se sobrepõem na página: texto desenhado sobre texto.
std::vector<std::pair<TPalavraPdf, TPalavraPdf>> PalavrasSobrepostas(const std::string& arquivo);
// "pdfinfo" e "pdfinfo -meta": o Info e o XMP.
std::string MetadadosPdf(const std::string& arquivo);
// Caminhos com traço (molduras e linhas) da primeira página ("pdftocairo -svg").
int TracosPdf(const std::string& arquivo);
// Imagens desenhadas no PDF ("pdfimages -list").
int ImagensPdf(const std::string& arquivo);
// Símbolos achados na primeira página a 300 ppp, como "TIPO:dados".
std::vector<std::string> CodigosPdf(const std::string& arquivo);

}  // namespace lumo::teste
