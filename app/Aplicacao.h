#pragma once

// A aplicação montada: formulários e módulo de dados criados uma vez, na ordem da partida,
// ligados entre si, vivos até o fim do programa.

#include <QApplication>
#include <memory>
#include <string>

#include "app/Dialogos.h"
#include "app/FormulariosProvisorios.h"
#include "app/FrmCadMDFE.h"
#include "app/FrmMenu.h"
#include "app/MenuPrincipal.h"
#include "store/DM1.h"

namespace lumo::app {

// Onde criar o banco embutido quando não há "Quimo.udl".
std::string PastaDoBancoEmbutido(const std::string& pastaDoPrograma);

class TAplicacao {
public:
    // O banco vem de "Quimo.udl" da pasta do programa, ou do SQLite embutido.
    TAplicacao(IDialogos& dialogos, const std::string& pastaDoPrograma);

    TFrmMenu& FrmMenu() { return *FFrmMenu; }
    TFrmCadMDFE& FrmCadMDFE() { return *FFrmCadMDFE; }
    banco::TDM1& DM1() { return *FDM1; }

    // "Nova MDF-e": a linha nova com os valores iniciais e o editor modal.
    void NovaMDFe();

private:
    void AvisarTabelasDoErp();

    IDialogos& FDialogos;
    // Na ordem de criação da partida.
    std::unique_ptr<TFrmMenu> FFrmMenu;
    std::unique_ptr<TFrmCadMDFE> FFrmCadMDFE;
    std::unique_ptr<TFrmConfigurar> FFrmConfigurar;
    std::unique_ptr<TFormularioProvisorio> FFrmStatus;
    std::unique_ptr<banco::TDM1> FDM1;
    std::unique_ptr<TFormularioProvisorio> FFrmLancarCTE, FFrmLancarNFE, FForm2, FFrmSeguro, FFrmMunicDesc;
    std::unique_ptr<TMenuPrincipal> FMenu;
};

// Erros que escapam de um tratador viram uma caixa de erro, e o programa continua.
class TAplicacaoQt : public QApplication {
public:
    TAplicacaoQt(int& argc, char** argv, IDialogos& dialogos);
    bool notify(QObject* receptor, QEvent* evento) override;

private:
    IDialogos& FDialogos;
};

}  // namespace lumo::app
