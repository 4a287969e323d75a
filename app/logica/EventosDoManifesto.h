#pragma once

// Os eventos de um manifesto em viagem, do editor: incluir condutor, incluir NF-e,
// pagamento da operação, confirmação do serviço e alteração do pagamento. Cada um vai à
// autoridade com a sequência seguinte à maior que o banco e a autoridade conhecem, fica
// registrado na lista de eventos do manifesto, e as NF-e incluídas passam aos documentos
// dele.

#include <string>

#include "app/logica/Ajustes.h"
#include "app/logica/Componentes.h"
#include "app/logica/Dialogos.h"
#include "app/logica/Fluxos.h"
#include "document/Evento.h"
#include "store/DM1.h"

namespace lumo::app {

// O evento que o motor acabou de registrar na autoridade, na lista do manifesto corrente;
// as NF-e que ele inclui passam aos documentos do manifesto. Numa transação.
void RegistrarEventoEnviado(banco::TDM1& dm, TLumoMDFe& motor);

class TEventosDoManifesto {
  public:
    TEventosDoManifesto(banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes, IDialogos& dialogos,
                        TFluxos& fluxos)
        : FDM(dm), FComponentes(componentes), FAjustes(ajustes), FDialogos(dialogos), FFluxos(fluxos) {}

    void IncluirCondutor();
    void IncluirDFe();
    void PagamentoDaOperacao();
    void ConfirmarServico();
    void AlterarPagamento();
    // O evento corrente da lista (TbEventos), impresso ou enviado, anexado, ao e-mail digitado.
    void Imprimir();
    void EnviarPorEmail();

  private:
    // O manifesto corrente pronto para um evento (autorizado e em trânsito) e carregado no
    // motor; falso quando não pode.
    bool Preparado();
    // Envia o evento do tipo com o detalhe (o protocolo é o do manifesto), registra-o e mostra
    // a resposta.
    void Enviar(TkmrTpEvento tipo, TDetEvento detalhe);
    std::optional<QString> Perguntar(const QString& pergunta, const QString& inicial = {});
    // O evento corrente e o seu manifesto carregados no motor; o caminho do evento.
    std::string CarregarEventoCorrente();

    banco::TDM1& FDM;
    TComponentes& FComponentes;
    const TAjustes& FAjustes;
    IDialogos& FDialogos;
    TFluxos& FFluxos;
};

}  // namespace lumo::app
