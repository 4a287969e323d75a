#pragma once

// Validação contra um schema XSD, comum aos dois assinadores: cada schema é compilado uma
// vez por caminho e por processo (de novo quando o arquivo muda) e todos os erros do
// documento são colhidos, não só o último. O texto é lido em fluxo, com as opções da
// leitura segura, e validado enquanto passa: um documento grande não é montado na memória.

#include <string>
#include <string_view>
#include <vector>

namespace lumo::xml {

struct TErroXsd {
    int codigo = 0;
    std::string mensagem;  // aparada
};

enum class TSituacaoXsd { valido, invalido, malFormado, schemaIlegivel, contextoDeValidacao };

struct TResultadoXsd {
    TSituacaoXsd situacao = TSituacaoXsd::valido;
    std::vector<TErroXsd> erros;  // do documento, na ordem, ou os do schema
};

// malFormado: o texto não é XML bem formado (o detalhe fica no último erro da libxml2).
TResultadoXsd ValidarContraSchema(std::string_view texto, const std::string& arqSchema);

// Os erros, um por linha (CR LF), cada um como prefixo + "código - mensagem".
std::string ListarErros(const std::vector<TErroXsd>& erros, const std::string& prefixo);

}  // namespace lumo::xml
