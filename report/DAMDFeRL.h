#pragma once

// O relatório do motor: DAMDFE e eventos impressos, em prévia ou em PDF.
// Precisa de uma QGuiApplication (QApplication para prévia e diálogos).

#include <functional>
#include <string>
#include <vector>

#include "engine/DAMDFEClass.h"
#include "report/Paginas.h"

namespace lumo {

struct TMDFe;
struct TInfEventoCollectionItem;
struct TMetadadosPDF;

class TLumoMDFeDAMDFeRL : public TLumoMDFeDAMDFeClass {
  public:
    bool PrintDialog = true;
    // Portal impresso depois de "Consulte em:"; vazio: o da tabela do motor ou o portal padrão.
    std::string EnderecoConsulta;
    // Imprime neste arquivo PDF em vez da impressora (impressão em arquivo).
    std::string ArquivoImpressao;
    // Nome do PDF exportado da prévia (vazio cancela); sem função, o diálogo de arquivo.
    std::function<std::string(const std::string& sugestao)> EscolherArquivoPDF;

    void ImprimirDAMDFe(TMDFe* mdfe = nullptr) override;
    void ImprimirDAMDFePDF(TMDFe* mdfe = nullptr) override;
    void ImprimirDAMDFePDF(std::ostream& saida, TMDFe* mdfe = nullptr) override;
    void ImprimirEVENTO(TMDFe* mdfe = nullptr) override;
    void ImprimirEVENTOPDF(TMDFe* mdfe = nullptr) override;

  private:
    struct TEventoImpresso {
        const TInfEventoCollectionItem* Evento;
        const TMDFe* MDFe;
    };

    std::vector<TMDFe*> Manifestos(TMDFe* mdfe) const;
    // Cada evento do motor com o manifesto dado ou, sem ele, o carregado de mesma chave.
    std::vector<TEventoImpresso> Eventos(TMDFe* mdfe) const;
    TPaginas PaginasDAMDFe(const TMDFe& mdfe) const;
    TPaginas PaginasEvento(const TEventoImpresso& e) const;
    std::string Portal(const TMDFe& mdfe) const;
    // PathPDF (com a regra de pastas do motor quando pedida) + NomeDocumento ou o nome padrão.
    std::string NomePDF(const std::string& padrao) const;
    // Grava o PDF com as regras de nome e pasta; devolve o nome completo.
    std::string GravarArquivoPDF(const TPaginas& paginas, const std::string& nome, const TMetadadosPDF& m) const;
    // Prévia ou impressão, conforme as configurações.
    void Imprimir(const TPaginas& paginas, const TMetadadosPDF& metadados) const;
};

}  // namespace lumo
