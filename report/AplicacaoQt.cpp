#include "report/AplicacaoQt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

#include <memory>

namespace lumo {

void PrepararPastaDeExecucao() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QString pasta = QDir::tempPath() + "/runtime-" + QString::number(::getuid());
    if (QDir().mkpath(pasta) &&
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        qputenv("XDG_RUNTIME_DIR", pasta.toLocal8Bit());
}

void GarantirAplicacaoQtSemTela() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char nome[] = "mdfe";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepararPastaDeExecucao();
    static const auto aplicacao = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace lumo
