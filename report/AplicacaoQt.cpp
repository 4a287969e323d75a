#include "report/AplicacaoQt.h"

#include <QGuiApplication>
#include <memory>

namespace lumo {

void GarantirAplicacaoQtSemTela() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char nome[] = "mdfe";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const auto aplicacao = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace lumo
