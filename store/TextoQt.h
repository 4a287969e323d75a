#pragma once

// O texto do modelo (std::string em UTF-8) e o do Qt, nos dois sentidos.

#include <QString>
#include <string>

namespace lumo {

inline QString Q(const std::string& texto) {
    return QString::fromStdString(texto);
}
inline std::string S(const QString& texto) {
    return texto.toStdString();
}

}  // namespace lumo
