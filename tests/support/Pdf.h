#pragma once

// PDFs lidos por ferramentas independentes: texto (pdftotext), metadados (pdfinfo) e
// códigos de barras (pdftoppm + zbarimg).

#include <string>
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
// "pdfinfo" e "pdfinfo -meta": o Info e o XMP.
std::string MetadadosPdf(const std::string& arquivo);
// Imagens desenhadas no PDF ("pdfimages -list").
int ImagensPdf(const std::string& arquivo);
// Símbolos achados na primeira página a 300 ppp, como "TIPO:dados".
std::vector<std::string> CodigosPdf(const std::string& arquivo);

}  // namespace lumo::teste
