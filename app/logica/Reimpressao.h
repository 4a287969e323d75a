#pragma once

// As ações da pesquisa sobre o manifesto corrente: imprimir o DAMDFE de novo (com a marca de
// cancelado ou encerrado), mandar o XML e o PDF por e-mail e consultar a situação na autoridade. O XML que sumiu do
// disco é refeito do banco e recebe o protocolo pela consulta.

#include <functional>
#include <string>

#include "app/logica/Fluxos.h"
#include "mail/Mail.h"

namespace lumo::app {

class TReimpressao {
  public:
    TReimpressao(banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes, TFluxos& fluxos,
                 IDialogos& dialogos)
        : FDM(dm), FComponentes(componentes), FAjustes(ajustes), FFluxos(fluxos), FDialogos(dialogos) {}

    void ImprimirDaMDFE();
    // Só com algum manifesto na lista. `seguranca`: as três caixas da pesquisa.
    void EnviarPorEmail(const TSegurancaEmail& seguranca);
    void ConsultarMDFE();

  private:
    // O manifesto corrente carregado do arquivo; sem o arquivo, refeito do banco e consultado.
    void Carregar();
    // Imprime com a marca da situação do manifesto corrente (cancelado, encerrado).
    void Marcar(const std::function<void()>& imprimir);

    banco::TDM1& FDM;
    TComponentes& FComponentes;
    const TAjustes& FAjustes;
    TFluxos& FFluxos;
    IDialogos& FDialogos;
};

}  // namespace lumo::app
