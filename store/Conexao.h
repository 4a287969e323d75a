#pragma once

// Uma conexão do Qt SQL, com nome próprio, aberta pelo vínculo de dados e removida
// quando o objeto some.

#include <QSqlDatabase>
#include <QString>

#include "store/LinkDados.h"

namespace lumo::banco {

class TConexao {
  public:
    // Lança EBancoDados com a mensagem do driver quando não abre.
    explicit TConexao(const TLinkDados& link);
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    QSqlDatabase Banco() const;
    TTipoBanco Tipo() const { return FTipo; }
    // Linhas gravadas ou apagadas pelos conjuntos desta conexão: diz se uma transação
    // desfeita deixou os retratos diferentes do banco.
    long long Escritas() const { return FEscritas; }
    void AnotarEscrita() { ++FEscritas; }

  private:
    friend class TTransacao;
    QString FNome;
    TTipoBanco FTipo;
    int FTransacoes = 0;  // aninhadas: só a de fora fala com o banco
    long long FEscritas = 0;
};

// Várias mudanças que valem juntas: Confirmar() grava todas; sair do escopo sem confirmar
// desfaz todas. Dentro de outra transação da mesma conexão, só a de fora decide.
class TTransacao {
  public:
    explicit TTransacao(TConexao& conexao);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    void Confirmar();

  private:
    TConexao& FConexao;
    bool FFechada = false;
};

}  // namespace lumo::banco
