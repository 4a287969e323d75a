// Processo do programa com o armazém SQLite aberto: mostra o diálogo de arquivo do programa
// na pasta do banco (e o cancela), escreve "dialogo" e espera uma linha; então grava um
// manifesto com a observação dada, escreve "salvo" e espera o SIGKILL do teste.
//
//   armazem_com_dialogo PASTA OBSERVACAO

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

#include "app/DialogosQt.h"
#include "store/DM1.h"

namespace {

// Fecha o diálogo depois que o modelo leu a pasta e teve tempo de descrever cada arquivo.
void CancelarQuandoListar() {
    QTimer::singleShot(50, [] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo) return CancelarQuandoListar();
        auto* modelo = dialogo->findChild<QFileSystemModel*>();
        QObject::connect(modelo, &QFileSystemModel::directoryLoaded, dialogo,
                         [dialogo] { QTimer::singleShot(1500, dialogo, &QDialog::reject); });
        QTimer::singleShot(5000, dialogo, &QDialog::reject);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    QApplication aplicacao(argc, argv);
    const std::string pasta = argv[1];
    lumo::banco::TDM1 dm(pasta, pasta);

    lumo::app::TDialogosQt dialogos;
    CancelarQuandoListar();
    dialogos.AbrirArquivo({"Selecione o certificado", "pfx", "Certificados (*.pfx)|*.pfx|Todos (*.*)|*.*",
                           QString::fromStdString(pasta)});
    std::puts("dialogo");
    std::fflush(stdout);

    std::string linha;
    std::getline(std::cin, linha);
    dm.TbMDFE.Insert();
    dm.TbMDFE.FieldByName("Observacoes").SetAsString(argv[2]);
    dm.TbMDFE.Post();
    std::puts("salvo");
    std::fflush(stdout);
    for (;;) ::pause();
}
