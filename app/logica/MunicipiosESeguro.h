#pragma once

// Os municípios de descarga do manifesto (linha de entrada, buscas, município final) e os
// seguros, sem janela.

#include <QString>

#include "app/logica/Dialogos.h"
#include "store/DM1.h"

namespace lumo::app {

class TMunicipiosDescarga {
  public:
    TMunicipiosDescarga(banco::TDM1& dm, IDialogos& dialogos) : FDM(dm), FDialogos(dialogos) {}

    // "Incluir" da linha de entrada; um código que não está no catálogo é incluído com aviso.
    void Incluir(const QString& codigo, const QString& nome);
    // A cidade corrente do catálogo na linha de entrada: (código, nome).
    std::pair<QString, QString> CidadeEscolhida() const;
    // "Importar" do município final: código, nome e UF do manifesto.
    void ImportarFinal();
    // As buscas de cada caixa.
    void BuscarNaEntrada(const QString& texto) { FDM.CidadesPorNomeOuCodigo(texto); }   // Edit4
    void BuscarPorCodigo(const QString& texto) { FDM.CidadesPorCodigo(texto); }         // Edit2
    void BuscarPorNome(const QString& texto) { FDM.CidadesPorNome(texto); }             // Edit3
    void BuscarFinal(const QString& texto) { FDM.CidadesPorNomeOuCodigoIgual(texto); }  // Edit1

  private:
    banco::TDM1& FDM;
    IDialogos& FDialogos;
};

class TSeguros {
  public:
    TSeguros(banco::TDM1& dm, IDialogos& dialogos) : FDM(dm), FDialogos(dialogos) {}
    void Incluir();
    void Salvar();
    void Cancelar();
    void Excluir();

  private:
    bool EmEdicao() const;
    banco::TDM1& FDM;
    IDialogos& FDialogos;
};

}  // namespace lumo::app
