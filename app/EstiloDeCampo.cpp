#include "app/EstiloDeCampo.h"

namespace lumo::app {

QString EstiloDeFundo(const QString& cor) {
    return QString(
               "QLineEdit, QComboBox { background-color: %1; color: black; }"
               " QComboBox QAbstractItemView { background-color: white; color: black;"
               " selection-background-color: #1e508c; selection-color: white; }")
        .arg(cor);
}

}  // namespace lumo::app
