#pragma once

// A metade direita das configurações: os 17 botões do console (em linhas de três), a lista
// dos manifestos não encerrados e a área de respostas com as seis abas.

#include <QWidget>

#include "app/logica/Console.h"

class QGridLayout;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace lumo::app {

class TConsoleServicos : public QWidget {
  public:
    TConsoleServicos(TConsole& console, TFluxos& fluxos, IDialogos& dialogos, QWidget* pai);
    // Das respostas e da lista para a tela; botões desabilitados enquanto o motor trabalha.
    void Atualizar();

  private:
    void MontarBotoes(QGridLayout* grade);
    void MontarRespostas();
    void AtualizarNaoEncerrados();

    TConsole& FConsole;
    TFluxos& FFluxos;
    IDialogos& FDialogos;
    QTabWidget* FAbas = nullptr;
    QPlainTextEdit *FResp = nullptr, *FXml = nullptr, *FLog = nullptr, *FRespWS = nullptr, *FDados = nullptr;
    QTableWidget* FNaoEncerrados = nullptr;
    std::string FXmlMostrado;
};

}  // namespace lumo::app
