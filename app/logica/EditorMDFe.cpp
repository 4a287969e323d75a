/*
 * Decides what may be done to the current TbMDFE row and does it, asking and telling the user
 * through IDialogos. An empty Status means the manifest can still change; typing, deleting and
 * linking documents pass through GuardaDaSituacao, which drops pending edits when it refuses. The
 * class keeps no copy of the row's state: its methods look again at the shared dataset, where
 * dsInsert is a row not yet stored and dsEdit a stored row being changed.
 */
#include "app/logica/EditorMDFe.h"

#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

using banco::TEstadoDataset;

namespace {

bool EmEdicaoOuInsercao(const banco::TDataset& tb) {
    const auto estado = tb.State();
    return estado == TEstadoDataset::dsEdit || estado == TEstadoDataset::dsInsert;
}

}  // namespace

bool GuardaDaSituacao(banco::TDM1& dm, IDialogos& dialogos) {
    auto& tb = dm.TbMDFE;
    // A closed dataset passes as free to change, so a caller that needs a row must test for one
    // itself, as ManifestoEditavel does. Active comes first so that no field is read from a closed
    // dataset.
    if (!tb.Active() || tb.FieldByName(coluna::Status).AsString().empty()) return true;
    tb.Cancel();
    dialogos.Erro(kMensagemGuarda);
    return false;
}

bool ManifestoEditavel(banco::TDM1& dm, IDialogos& dialogos) {
    auto& tb = dm.TbMDFE;
    // A row already in edit or insertion is accepted without looking at Status, so what was typed
    // stays pending.
    if (EmEdicaoOuInsercao(tb)) return true;
    if (!GuardaDaSituacao(dm, dialogos)) return false;
    if (!tb.Active() || tb.IsEmpty()) {
        dialogos.Mensagem("A MDF-e não está em edição ou inserção");
        return false;
    }
    tb.Edit();
    return true;
}

bool TEditorMDFe::Guarda() {
    return GuardaDaSituacao(FDM, FDialogos);
}

std::optional<QString> TEditorMDFe::FiltrarTecla(const QString& texto) {
    // Esc, Tab e Enter não escrevem: fechar ou andar pelos campos não muda o manifesto.
    const bool semEscrita =
        texto.size() == 1 && texto[0].category() == QChar::Other_Control && texto[0] != '\b' && texto[0] != QChar(0x7f);
    // Backspace and Delete are control characters too, but they erase text, so they go on to the
    // guard like letters do.
    if (semEscrita) return texto;
    if (!Guarda()) return std::nullopt;
    // Toda letra, acentuada ou não: "joão" é "JOÃO" na tela, no banco, no XML e no DAMDFE.
    return texto.toUpper();
}

bool TEditorMDFe::EmEdicao() const {
    return EmEdicaoOuInsercao(FDM.TbMDFE);
}

void TEditorMDFe::Salvar() {
    if (!EmEdicao()) {
        FDialogos.Aviso("Manifesto não está em modo de edição ou inserção!");
        return;
    }
    FDM.SalvarManifesto();
    FDialogos.Informacao("Registro salvo com sucesso!");
}

void TEditorMDFe::AoFechar() {
    if (!EmEdicao()) return;
    if (FDialogos.Confirmar("Atenção! Deseja salvar as alterações feitas nesse registro?"))
        Salvar();
    else
        FDM.TbMDFE.Cancel();
}

bool TEditorMDFe::Excluir() {
    // The guard comes before the question, so nobody confirms a deletion that would then be
    // refused.
    if (!Guarda()) return false;
    if (!FDialogos.Confirmar("Tem certeza que deseja excluir essa geração?", true)) return false;
    FDM.ExcluirManifesto();
    return true;
}

void TEditorMDFe::Duplicar() {
    // O que foi digitado e não salvo não vai para a cópia sem o usuário saber.
    if (EmEdicao() && !FDialogos.Confirmar("O manifesto tem alterações não salvas. Salvar e duplicar?")) return;
    FDM.DuplicarManifesto();
    FDialogos.Informacao("Manifesto duplicado. Inclua os CT-e ou NF-e desta viagem, confira e emita.");
}

bool TEditorMDFe::Incluir(TDocumentoLigado) {
    return GravarAntesDeLigar();
}

bool TEditorMDFe::GravarAntesDeLigar() {
    if (!Guarda()) return false;
    // A row in dsEdit is already in the table and passes without a Post. One in dsInsert must be
    // stored first, so that the linked document has a manifest to belong to.
    if (FDM.TbMDFE.State() == TEstadoDataset::dsInsert) {
        if (!FDialogos.Confirmar("Essa MDF-e não está gravada no banco de dados. Para essa ação o sistema irá "
                                 "gravar ela automaticamente. Deseja continuar? "))
            return false;
        FDM.TbMDFE.Post();
    }
    return true;
}

bool TEditorMDFe::Alterar(TDocumentoLigado documento) {
    if (!Guarda()) return false;
    // Unlike GravarAntesDeLigar, this refuses a new manifest instead of offering to store it.
    if (FDM.TbMDFE.State() == TEstadoDataset::dsInsert) {
        FDialogos.Erro(documento == TDocumentoLigado::CTe ? "Essa MDF-e não está gravada no banco de dados."
                                                          : "Essa MDF-e não está gravada no banco de dados. ");
        return false;
    }
    return true;
}

void TEditorMDFe::CidadesDaUF(const QString& uf) {
    FDM.CidadesDaUF(uf.isEmpty() ? QString("%") : uf);  // sem UF escolhida, todas
}

void TEditorMDFe::CidadesPorNome(const QString& texto) {
    FDM.CidadesPorNome(texto);
}

void TEditorMDFe::ImportarCidade(TAlvoCidade alvo) {
    if (!ManifestoEditavel(FDM, FDialogos)) return;
    const bool carga = alvo == TAlvoCidade::Carregamento;
    auto& cidades = FDM.TabCidades;
    auto& tb = FDM.TbMDFE;
    // Code, name and state come from the same city row and must change together. Nothing is posted
    // here: the manifest stays in edit until it is saved or cancelled.
    tb.FieldByName(carga ? coluna::CodMunCarreg : coluna::CodMunDescarga)
        .SetAsString(cidades.FieldByName(coluna::Codigo).AsString());
    tb.FieldByName(carga ? coluna::MunCarreg : coluna::MunDescarga)
        .SetAsString(cidades.FieldByName(coluna::Cidade).AsString());
    tb.FieldByName(carga ? coluna::UFIni : coluna::UFFim).SetAsString(cidades.FieldByName(coluna::UF).AsString());
}

}  // namespace lumo::app
