// mdfe-app: o emissor de MDF-e de mesa.

#include "app/Aplicacao.h"

int main(int argc, char** argv) {
    lumo::app::TDialogosQt dialogos;
    lumo::app::TAplicacaoQt qt(argc, argv, dialogos);
    lumo::app::TAplicacao aplicacao(dialogos, QCoreApplication::applicationDirPath().toStdString());
    aplicacao.FrmMenu().show();
    return qt.exec();
}
