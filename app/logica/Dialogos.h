#pragma once

// Toda caixa de mensagem, pergunta, caixa de entrada e escolha de arquivo ou pasta da
// aplicação passa por esta interface: janelas do Qt no programa, respostas roteirizadas
// nos testes.

#include <QString>
#include <optional>
#include <vector>

namespace lumo::app {

// Um pedido de arquivo para abrir. `Filtro` na forma "Descrição (*.ext)|*.ext|...".
struct TPedidoArquivo {
    QString Titulo;
    QString ExtensaoPadrao;  // sem ponto
    QString Filtro;
    QString PastaInicial;
};

// Uma linha da escolha de certificado instalado.
struct TOpcaoCertificado {
    QString NumeroSerie, Titular, Documento, Validade, Autoridade;
};

class IDialogos {
  public:
    virtual ~IDialogos() = default;
    virtual void Erro(const QString& texto) = 0;
    virtual void Aviso(const QString& texto) = 0;
    virtual void Informacao(const QString& texto) = 0;
    // Mensagem simples, sem ícone.
    virtual void Mensagem(const QString& texto) = 0;
    // OK e Cancelar; verdadeiro com OK. `aviso` troca o ícone de pergunta pelo de aviso.
    virtual bool Confirmar(const QString& texto, bool aviso = false) = 0;
    // Sim e Não; verdadeiro com Sim.
    virtual bool PerguntarSimNao(const QString& texto) = 0;
    // Caixa de entrada com o texto `inicial`; vazio quando cancelada.
    virtual std::optional<QString> PerguntarTexto(const QString& titulo, const QString& pergunta,
                                                  const QString& inicial = QString()) = 0;
    // Caminho escolhido; vazio quando cancelado.
    virtual std::optional<QString> AbrirArquivo(const TPedidoArquivo& pedido) = 0;
    // Pasta escolhida (o usuário pode criar uma); vazio quando cancelado.
    virtual std::optional<QString> EscolherPasta(const QString& titulo, const QString& pastaInicial) = 0;
    // O número de série do certificado escolhido; vazio quando cancelado.
    virtual std::optional<QString> EscolherCertificado(const std::vector<TOpcaoCertificado>& opcoes) = 0;
};

// O filtro "Descrição (*.ext)|*.ext|Outra|*.a;*.b" na forma do Qt:
// "Descrição (*.ext);;Outra (*.a *.b)". Um par incompleto no fim é ignorado.
QString FiltroQt(const QString& filtro);

}  // namespace lumo::app
