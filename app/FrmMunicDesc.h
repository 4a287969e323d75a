#pragma once

// "Adicionar municipios de descarregamento" e "Informações de seguro": os dois diálogos do
// manifesto corrente, finos sobre TMunicipiosDescarga e TSeguros.

#include <QDialog>
#include <memory>

#include "app/Grade.h"
#include "app/Ligacao.h"
#include "app/logica/MunicipiosESeguro.h"

class QLineEdit;

namespace lumo::app {

class TFrmMunicDesc : public QDialog {
  public:
    TFrmMunicDesc(banco::TDM1& dm, IDialogos& dialogos, QWidget* centro);
    TMunicipiosDescarga& Logica() { return FLogica; }
    void Atualizar();

  protected:
    void showEvent(QShowEvent* evento) override;

  private:
    void ImportarNaEntrada();
    QWidget* Painel(const char* nome, const char* busca, const char* importar, QLineEdit*& campo,
                    std::unique_ptr<TGradeDados>& grade, std::vector<std::pair<std::string, QString>> colunas);

    banco::TDM1& FDM;
    IDialogos& FDialogos;
    TMunicipiosDescarga FLogica;
    std::unique_ptr<TLigacaoDados> FFinal;
    std::unique_ptr<TGradeDados> FGrade, FGradeBusca, FGradeFinal;
    QWidget* FCentro;
    QWidget *FBusca = nullptr, *FSeletorFinal = nullptr;
    QLineEdit *FCodigo = nullptr, *FNome = nullptr, *FTextoBusca = nullptr, *FTextoFinal = nullptr;
};

class TFrmSeguro : public QDialog {
  public:
    TFrmSeguro(banco::TDM1& dm, IDialogos& dialogos, QWidget* centro);
    void Atualizar();

  protected:
    void showEvent(QShowEvent* evento) override;

  private:
    banco::TDM1& FDM;
    IDialogos& FDialogos;
    TSeguros FLogica;
    std::unique_ptr<TLigacaoDados> FLigacao;
    std::unique_ptr<TGradeDados> FGrade;
    QWidget* FCentro;
};

}  // namespace lumo::app
