#include "app/logica/ListaDoManifesto.h"

#include <QDate>

#include "app/logica/Numeros.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

using banco::TEstadoDataset;

namespace {

QString CodigoDe(const QString& opcao) {
    return opcao.section(" - ", 0, 0).trimmed();
}

QString DescricaoDe(const QString& opcao) {
    return opcao.section(" - ", 1).trimmed();
}

}  // namespace

std::optional<QString> CodigoEscolhido(const QStringList& codigos, const QString& texto) {
    const QString digitado = texto.trimmed();
    bool numero = false;
    const int valor = CodigoDe(digitado).toInt(&numero);
    for (const QString& opcao : codigos) {
        const QString codigo = CodigoDe(opcao);
        if (codigo.compare(CodigoDe(digitado), Qt::CaseInsensitive) == 0 ||
            (numero && codigo.toInt() == valor && !codigo.isEmpty()) ||
            DescricaoDe(opcao).compare(digitado, Qt::CaseInsensitive) == 0)
            return codigo;
    }
    return std::nullopt;
}

TListaDoManifesto::TListaDoManifesto(banco::TDM1& dm, TEditorMDFe& editor, IDialogos& dialogos, banco::TDataset& linhas,
                                     TDefinicaoDaLista definicao)
    : FDM(dm), FEditor(editor), FDialogos(dialogos), FLinhas(linhas), FDefinicao(std::move(definicao)) {}

void TListaDoManifesto::DetalhadaPor(std::vector<banco::TDataset*> detalhes) {
    FDetalhes = std::move(detalhes);
}

void TListaDoManifesto::DetalheDe(banco::TDataset& pai, const char* nome) {
    FPai = &pai;
    FPaiNome = nome;
}

int TListaDoManifesto::Linhas() const {
    return FLinhas.Active() ? FLinhas.RecordCount() : 0;
}

QString TListaDoManifesto::Texto(int linha, std::size_t coluna) const {
    const TColunaDaLista& def = FDefinicao.Colunas.at(coluna);
    const auto campo = FLinhas.CampoDaLinha(linha, def.Coluna);
    if (campo.IsNull()) return {};
    if (def.Tipo == TTipoDaColuna::Codigo)
        for (const QString& opcao : *def.Codigos)
            if (CodigoDe(opcao) == QString::fromStdString(campo.AsString())) return opcao;
    return TextoDoCampo(campo);
}

bool TListaDoManifesto::Incluir() {
    if (!FEditor.GravarAntesDeLigar()) return false;
    if (FPai && (!FPai->Active() || FPai->IsEmpty())) {
        FDialogos.Aviso(QString("Inclua ou escolha antes a linha de %1 a que esta pertence.").arg(FPaiNome));
        return false;
    }
    if (FDefinicao.Maximo > 0 && Linhas() >= FDefinicao.Maximo) {
        FDialogos.Aviso(QString("%1: o manifesto aceita só %2.").arg(FDefinicao.Nome).arg(FDefinicao.Maximo));
        return false;
    }
    FLinhas.Insert();
    FLinhas.FieldByName(coluna::IDMdfe).SetAsString(FDM.TbMDFE.FieldByName(coluna::ID).AsString());
    if (FPai) FLinhas.FieldByName(coluna::IDPag).SetAsString(FPai->FieldByName(coluna::ID).AsString());
    FLinhas.Post();
    return true;
}

void TListaDoManifesto::Gravar(banco::TCampo campo, const TColunaDaLista& coluna, const QString& texto) const {
    const QString digitado = texto.trimmed();
    if (digitado.isEmpty()) return campo.Clear();
    const auto recusar = [&](const QString& forma) {
        throw ELumoDFeException(QString("'%1' não vale em %2: %3.").arg(digitado, coluna.Titulo, forma).toStdString());
    };
    switch (coluna.Tipo) {
        case TTipoDaColuna::Texto:
            return campo.SetAsString(digitado.toStdString());
        case TTipoDaColuna::Numero:
            return GravarTexto(campo, digitado);
        case TTipoDaColuna::Data: {
            const QDate data = QDate::fromString(digitado, "dd/MM/yyyy");
            if (!data.isValid()) recusar("use dd/mm/aaaa");
            return campo.SetAsDateTime(TDataHora::Criar(data.year(), data.month(), data.day()));
        }
        case TTipoDaColuna::Codigo: {
            const auto codigo = CodigoEscolhido(*coluna.Codigos, digitado);
            if (!codigo) recusar("escolha " + coluna.Codigos->join(", "));
            return campo.SetAsString(codigo->toStdString());
        }
        case TTipoDaColuna::Inscricao: {
            const std::string inscricao = LimparMascara(digitado.toStdString());
            if (!ValidarCNPJ(inscricao) && !ValidarCPF(inscricao)) recusar("CNPJ ou CPF inválido");
            return campo.SetAsString(inscricao);
        }
    }
}

void TListaDoManifesto::EditarCelula(int linha, std::size_t coluna, const QString& texto) {
    if (!FEditor.Guarda()) return;
    Escolher(linha);
    FLinhas.Edit();
    try {
        Gravar(FLinhas.FieldByName(FDefinicao.Colunas.at(coluna).Coluna), FDefinicao.Colunas.at(coluna), texto);
        FLinhas.Post();
    } catch (...) {
        FLinhas.Cancel();
        throw;
    }
}

void TListaDoManifesto::Excluir(int linha) {
    if (!FEditor.Guarda() || linha < 0 || linha >= Linhas()) return;
    if (!FDialogos.Confirmar(QString("Excluir a linha %1 de %2?").arg(linha + 1).arg(FDefinicao.Nome), true)) return;
    Escolher(linha);
    FDM.EmTransacao([&] {
        // Os detalhes da linha (componentes e parcelas de um pagamento) saem com ela.
        for (auto* detalhes : FDetalhes) {
            detalhes->First();
            while (!detalhes->IsEmpty()) detalhes->Delete();
        }
        FLinhas.Delete();
    });
}

void TListaDoManifesto::Escolher(int linha) {
    if (linha >= 0 && linha < Linhas() && linha + 1 != FLinhas.RecNo()) FLinhas.SetRecNo(linha + 1);
}

}  // namespace lumo::app
