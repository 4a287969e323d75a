#pragma once

// Leitura de texto no formato INI: seções entre colchetes e linhas "chave=valor".
// Nomes de seção e de chave sem distinção de caixa; ";" ou "#" no começo da linha
// marcam comentário.

#include <map>
#include <string>
#include <string_view>

#include "core/DataHora.h"

namespace lumo {

class TIniTexto {
public:
    explicit TIniTexto(std::string_view texto);

    bool SecaoExiste(std::string_view secao) const;
    std::string LerTexto(std::string_view secao, std::string_view chave,
                         std::string_view padrao = "") const;
    long long LerInteiro(std::string_view secao, std::string_view chave, long long padrao = 0) const;
    // Decimal com "." ou ",".
    double LerDecimal(std::string_view secao, std::string_view chave, double padrao = 0) const;
    // "dd/mm/aaaa [hh:mm[:ss]]" ou "aaaa-mm-dd[Thh:mm[:ss]]"; vazio ou inválido dá o padrão.
    TDataHora LerDataHora(std::string_view secao, std::string_view chave,
                          TDataHora padrao = TDataHora()) const;

private:
    const std::string* Valor(std::string_view secao, std::string_view chave) const;
    std::map<std::string, std::map<std::string, std::string>> FSecoes;  // chaves em maiúsculas
};

}  // namespace lumo
