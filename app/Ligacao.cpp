#include "app/Ligacao.h"

#include <exception>

#include "app/logica/Numeros.h"

namespace lumo::app {

using banco::TEstadoDataset;

TLigacaoDados::TLigacaoDados(banco::TDataset& dataset, std::function<bool()> podeAlterar,
                             std::function<void(const QString&)> erro)
    : FDataset(dataset), FPodeAlterar(std::move(podeAlterar)), FErro(std::move(erro)) {}

// Cada tecla vai para o campo, sem reescrever o que o usuário digita ("12," a caminho de
// "12,5"); um texto que a coluna ainda não aceita espera o fim da edição para virar erro.
void TLigacaoDados::Ligar(QLineEdit* campo, const std::string& coluna) {
    FLigados.push_back({campo, coluna});
    QObject::connect(campo, &QLineEdit::textEdited, campo, [this, coluna](const QString& texto) {
        if (!FPodeAlterar()) {
            Atualizar();
            return;
        }
        Gravar(coluna, texto, false);
    });
    QObject::connect(campo, &QLineEdit::editingFinished, campo, [this, campo, coluna] {
        if (FAtualizando || campo->text() == Valor(coluna)) return;
        Gravar(coluna, campo->text(), true);
        Atualizar();
    });
}

void TLigacaoDados::Ligar(QComboBox* lista, const std::string& coluna) {
    FLigados.push_back({lista, coluna});
    QObject::connect(lista, &QComboBox::activated, lista, [this, lista, coluna](int) {
        if (FAtualizando) return;
        if (FPodeAlterar()) Gravar(coluna, lista->currentText(), true);
        Atualizar();
    });
}

void TLigacaoDados::Gravar(const std::string& coluna, const QString& valor, bool avisar) {
    try {
        if (FDataset.State() == TEstadoDataset::dsBrowse) FDataset.Edit();
        GravarTexto(FDataset.FieldByName(coluna), valor);
    } catch (const std::exception& e) {
        if (avisar) FErro(QString::fromStdString(e.what()));
    }
}

QString TLigacaoDados::Valor(const std::string& coluna) {
    const bool temLinha = FDataset.Active() && (!FDataset.IsEmpty() || FDataset.State() == TEstadoDataset::dsInsert);
    return temLinha ? TextoDoCampo(FDataset.FieldByName(coluna)) : QString();
}

void TLigacaoDados::Atualizar() {
    FAtualizando = true;
    for (const auto& [controle, coluna] : FLigados) {
        const QString valor = Valor(coluna);
        if (auto* campo = qobject_cast<QLineEdit*>(controle)) {
            // Só quando muda: o cursor fica onde o usuário está digitando.
            if (campo->text() != valor) campo->setText(valor);
        } else if (auto* lista = qobject_cast<QComboBox*>(controle)) {
            lista->setCurrentIndex(lista->findText(valor));
        }
    }
    FAtualizando = false;
}

}  // namespace lumo::app
