#pragma once

// Arquivo de vínculo de dados ("Quimo.udl"), no formato OLE DB que as instalações já têm:
// "[oledb]" e uma linha "Provider=...;Data Source=...;Initial Catalog=...;User ID=...;
// Password=...". Os provedores do SQL Server vão pelo ODBC com FreeTDS; "LumoPostgreSQL"
// e "LumoSQLite" são os nossos, na mesma sintaxe.

#include <string>
#include <string_view>

namespace lumo::banco {

enum class TTipoBanco { SQLite, PostgreSQL, SQLServer };

struct TLinkDados {
    TTipoBanco Tipo = TTipoBanco::SQLite;
    std::string Provedor;
    std::string Fonte;     // Data Source: arquivo do SQLite, ou servidor[,porta] / servidor:porta
    std::string Catalogo;  // Initial Catalog
    std::string Usuario;   // User ID
    std::string Senha;     // Password
    // O banco embutido do programa (sem "Quimo.udl"): nele o sistema cria também as
    // tabelas do ERP, vazias; no banco de um cliente elas são do ERP.
    bool Embutido = false;
};

// Lê o texto do arquivo (UTF-16 com BOM, como o Windows grava, ou UTF-8). Lança
// EBancoDados para provedor desconhecido ou sem a linha de conexão.
TLinkDados LerLinkDados(std::string_view conteudo);
// Vínculo padrão: o SQLite "Quimo.db" na pasta dada.
TLinkDados LinkPadrao(const std::string& pasta);

}  // namespace lumo::banco
