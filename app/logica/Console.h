#pragma once

// O console de serviços das configurações: cada botão roda uma operação do motor sobre um
// arquivo escolhido (status, gerar, validar, consultar, imprimir, PDF, e-mail, eventos) e
// a resposta vai para a área de respostas dos fluxos. Também a janela de status: o texto
// de cada estado do motor.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logica/Fluxos.h"

namespace lumo::app {

// O que a janela de status faz num estado do motor: esconder-se, mostrar um texto, ou nada.
struct TAvisoDeStatus {
    bool Esconder = false;
    std::optional<QString> Texto;
};
TAvisoDeStatus AvisoDeStatus(TStatusLumoMDFe status);

class TConsole {
  public:
    // Liga o log do motor à aba "Log", as mensagens de Visualizar às caixas e as mudanças de
    // estado do motor a `AoMudarStatus`.
    TConsole(TFluxos& fluxos, banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes, IDialogos& dialogos);
    ~TConsole();
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    void StatusServico();
    void GerarMDFe();
    void ValidarXML();
    void ConsultarRecibo();
    void ConsultarXML();
    void ConsultarChave();
    void ImprimirDAMDFe();
    void GerarPDF();
    void EnviarMDFeEmail();
    void ImprimirEvento();
    void GerarPDFEvento();
    void EnviarEventoEmail();
    void ConsultarNaoEncerrados();
    // Encerra um da lista: pelo manifesto guardado no banco quando ele tem a chave; senão
    // pede a UF e o município do encerramento.
    void EncerrarNaoEncerrado(const std::string& chave);

    const std::vector<TManifestoNaoEncerrado>& NaoEncerrados() const { return FNaoEncerrados; }
    std::function<void(const TAvisoDeStatus&)> AoMudarStatus;

  private:
    enum class TSufixo { Maiusculo, Minusculo };
    std::optional<std::string> EscolherMDFe(TSufixo sufixo);
    std::optional<std::string> EscolherEvento();
    bool CarregarMDFe(TSufixo sufixo);
    // Lê o evento escolhido, com o manifesto escolhido (ou nenhum) carregado antes.
    std::optional<std::string> CarregarEvento();
    // A resposta do serviço: RetWS em MemoResp e memoRespWS (ou RetornoWS neste), e temp.xml.
    // O retorno do serviço nas duas áreas; com `completa`, a resposta SOAP inteira na segunda.
    void Resposta(const TRespostaDaAutoridade& resposta, bool completa = false);
    void Dados(const QStringList& linhas);
    template <class Acao>
    void Rodar(Acao acao);

    TFluxos& FFluxos;
    banco::TDM1& FDM;
    TComponentes& FComponentes;
    const TAjustes& FAjustes;
    IDialogos& FDialogos;
    std::vector<TManifestoNaoEncerrado> FNaoEncerrados;
};

}  // namespace lumo::app
