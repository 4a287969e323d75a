#pragma once

// Impressão das páginas preparadas: prévia modal (com exportação em PDF) ou impressão
// direta, com a escolha da impressora, duplex desligado, cópias e o diálogo de impressão.

#include <QString>
#include <functional>

#include "report/Desenho.h"

namespace lumo {

struct TOpcoesImpressao {
    bool Previa = true;
    bool DialogoImpressao = false;
    bool Progresso = true;
    QString Impressora;  // vazio: a impressora padrão
    int Copias = 0;      // 0 ou menos: a do sistema
    // Imprime neste arquivo PDF em vez da impressora (a "impressão em arquivo").
    QString ArquivoSaida;
    TMetadadosPDF Metadados;  // nome do trabalho e exportação a partir da prévia
    // Nome do PDF exportado da prévia (vazio cancela); sem função, o diálogo de arquivo do Qt.
    std::function<QString(const QString& sugestao)> EscolherArquivoPDF;
};

// Falso quando o usuário cancela o diálogo de impressão.
bool Imprimir(const TPaginas& paginas, const TOpcoesImpressao& opcoes);

}  // namespace lumo
