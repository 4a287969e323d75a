/*
 * Stands in for the dialog interface in tests, so flows that ask the user questions run without a
 * window. A test queues replies with Responder before calling the flow; each box is then recorded
 * in Caixas, and each question takes one reply from the front of the queue. Replies are not
 * matched to a kind of box, so they must be queued in the exact order the flow asks. Notices such
 * as Erro or Aviso are recorded but consume nothing.
 */
#pragma once

// Caixas de diálogo roteirizadas: cada caixa fica registrada e as perguntas tiram a
// resposta de uma fila (sem resposta, cancelam).

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/logica/Dialogos.h"

namespace lumo::app::teste {

class TDialogosRoteiro : public IDialogos {
  public:
    // Tipo is a fixed label set by the method that opened the box, and tests compare it literally.
    struct TCaixa {
        std::string Tipo;
        QString Texto;
    };
    void Erro(const QString& texto) override { Caixas.push_back({"erro", texto}); }
    void Aviso(const QString& texto) override { Caixas.push_back({"aviso", texto}); }
    void Informacao(const QString& texto) override { Caixas.push_back({"informação", texto}); }
    void Mensagem(const QString& texto) override { Caixas.push_back({"mensagem", texto}); }
    bool Confirmar(const QString& texto, bool aviso) override {
        Caixas.push_back({aviso ? "confirmação de aviso" : "confirmação", texto});
        // Having a reply is what means yes; its text is ignored. Responder(QString()) therefore
        // confirms, while std::nullopt or an empty queue declines.
        return ProximaResposta().has_value();
    }
    bool PerguntarSimNao(const QString& texto) override {
        Caixas.push_back({"sim/não", texto});
        return ProximaResposta().has_value();
    }
    std::optional<QString> PerguntarTexto(const QString& titulo, const QString& pergunta,
                                          const QString& inicial) override {
        Caixas.push_back({"entrada " + titulo.toStdString(), pergunta});
        // Grows only here, so its indexes follow the text questions and not the positions in
        // Caixas.
        Iniciais.push_back(inicial);
        return ProximaResposta();
    }
    std::optional<QString> AbrirArquivo(const TPedidoArquivo& pedido) override {
        Caixas.push_back({"abrir arquivo", pedido.Titulo});
        // Keeps the whole request, since the box record holds just the title.
        Arquivos.push_back(pedido);
        return ProximaResposta();
    }
    std::optional<QString> EscolherPasta(const QString& titulo, const QString& pastaInicial) override {
        Caixas.push_back({"escolher pasta", titulo + " | " + pastaInicial});
        return ProximaResposta();
    }
    std::optional<QString> EscolherCertificado(const std::vector<TOpcaoCertificado>& opcoes) override {
        QString series;
        // Joins serial and holder of each option, so serials 01 and 02 held by A and B give "01 A,
        // 02 B".
        for (const auto& o : opcoes) series += (series.isEmpty() ? "" : ", ") + o.NumeroSerie + " " + o.Titular;
        Caixas.push_back({"escolher certificado", series});
        return ProximaResposta();
    }
    // Resposta da próxima pergunta: um texto (OK) ou nada (Cancelar). Sem resposta, cancela.
    void Responder(std::optional<QString> resposta) {
        Respostas.push_back({resposta.has_value(), resposta.value_or(QString())});
    }

    std::vector<TCaixa> Caixas;
    std::vector<TPedidoArquivo> Arquivos;
    std::vector<QString> Iniciais;  // o texto inicial de cada caixa de entrada

  private:
    // Ok keeps a cancelled box apart from one accepted with empty text, as both store an empty
    // Texto.
    struct TResposta {
        bool Ok;
        QString Texto;
    };
    std::optional<QString> ProximaResposta() {
        if (Respostas.empty()) return std::nullopt;
        // Copied, not referenced, because pop_front destroys the element.
        const TResposta r = Respostas.front();
        Respostas.pop_front();
        if (!r.Ok) return std::nullopt;
        return r.Texto;
    }
    std::deque<TResposta> Respostas;
};

}  // namespace lumo::app::teste
