#pragma once

// O trabalho do editor de manifestos sem janela: a guarda da situação, as teclas, salvar,
// fechar, excluir, as guardas de inclusão e alteração dos CT-e e NF-e e os seletores de
// cidade. O formulário só desenha e encaminha.

#include <QString>
#include <optional>
#include <string>

#include "app/logica/Dialogos.h"
#include "store/DM1.h"

namespace lumo::app {

enum class TDocumentoLigado { CTe, NFe };
enum class TAlvoCidade { Carregamento, Descarga };

inline constexpr const char* kMensagemGuarda = "Você não pode alterar uma MDF-e em processo de conclusão ou concluida.";

// Verdadeiro quando o manifesto corrente pode mudar; senão desfaz o pendente e mostra a guarda.
bool GuardaDaSituacao(banco::TDM1& dm, IDialogos& dialogos);
// Para uma ação que muda o manifesto corrente (importar uma cidade): em edição, segue; gravado
// e não emitido, passa a editar sem o usuário precisar digitar antes; emitido, a guarda.
bool ManifestoEditavel(banco::TDM1& dm, IDialogos& dialogos);

class TEditorMDFe {
  public:
    TEditorMDFe(banco::TDM1& dm, IDialogos& dialogos) : FDM(dm), FDialogos(dialogos) {}

    // Verdadeiro quando o manifesto pode mudar; senão desfaz o pendente e mostra a guarda.
    bool Guarda();
    // A tecla como deve chegar ao controle (letras em maiúscula), ou nada quando bloqueada.
    std::optional<QString> FiltrarTecla(const QString& texto);
    bool EmEdicao() const;

    void Salvar();
    // Ao fechar com alterações pendentes: OK salva, Cancelar desfaz.
    void AoFechar();
    // Verdadeiro quando o manifesto foi apagado (o editor fecha).
    bool Excluir();
    // Um manifesto novo com a viagem e os grupos do corrente (de qualquer situação), que passa a
    // ser o corrente; sem número, documentos nem protocolo.
    void Duplicar();
    // Verdadeiro quando o formulário de lançamento deve abrir.
    bool Incluir(TDocumentoLigado documento);
    // Antes de ligar uma linha ao manifesto: a guarda e, num manifesto novo, a gravação dele
    // (com a confirmação do usuário). Falso quando não pode.
    bool GravarAntesDeLigar();
    bool Alterar(TDocumentoLigado documento);

    // TabCidades com as cidades da UF, ou com as que contêm o texto, por nome.
    void CidadesDaUF(const QString& uf);
    void CidadesPorNome(const QString& texto);
    // A cidade corrente de TabCidades no manifesto.
    void ImportarCidade(TAlvoCidade alvo);

  private:
    banco::TDM1& FDM;
    IDialogos& FDialogos;
};

}  // namespace lumo::app
