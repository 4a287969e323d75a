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

private:
    QString FNome;
    TTipoBanco FTipo;
};

}  // namespace lumo::banco
