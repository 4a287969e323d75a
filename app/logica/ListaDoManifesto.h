#pragma once

// Uma lista de linhas do manifesto corrente editada numa grade, sem janela: incluir (com o
// manifesto novo gravado antes), editar uma célula (números e datas à brasileira, códigos
// do leiaute escolhidos pelo código ou pela descrição) e excluir. Serve aos grupos do
// rodoviário: produto predominante, pagamentos e os seus componentes e parcelas, CIOT,
// contratantes e vale-pedágio.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/logica/Dialogos.h"
#include "app/logica/EditorMDFe.h"
#include "store/DM1.h"

namespace lumo::app {

enum class TTipoDaColuna {
    Texto,
    Numero,     // 1.234,56
    Data,       // dd/mm/aaaa
    Codigo,     // um dos `codigos` ("01 - Vale-pedágio" guarda "01")
    Inscricao,  // CNPJ ou CPF, guardado sem máscara
};

struct TColunaDaLista {
    const char* Coluna;
    const char* Titulo;
    TTipoDaColuna Tipo = TTipoDaColuna::Texto;
    const QStringList* Codigos = nullptr;
};

struct TDefinicaoDaLista {
    const char* Nome;  // nas mensagens: "Pagamentos"
    std::vector<TColunaDaLista> Colunas;
    int Maximo = 0;  // linhas por manifesto (0: sem limite)
};

class TListaDoManifesto {
  public:
    TListaDoManifesto(banco::TDM1& dm, TEditorMDFe& editor, IDialogos& dialogos, banco::TDataset& linhas,
                      TDefinicaoDaLista definicao);
    // As listas que detalham cada linha desta (as parcelas de um pagamento): saem com ela.
    void DetalhadaPor(std::vector<banco::TDataset*> detalhes);
    // Estas linhas detalham a linha corrente de `pai` (chamada `nome` nas mensagens).
    void DetalheDe(banco::TDataset& pai, const char* nome);

    const TDefinicaoDaLista& Definicao() const { return FDefinicao; }
    int Linhas() const;
    // A linha corrente (de 0), ou -1 sem linhas.
    int Corrente() const { return Linhas() > 0 ? FLinhas.RecNo() - 1 : -1; }
    // Como a grade mostra a célula.
    QString Texto(int linha, std::size_t coluna) const;

    // Uma linha nova, vazia, para preencher na grade; falso quando recusada.
    bool Incluir();
    void EditarCelula(int linha, std::size_t coluna, const QString& texto);
    void Excluir(int linha);
    // A linha (de 0) passa a ser a corrente: os detalhes dela aparecem.
    void Escolher(int linha);

  private:
    void Gravar(banco::TCampo campo, const TColunaDaLista& coluna, const QString& texto) const;

    banco::TDM1& FDM;
    TEditorMDFe& FEditor;
    IDialogos& FDialogos;
    banco::TDataset& FLinhas;
    TDefinicaoDaLista FDefinicao;
    banco::TDataset* FPai = nullptr;
    const char* FPaiNome = "";
    std::vector<banco::TDataset*> FDetalhes;
};

// O código guardado para o texto digitado ("01", "1", "01 - Vale-pedágio" ou a descrição),
// ou nada quando o texto não é um deles.
std::optional<QString> CodigoEscolhido(const QStringList& codigos, const QString& texto);

}  // namespace lumo::app
