#include "report/AplicacaoQt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

#include <memory>

namespace lumo {

void GarantirAplicacaoQtSemTela() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char nome[] = "mdfe";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sem sessão gráfica (um serviço, o CI), a pasta de execução do usuário não existe e o
    // Qt avisa na saída de erros ao criar a sua; a mesma pasta, criada aqui, cala o aviso.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString pasta = QDir::tempPath() + "/runtime-" + QString::number(::getuid());
        if (QDir().mkpath(pasta) &&
            QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", pasta.toLocal8Bit());
    }
    static const auto aplicacao = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace lumo
