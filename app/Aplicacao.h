#pragma once

// A aplicação montada: a raiz que cria, na ordem da partida, os formulários, os componentes
// (motor, e-mail, DAMDFE) e o módulo de dados, liga-os entre si e os mantém vivos até o fim
// do programa. Destruída antes da QApplication, na ordem inversa.

#include <QApplication>
#include <QTranslator>
#include <memory>
#include <string>

#include "app/ConsoleServicos.h"
#include "app/Form2.h"
#include "app/FrmCadMDFE.h"
#include "app/FrmConfigurar.h"
#include "app/FrmLancar.h"
#include "app/FrmMenu.h"
#include "app/FrmMunicDesc.h"
#include "app/FrmStatus.h"
#include "app/logica/Componentes.h"
#include "app/logica/Dialogos.h"
#include "app/logica/EventosDoManifesto.h"
#include "app/logica/Fluxos.h"
#include "app/logica/MenuPrincipal.h"
#include "store/DM1.h"

namespace lumo::app {

// Onde o programa grava o que é dele (o banco embutido, as configurações e os marcadores).
std::string PastaGravavel(const std::string& pastaDoPrograma);

class TAplicacao {
  public:
    // O banco vem de "Quimo.udl" da pasta do programa, ou do SQLite embutido. Lança a falha
    // de conexão do banco.
    TAplicacao(IDialogos& dialogos, const std::string& pastaDoPrograma);
    // A partida do programa: uma falha (o banco que não abre, por exemplo) vira a caixa de
    // erro com a mensagem, e o resultado é vazio.
    static std::unique_ptr<TAplicacao> Iniciar(IDialogos& dialogos, const std::string& pastaDoPrograma);

    TFrmMenu& FrmMenu() { return *FFrmMenu; }
    TFrmCadMDFE& FrmCadMDFE() { return *FFrmCadMDFE; }
    TFrmConfigurar& FrmConfigurar() { return *FFrmConfigurar; }
    TAjustes& Ajustes() { return *FAjustes; }
    TForm2& Form2() { return *FForm2; }
    TFrmLancar& FrmLancarCTE() { return *FFrmLancarCTE; }
    TFrmLancar& FrmLancarNFE() { return *FFrmLancarNFE; }
    TFrmMunicDesc& FrmMunicDesc() { return *FFrmMunicDesc; }
    TFrmSeguro& FrmSeguro() { return *FFrmSeguro; }
    banco::TDM1& DM1() { return *FDM1; }
    TFluxos& Fluxos() { return *FFluxos; }
    TConsole& Console() { return *FConsole; }
    TfrmStatus& FrmStatus() { return *FFrmStatus; }

    // "Nova MDF-e": a linha nova com os valores iniciais e o editor modal.
    void NovaMDFe();
    // Na partida, sem certificado ou sem emitente: diz o que falta e abre as configurações
    // na aba do que falta. Configurado, tenta levar à autoridade o que ficou em contingência.
    void AoIniciar();

  private:
    void Ligar();
    void AvisarTabelasDoErp();

    IDialogos& FDialogos;
    std::string FPastaGravavel;
    // Na ordem de criação da partida; os componentes vêm com as configurações, que os usam.
    std::unique_ptr<TFrmMenu> FFrmMenu;
    std::unique_ptr<TFrmCadMDFE> FFrmCadMDFE;
    std::unique_ptr<TComponentes> FComponentes;
    std::unique_ptr<TAjustes> FAjustes;  // a vista deles é o formulário de configurações
    std::unique_ptr<TFrmConfigurar> FFrmConfigurar;
    std::unique_ptr<TfrmStatus> FFrmStatus;
    std::unique_ptr<banco::TDM1> FDM1;
    std::unique_ptr<TFluxos> FFluxos;  // os fluxos sobre o banco, que a pesquisa também usa
    std::unique_ptr<TEventosDoManifesto> FEventos;
    std::unique_ptr<TFrmLancar> FFrmLancarCTE, FFrmLancarNFE;
    std::unique_ptr<TForm2> FForm2;
    std::unique_ptr<TFrmSeguro> FFrmSeguro;
    std::unique_ptr<TFrmMunicDesc> FFrmMunicDesc;
    std::unique_ptr<TMenuPrincipal> FMenu;
    std::unique_ptr<TConsole> FConsole;
    TConsoleServicos* FConsoleServicos = nullptr;  // das configurações, que o destroem
};

// O último recurso: um erro que escape de um tratador sem fronteira vira uma caixa de erro,
// e o programa continua.
// Os diálogos do próprio Qt (arquivo, impressão, botões padrão) em português do Brasil, com
// as traduções do pacote qt6-translations-l10n; falso quando elas não estão instaladas.
bool TraduzirQtParaPortugues(QTranslator& traducao);

class TAplicacaoQt : public QApplication {
  public:
    TAplicacaoQt(int& argc, char** argv, IDialogos& dialogos);
    bool notify(QObject* receptor, QEvent* evento) override;

  private:
    IDialogos& FDialogos;
    QTranslator FTraducao;
};

}  // namespace lumo::app
