#pragma once

// As caixas do Qt, filhas da janela ativa, com os botões em português.

#include "app/logica/Dialogos.h"

namespace lumo::app {

class TDialogosQt : public IDialogos {
  public:
    void Erro(const QString& texto) override;
    void Aviso(const QString& texto) override;
    void Informacao(const QString& texto) override;
    void Mensagem(const QString& texto) override;
    bool Confirmar(const QString& texto, bool aviso) override;
    bool PerguntarSimNao(const QString& texto) override;
    std::optional<QString> PerguntarTexto(const QString& titulo, const QString& pergunta,
                                          const QString& inicial) override;
    std::optional<QString> AbrirArquivo(const TPedidoArquivo& pedido) override;
    std::optional<QString> EscolherPasta(const QString& titulo, const QString& pastaInicial) override;
    std::optional<QString> EscolherCertificado(const std::vector<TOpcaoCertificado>& opcoes) override;
};

}  // namespace lumo::app
