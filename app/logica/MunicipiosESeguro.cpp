#include "app/logica/MunicipiosESeguro.h"

#include "app/logica/EditorMDFe.h"
#include "app/logica/Numeros.h"
#include "store/Colunas.h"
#include "store/Dataset.h"

namespace lumo::app {

namespace coluna = banco::coluna;

using banco::TEstadoDataset;

void TMunicipiosDescarga::Incluir(const QString& codigo, const QString& nome) {
    if (codigo.trimmed().isEmpty() || nome.trimmed().isEmpty()) {
        FDialogos.Erro("Você deve inserir o código do municipio e a descrição");
        return;
    }
    const long long numero = InteiroOuErro(codigo);
    auto& m = FDM.TabMunicDesc;
    m.Insert();
    m.FieldByName(coluna::IDMdfe).SetAsInteger(FDM.TbMDFE.FieldByName(coluna::ID).AsInteger());
    m.FieldByName(coluna::CodMunDescarga).SetAsInteger(numero);
    m.FieldByName(coluna::MunDescarga).SetAsString(nome.toStdString());
    m.Post();
    // A autoridade recusa código que não é de município: o aviso vem já, sem impedir.
    banco::TDataset catalogo(FDM.Conexao(), "select codigo from cidades where codigo = :PAR1");
    catalogo.SetParametro(1, QVariant(numero));
    catalogo.Open();
    if (catalogo.IsEmpty())
        FDialogos.Aviso("O código " + codigo.trimmed() +
                        " não está no catálogo de municípios do IBGE; a autoridade recusa município desconhecido.");
}

std::pair<QString, QString> TMunicipiosDescarga::CidadeEscolhida() const {
    auto& c = FDM.TabCidades;
    if (!c.Active() || c.IsEmpty()) return {};
    return {QString::fromStdString(c.FieldByName(coluna::Codigo).AsString()),
            QString::fromStdString(c.FieldByName(coluna::Cidade).AsString())};
}

void TMunicipiosDescarga::ImportarFinal() {
    if (!ManifestoEditavel(FDM, FDialogos)) return;
    auto& tb = FDM.TbMDFE;
    auto& c = FDM.TabCidades;
    tb.FieldByName(coluna::CodMunDescarga).SetAsString(c.FieldByName(coluna::Codigo).AsString());
    tb.FieldByName(coluna::MunDescarga).SetAsString(c.FieldByName(coluna::Cidade).AsString());
    tb.FieldByName(coluna::UFFim).SetAsString(c.FieldByName(coluna::UF).AsString());
}

bool TSeguros::EmEdicao() const {
    const auto estado = FDM.TabSeguro.State();
    return estado == TEstadoDataset::dsEdit || estado == TEstadoDataset::dsInsert;
}

void TSeguros::Incluir() {
    FDM.TabSeguro.Insert();
    FDM.TabSeguro.FieldByName(coluna::IDMDFE).SetAsInteger(FDM.TbMDFE.FieldByName(coluna::ID).AsInteger());
}

void TSeguros::Salvar() {
    if (!EmEdicao()) return;
    auto& s = FDM.TabSeguro;
    const std::string id = FDM.TbMDFE.FieldByName(coluna::ID).AsString();
    if (s.FieldByName(coluna::IDMDFE).AsString() != id) s.FieldByName(coluna::IDMDFE).SetAsString(id);
    s.Post();
    FDialogos.Aviso("Gravado com sucesso");
}

void TSeguros::Cancelar() {
    if (EmEdicao()) FDM.TabSeguro.Cancel();
    FDialogos.Aviso("Cancelado");
}

void TSeguros::Excluir() {
    if (FDM.TabSeguro.IsEmpty()) return;
    if (FDialogos.Confirmar("Deseja excluir o item?", true)) FDM.TabSeguro.Delete();
}

}  // namespace lumo::app
