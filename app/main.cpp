// mdfe-app: o emissor de MDF-e de mesa.

#include <QTimer>

#include "app/Aplicacao.h"
#include "app/DialogosQt.h"
#include "core/Pastas.h"
#include "report/AplicacaoQt.h"

int main(int argc, char** argv) {
    lumo::PrepararPastaDeExecucao();
    lumo::app::TDialogosQt dialogos;
    lumo::app::TAplicacaoQt qt(argc, argv, dialogos);
    // Sem o banco nada da aplicação funciona: a falha aparece na caixa e o programa sai.
    const auto aplicacao = lumo::app::TAplicacao::Iniciar(dialogos, lumo::PastaDoPrograma());
    if (!aplicacao) return 1;
    aplicacao->FrmMenu().show();
    QTimer::singleShot(0, [&aplicacao] { aplicacao->AoIniciar(); });
    return qt.exec();
}
