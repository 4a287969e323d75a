#pragma once

// Desenho das páginas preparadas num dispositivo paginado e a saída em PDF.

#include <QIODevice>
#include <QPagedPaintDevice>
#include <QPainter>
#include <functional>

#include "report/Paginas.h"

namespace lumo {

struct TMetadadosPDF {
    QString Titulo;
    QString PalavrasChave;
    QString Criador;
};

// Desenha as páginas no dispositivo já aberto pelo pintor, uma por folha; `aoDesenhar`
// recebe o índice de cada página antes de desenhá-la (progresso).
void DesenharPaginas(QPainter& pintor, QPagedPaintDevice& dispositivo, const TPaginas& paginas,
                     const std::function<void(int)>& aoDesenhar = {});

// Grava o PDF das páginas, com título e palavras-chave (no Info e no XMP).
void GravarPDF(const TPaginas& paginas, QIODevice& saida, const TMetadadosPDF& metadados);

}  // namespace lumo
