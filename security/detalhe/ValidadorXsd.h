#pragma once

// Validação contra um schema XSD, comum aos dois assinadores: cada schema é compilado uma
// vez por caminho e por processo (de novo quando o arquivo muda) e todos os erros do
// documento são colhidos, não só o último.

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace lumo::xml {

struct TErroXsd {
    int codigo = 0;
    std::string mensagem;  // aparada
};

enum class TSituacaoXsd { valido, invalido, schemaIlegivel, contextoDeValidacao };

struct TResultadoXsd {
    TSituacaoXsd situacao = TSituacaoXsd::valido;
    std::vector<TErroXsd> erros;  // do documento, na ordem, ou os do schema
};

TResultadoXsd ValidarContraSchema(xmlDoc* doc, const std::string& arqSchema);

// Os erros, um por linha (CR LF), cada um como prefixo + "código - mensagem".
std::string ListarErros(const std::vector<TErroXsd>& erros, const std::string& prefixo);

}  // namespace lumo::xml
