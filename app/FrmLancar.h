#pragma once

// Os formulários "Lançar CTE´s" e "Lançar NFE´s": o painel da entrada ligado ao documento
// corrente, a grade editável, o seletor de cidade e, nas NF-e, o painel do ERP e o menu de
// municípios. O trabalho está em TLancamento.

#include <QDialog>
#include <memory>

#include "app/Grade.h"
#include "app/Ligacao.h"
#include "app/logica/Lancamento.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace lumo::app {

class TFrmLancar : public QDialog {
  public:
    TFrmLancar(banco::TDM1& dm, IDialogos& dialogos, TTipoLancamento tipo, QWidget* centro);
    ~TFrmLancar() override;
    TLancamento& Logica() { return *FLogica; }
    // Do banco e da lógica para a tela.
    void Atualizar();

  protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    QWidget* MontarPainel();
    QWidget* MontarGrade();
    void MontarMenuDasNotas();
    QWidget* MontarErp();
    QWidget* MontarSeletor();
    void AtualizarGrade();
    void Acao(const std::function<void()>& acao);

    banco::TDM1& FDM;
    IDialogos& FDialogos;
    std::unique_ptr<TLancamento> FLogica;
    std::unique_ptr<TLigacaoDados> FLigacao;
    std::unique_ptr<TGradeDados> FNotas, FCidades;
    QWidget* FCentro;
    QWidget *FPainel = nullptr, *FErp = nullptr, *FSeletor = nullptr;
    QLineEdit *FChave = nullptr, *FSegundoCodigo = nullptr;
    QLabel *FNaoIdentificada = nullptr, *FAvisoDaChave = nullptr;
    QTableWidget* FGrade = nullptr;
    bool FAtualizando = false;
};

}  // namespace lumo::app
