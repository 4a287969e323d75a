#include "store/LinkDados.h"

#include <gtest/gtest.h>

#include "store/Erros.h"

namespace lumo {
namespace {

using banco::TTipoBanco;

// O arquivo como o Windows grava: UTF-16 LE com BOM e CR LF.
std::string Utf16(const std::string& ascii) {
    std::string saida = "\xFF\xFE";
    for (const char c : ascii) {
        saida += c;
        saida += '\0';
    }
    return saida;
}

TEST(LinkDados, FormasAceitas) {
    const auto sqlServer = banco::LerLinkDados(
        Utf16("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=SQLOLEDB.1;Password=s3;p;"
              "Persist Security Info=True;User ID=sa;Initial Catalog=Quimo;Data Source=SERVIDOR\\SQLEXPRESS\r\n"));
    EXPECT_EQ(sqlServer.Tipo, TTipoBanco::SQLServer);
    EXPECT_EQ(sqlServer.Usuario, "sa");
    EXPECT_EQ(sqlServer.Catalogo, "Quimo");
    EXPECT_EQ(sqlServer.Fonte, "SERVIDOR\\SQLEXPRESS");

    const auto pg = banco::LerLinkDados(
        "[oledb]\nProvider=LumoPostgreSQL;Data Source=127.0.0.1:5433;Initial Catalog=mdfe;User "
        "ID=u;Password=\"a;b\"\n");
    EXPECT_EQ(pg.Tipo, TTipoBanco::PostgreSQL);
    EXPECT_EQ(pg.Fonte, "127.0.0.1:5433");
    EXPECT_EQ(pg.Senha, "a;b");

    EXPECT_EQ(banco::LerLinkDados("\xEF\xBB\xBF[oledb]\nProvider=LumoSQLite;Data Source=dados/quimo.db").Tipo,
              TTipoBanco::SQLite);
    EXPECT_THROW(banco::LerLinkDados("[oledb]\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"),
                 banco::EBancoDados);
    EXPECT_THROW(banco::LerLinkDados("[oledb]\n; nada\n"), banco::EBancoDados);
}

// A autenticação do Windows sem usuário: diz o que pôr no vínculo em vez de conectar vazio.
TEST(LinkDados, AutenticacaoDoWindowsPedeUsuarioESenha) {
    try {
        banco::LerLinkDados(
            "[oledb]\nProvider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=Quimo;Data Source=SERVIDOR\n");
        FAIL() << "aceitou sem usuário";
    } catch (const banco::EBancoDados& e) {
        EXPECT_NE(std::string(e.what()).find("informe no Quimo.udl o usuário (User ID) e a senha"), std::string::npos)
            << e.what();
    }
    // Com usuário, o que a linha traz de Windows não atrapalha.
    EXPECT_EQ(banco::LerLinkDados("[oledb]\nProvider=SQLOLEDB.1;Integrated Security=SSPI;User ID=sa;Password=x;"
                                  "Data Source=S\n")
                  .Usuario,
              "sa");
}

}  // namespace
}  // namespace lumo
