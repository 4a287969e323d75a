#pragma once

// O trabalho do menu principal sem janela: o manifesto novo com seus valores iniciais e a
// pergunta do contador de emissão.

#include <string>

#include "app/logica/DadosEmitente.h"
#include "app/logica/Dialogos.h"
#include "store/DM1.h"

namespace lumo::app {

class TMenuPrincipal {
  public:
    TMenuPrincipal(banco::TDM1& dm, IDialogos& dialogos) : FDM(dm), FDialogos(dialogos) {}

    // Inclui a linha com os valores iniciais (o carregamento na cidade do emitente); um
    // código de cidade que não é número lança o erro de conversão do banco e deixa a linha
    // incluída, sem gravar.
    void NovaMDFe(const TDadosEmitente& emitente);
    // Com o contador vazio, pergunta o último número emitido até vir um inteiro (ou
    // Cancelar) e grava a resposta.
    void PerguntarContador();

  private:
    banco::TDM1& FDM;
    IDialogos& FDialogos;
};

}  // namespace lumo::app
