/*
 * Builds a small placeholder dialog that shows its title and a fixed notice; Qt parenting owns
 * label and layout.
 */
#include "app/FormulariosProvisorios.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumo::app {

TFormularioProvisorio::TFormularioProvisorio(const char* nome, const QString& titulo) {
    setObjectName(nome);
    setWindowTitle(titulo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(titulo + ": em construção.", this));
    resize(360, 120);
}

}  // namespace lumo::app
