#pragma once

// Emitir, encerrar e cancelar o manifesto corrente do banco: os botões do editor e as
// ações das configurações ("Criar e Enviar", "Encerramento", "Cancelamento", "Adicionar
// Protocolo ao XML"), com as perguntas, o motor e o registro no banco. As respostas vão
// para a área de respostas (os textos que o console desenha).

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "app/logica/Componentes.h"
#include "app/logica/PreencherMDFe.h"
#include "core/DataHora.h"

namespace lumo::app {

inline constexpr const char* kEmTransito = "MDFE EM TRÂNSITO";
inline constexpr const char* kEncerrada = "MDFE ENCERRADA";
inline constexpr const char* kCancelada = "MDFE CANCELADA";
// Emitido em contingência, assinado e impresso, à espera de ser transmitido e autorizado.
inline constexpr const char* kEmContingencia = "MDFE EM CONTINGÊNCIA";

// Um manifesto em contingência do banco com o tempo que falta para transmiti-lo.
struct TPendenteDaContingencia {
    std::string Numero, Chave;
    TDataHora Emissao;
    double HorasRestantes = 0;  // negativas: o prazo passou
};

// Os textos da área de respostas.
struct TRespostas {
    QString MemoResp, memoRespWS;
    QStringList MemoDados, memoLog;
    int Aba = 0;              // a aba mostrada; 5 = "Dados"
    std::string XmlResposta;  // o "temp.xml" da aba "XML Resposta"
};

class TFluxos {
  public:
    TFluxos(banco::TDM1& dm, TComponentes& componentes, const TAjustes& ajustes, IDialogos& dialogos,
            std::string pasta);

    // Botões do editor. `indiceRodado`: o item escolhido na lista de rodados (-1 sem escolha).
    void Emitir(int indiceRodado, const TPercurso& percurso = {});
    void Encerrar();
    void CancelarMDFe();

    // Ações das configurações.
    void CriarEEnviar(const TPercurso& percurso);
    // Do console: com o percurso gravado no manifesto.
    void CriarEEnviar();
    void Encerramento();
    void Cancelamento();
    void AdicionarProtocolo();
    // "Transmitir pendentes": cada manifesto em contingência do banco vai à autoridade como
    // foi assinado; o autorizado passa a "em trânsito" com o processado. O resumo diz o que
    // foi autorizado e, do que falta, as horas até o prazo (com o aviso abaixo de 24 horas).
    // Sem `dizerQuandoNaoHa` (na abertura, depois de uma resposta da autoridade), nada é dito
    // quando não há pendentes.
    void TransmitirPendentes(bool dizerQuandoNaoHa = true);
    // Do prazo mais curto ao mais longo.
    std::vector<TPendenteDaContingencia> PendentesDeTransmissao();
    // O CNPJ/CPF do emitente das configurações, sem máscara: o autor dos eventos.
    std::string CNPJDoEmitente() const;
    // Grava MemoResp em "temp.xml" e o mostra.
    void MostrarXmlResposta();
    // A resposta do evento enviado na área de respostas e, onde o usuário está, o que a
    // autoridade registrou.
    void RespostaDoEvento(const TResultadoEvento& resultado);

    TRespostas Respostas;
    // Enquanto o motor trabalha, nenhuma ação começa outra (o formulário desabilita os botões).
    bool Ocupado() const { return FOcupado; }
    // Roda a ação como ocupada; ignorada quando já há uma em curso.
    void Ocupar(const std::function<void()>& acao);
    void Log(const QString& linha);
    // A pasta gravável do programa (XML, temp.xml, restaurados).
    const std::string& Pasta() const { return FPasta; }
    // O índice do tipo de rodado da última emissão pelo editor ("1" antes da primeira).
    const QString& TipoRodado() const { return FTipoRodado; }
    std::function<void()> AoMudar;

  private:
    class TOcupacao;
    void ConferirAntesDeEmitir(TLumoMDFe& motor);
    TResultadoEnvio EnviarComRecuperacao(const std::string& lote, bool sincrono);
    TResultadoEnvio EnviarOuPeloSincrono(const std::string& lote, bool sincrono);
    void Registrar(const std::string& numero, const std::string& arquivo, const TResultadoEnvio& r);
    void AnotarResultado(const TResultadoEnvio& r);
    void Imprimir(const QString& seFalhar);
    // O envio que falhou não teve resposta, ou a autoridade disse que está paralisada.
    bool AutoridadeFora() const;
    QString AutoridadeForaPorque() const;
    // Com a autoridade fora, a emissão em contingência, se o usuário aceita; falso sem ela.
    bool OferecerContingencia(const std::exception& erro, const std::string& numero, const std::string& arquivo);
    void Transmitir(const banco::TManifestoGravado& manifesto);
    void TransmitirOsPendentes(bool dizerQuandoNaoHa);
    void ExigirAutorizado(const char* acao);
    std::string EscolherArquivo(bool comNotaCompleta);
    TInfEvento& NovoEvento(TkmrTpEvento tipo);
    void Avisar();

    banco::TDM1& FDM;
    TComponentes& FComponentes;
    const TAjustes& FAjustes;
    // A resposta do último envio, a que diz se a autoridade está fora.
    TRespostaDaAutoridade FRespostaDoEnvio;
    QString FTipoRodado = "1";
    IDialogos& FDialogos;
    std::string FPasta;
    bool FOcupado = false;
};

}  // namespace lumo::app
