#pragma once

// Emitir, encerrar e cancelar o manifesto corrente do banco: os botões do editor e as
// ações das configurações ("Criar e Enviar", "Encerramento", "Cancelamento", "Adicionar
// Protocolo ao XML"), com as perguntas, o motor e o registro no banco. As respostas vão
// para a área de respostas (os textos que o console desenha).

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "app/logica/PreencherMDFe.h"

namespace lumo::app {

inline constexpr const char* kEmTransito = "MDFE EM TRÂNSITO";
inline constexpr const char* kEncerrada = "MDFE ENCERRADA";
inline constexpr const char* kCancelada = "MDFE CANCELADA";

// Os textos da área de respostas.
struct TRespostas {
    QString MemoResp, memoRespWS;
    QStringList MemoDados, memoLog;
    int Aba = 0;              // a aba mostrada; 5 = "Dados"
    std::string XmlResposta;  // o "temp.xml" da aba "XML Resposta"
};

class TFluxos {
  public:
    TFluxos(banco::TDM1& dm, TComponentes& componentes, TConfiguracoesApp& config, IDialogos& dialogos,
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
    // Grava MemoResp em "temp.xml" e o mostra.
    void MostrarXmlResposta();
    // A resposta do evento enviado na área de respostas e, onde o usuário está, o que a
    // autoridade registrou.
    void RespostaDoEvento();

    TRespostas Respostas;
    // Enquanto o motor trabalha, nenhuma ação começa outra (o formulário desabilita os botões).
    bool Ocupado() const { return FOcupado; }
    // Roda a ação como ocupada; ignorada quando já há uma em curso.
    void Ocupar(const std::function<void()>& acao);
    void Log(const QString& linha);
    // A pasta gravável do programa (XML, temp.xml, restaurados).
    const std::string& Pasta() const { return FPasta; }
    std::function<void()> AoMudar;

  private:
    class TOcupacao;
    struct TResultado;
    void ConferirAntesDeEmitir(TLumoMDFe& motor);
    TResultado EnviarComRecuperacao(const std::string& lote, bool sincrono);
    void Registrar(const std::string& numero, const std::string& arquivo, const TResultado& r);
    void Imprimir();
    std::string EscolherArquivo(bool comNotaCompleta);
    TInfEvento& NovoEvento(TkmrTpEvento tipo);
    void Avisar();

    banco::TDM1& FDM;
    TComponentes& FComponentes;
    TConfiguracoesApp& FConfig;
    IDialogos& FDialogos;
    std::string FPasta;
    bool FOcupado = false;
};

}  // namespace lumo::app
