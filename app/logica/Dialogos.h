#pragma once

// Toda caixa de mensagem, pergunta e caixa de entrada da aplicação passa por esta
// interface: janelas do Qt no programa, respostas roteirizadas nos testes.

#include <QString>
#include <optional>

namespace lumo::app {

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
    // Caixa de entrada; vazio quando cancelada.
    virtual std::optional<QString> PerguntarTexto(const QString& titulo, const QString& pergunta) = 0;
};

// As caixas do Qt, filhas da janela ativa.
class TDialogosQt : public IDialogos {
public:
    void Erro(const QString& texto) override;
    void Aviso(const QString& texto) override;
    void Informacao(const QString& texto) override;
    void Mensagem(const QString& texto) override;
    bool Confirmar(const QString& texto, bool aviso) override;
    std::optional<QString> PerguntarTexto(const QString& titulo, const QString& pergunta) override;
};

}  // namespace lumo::app
