#pragma once

// "Consultar MDF-E": os filtros sobre os manifestos do banco, a grade (o próprio TbMDFE,
// lido sem mover a linha), e reimprimir, mandar por e-mail e consultar o escolhido.

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <memory>

#include "app/Grade.h"
#include "app/logica/Pesquisa.h"
#include "app/logica/Reimpressao.h"

class QCheckBox;
class QDateTimeEdit;
class QRadioButton;

namespace lumo::app {

class TForm2 : public QDialog {
  public:
    TForm2(banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes, TFluxos& fluxos, IDialogos& dialogos,
           QWidget* centro);
    // Duplo clique numa linha: o editor sobre o manifesto dela.
    std::function<void()> AbrirEditor;
    // "Eventos": o editor sobre o manifesto escolhido, na aba dos eventos.
    std::function<void()> AbrirEventos;
    void Atualizar();

  protected:
    void showEvent(QShowEvent* evento) override;
    bool event(QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

  private:
    TPeriodo Periodo() const;
    void Filtrar(const std::function<void()>& filtro);

    banco::TDM1& FDM;
    const TAjustes& FAjustes;
    IDialogos& FDialogos;
    TPesquisa FPesquisa;
    TReimpressao FReimpressao;
    std::unique_ptr<TGradeDados> FGrade;
    QWidget* FCentro;
    QPixmap FFundo;  // do tamanho da janela
    QDateTimeEdit *FInicio = nullptr, *FFim = nullptr;
    QRadioButton* FAprovadas = nullptr;
    QCheckBox *FSemPeriodo = nullptr, *FTLS = nullptr, *FSasl = nullptr, *FNao = nullptr;
};

}  // namespace lumo::app
