/*
 * Turns the bytes of a data link file into a TLinkDados, or builds the default link to an SQLite
 * file in a folder. Reading goes in stages: the bytes become UTF-8, the first line that is neither
 * blank, a ";" remark nor a "[" header is split into key=value pairs, and the known keys are
 * copied into the link. Only that one line counts, and nothing is kept between calls.
 */
#include "store/LinkDados.h"

#include <map>
#include <sstream>

#include "core/Texto.h"
#include "store/Erros.h"

namespace lumo::banco {

namespace {

// UTF-16 LE (com BOM) para UTF-8; os demais textos são tomados como UTF-8.
std::string ParaUtf8(std::string_view bytes) {
    // Only the bytes FF FE select UTF-16. A UTF-8 mark is cut off, because glued to "[oledb]" it
    // would hide the "[" and the header would be read as the connection line.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE)
        return std::string(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes);
    std::string saida;
    // Starts after the mark; an odd byte left at the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned codigo = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (codigo >= 0xD800 && codigo <= 0xDBFF && i + 3 < bytes.size()) {
            const unsigned baixo =
                static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            // Joins the two halves of a pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step below skips the second half.
            codigo = 0x10000 + ((codigo - 0xD800) << 10) + (baixo - 0xDC00);
            i += 2;
        }
        if (codigo < 0x80) {
            saida += static_cast<char>(codigo);
        } else if (codigo < 0x800) {
            // Two-byte form, as for "ç": E7 becomes C3 A7.
            saida += static_cast<char>(0xC0 | (codigo >> 6));
            saida += static_cast<char>(0x80 | (codigo & 0x3F));
        } else if (codigo < 0x10000) {
            saida += static_cast<char>(0xE0 | (codigo >> 12));
            saida += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
            saida += static_cast<char>(0x80 | (codigo & 0x3F));
        } else {
            saida += static_cast<char>(0xF0 | (codigo >> 18));
            saida += static_cast<char>(0x80 | ((codigo >> 12) & 0x3F));
            saida += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
            saida += static_cast<char>(0x80 | (codigo & 0x3F));
        }
    }
    return saida;
}

// Pares chave=valor separados por ";", chaves sem caixa; um valor entre aspas pode
// conter ";".
std::map<std::string, std::string> Pares(const std::string& linha) {
    std::map<std::string, std::string> pares;
    std::string parte;
    char aspa = 0;
    // Stores the piece gathered so far. It cuts at the first "=", so a value may contain others; a
    // piece without "=" is ignored, and a repeated key keeps its last value.
    const auto fechar = [&] {
        const auto igual = parte.find('=');
        if (igual != std::string::npos) {
            std::string valor = Aparar(parte.substr(igual + 1));
            // Quotes come off only as a matching pair around the whole value, after trimming, so
            // spaces inside them survive.
            if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
                valor = valor.substr(1, valor.size() - 2);
            pares[MaiusculasAscii(Aparar(parte.substr(0, igual)))] = valor;
        }
        parte.clear();
    };
    for (const char c : linha) {
        // While a quote is open, ";" and the other kind of quote are plain text:
        // Password="a;b";User ID=x gives two pairs, not three.
        if (aspa) {
            if (c == aspa) aspa = 0;
        } else if (c == '"' || c == '\'') {
            aspa = c;
        } else if (c == ';') {
            fechar();
            continue;
        }
        parte += c;
    }
    // The last pair needs no ";" after it.
    fechar();
    return pares;
}

// The SQL Server names match by prefix, so a versioned one such as SQLNCLI11 is accepted; the
// other two must match whole. A line without Provider arrives here empty and throws as well.
TTipoBanco TipoDoProvedor(const std::string& provedor) {
    const std::string p = MaiusculasAscii(provedor);
    if (p == "LUMOSQLITE") return TTipoBanco::SQLite;
    if (p == "LUMOPOSTGRESQL") return TTipoBanco::PostgreSQL;
    if (p.starts_with("SQLOLEDB") || p.starts_with("SQLNCLI") || p.starts_with("MSOLEDBSQL"))
        return TTipoBanco::SQLServer;
    throw EBancoDados("Provedor não suportado no arquivo de vínculo: " + provedor);
}

}  // namespace

TLinkDados LerLinkDados(std::string_view conteudo) {
    std::stringstream linhas(ParaUtf8(conteudo));
    for (std::string linha; std::getline(linhas, linha);) {
        linha = Aparar(linha);
        if (linha.empty() || linha.front() == ';' || linha.front() == '[') continue;
        const auto pares = Pares(linha);
        // Keys are asked for in capitals because Pares stores them that way; an absent key reads
        // as empty.
        const auto valor = [&](const char* chave) {
            const auto achado = pares.find(chave);
            return achado == pares.end() ? std::string() : achado->second;
        };
        TLinkDados link;
        link.Provedor = valor("PROVIDER");
        link.Tipo = TipoDoProvedor(link.Provedor);
        link.Fonte = valor("DATA SOURCE");
        link.Catalogo = valor("INITIAL CATALOG");
        link.Usuario = valor("USER ID");
        link.Senha = valor("PASSWORD");
        // A autenticação do Windows não existe aqui: conectar com usuário vazio só daria um
        // erro do servidor que não diz o que fazer.
        if (link.Usuario.empty() && !valor("INTEGRATED SECURITY").empty())
            throw EBancoDados(
                "O vínculo de dados usa a autenticação do Windows (Integrated Security), que este sistema não tem.\n"
                "O que fazer: informe no Quimo.udl o usuário (User ID) e a senha (Password) do banco.");
        return link;
    }
    throw EBancoDados("Arquivo de vínculo sem a linha de conexão (Provider=...)");
}

// The one place here that sets Embutido: a link read from a file leaves it false, even for
// LumoSQLite.
TLinkDados LinkPadrao(const std::string& pasta) {
    TLinkDados link;
    link.Tipo = TTipoBanco::SQLite;
    link.Provedor = "LumoSQLite";
    link.Fonte = ComBarra(pasta) + "Quimo.db";
    link.Embutido = true;
    return link;
}

}  // namespace lumo::banco
