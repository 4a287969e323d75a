#pragma once

// O editor de manifestos: os controles ligados à linha corrente de TbMDFE, as grades dos
// CT-e e NF-e e os dois seletores de cidade.

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/Grade.h"
#include "app/GradeDaLista.h"
#include "app/Ligacao.h"
#include "app/logica/EditorMDFe.h"
#include "app/logica/EventosDoManifesto.h"
#include "app/logica/GruposDoRodoviario.h"
#include "app/logica/PreencherMDFe.h"

namespace lumo::app {

class TFrmCadMDFE : public QDialog {
  public:
    explicit TFrmCadMDFE(IDialogos& dialogos);
    ~TFrmCadMDFE() override;

    // Liga os controles ao módulo de dados quando ele passa a existir.
    void LigarDados(banco::TDM1& dm);
    // Os botões da aba "Eventos" (o dono os cria com o motor).
    void LigarEventos(TEventosDoManifesto& eventos) { FEventos = &eventos; }
    // A aba "Eventos" à vista (quem vem da pesquisa para um evento).
    void MostrarEventos();
    // Do banco para a tela.
    void Atualizar();
    // Abre o formulário de lançamento de CT-e ou NF-e (o dono do formulário decide qual).
    std::function<void(TDocumentoLigado)> AbrirLancamento;
    // "Emitir" (com o índice do rodado escolhido, -1 sem escolha), "Encerrar" e "Cancelar MDF-e".
    std::function<void(int, const TPercurso&)> AoEmitir;
    std::function<void()> AoEncerrar, AoCancelar;
    // "Trajeto" (com os municípios já pelo código) e "SEGURO".
    std::function<void()> AbrirMunicipios, AbrirSeguro;
    // "Indicar percurso" e as UFs dele.
    TPercurso Percurso() const;
    // Enquanto o motor trabalha, os botões que chamam o motor ficam desabilitados.
    void Ocupado(bool ocupado);

  protected:
    void done(int resultado) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

  private:
    class TFiltroTeclas;
    struct TSeletor {
        QFrame* Painel;
        QLineEdit* Busca;
        std::unique_ptr<TGradeDados> Grade;
    };

    void Montar();
    QWidget* MontarCampos();
    QWidget* MontarDocumentos();
    QWidget* MontarPercurso(QWidget* pai);
    void MontarGrupos();
    QWidget* MontarEventos(QWidget* pai);
    void MontarSeletor(TSeletor& seletor, const char* nomeBusca, TAlvoCidade alvo);
    void AlternarSeletor(TSeletor& seletor, const char* colunaUF);
    void AoClicar(const char* nome, const std::function<void()>& acao);

    IDialogos& FDialogos;
    banco::TDM1* FDM = nullptr;
    std::unique_ptr<TEditorMDFe> FEditor;
    std::unique_ptr<TLigacaoDados> FLigacao;
    std::unique_ptr<TGradeDados> FGradeCTe, FGradeNFe;
    std::unique_ptr<TGruposDoRodoviario> FGrupos;
    TEventosDoManifesto* FEventos = nullptr;
    std::unique_ptr<TGradeDados> FGradeEventos;
    QTabWidget* FAbasDosGrupos = nullptr;
    std::vector<TGradeDaLista*> FGradesDosGrupos;
    TSeletor FCarregamento{}, FDescarga{};
    std::unique_ptr<TFiltroTeclas> FFiltro;
    QPlainTextEdit* FPercurso = nullptr;
    QWidget* FMapa = nullptr;
    bool FAtualizandoPercurso = false;
};

}  // namespace lumo::app
