#pragma once

// GET HTTP(S) simples sobre a libcurl, para baixar o PFX: o servidor sempre é
// verificado; tempo limite e proxy vêm da fachada.

#include <string>

namespace lumo {

class TDFeSSL;

struct TRespostaHttp {
    long codigo = 0;
    std::string corpo;
};

// Lança ELumoDFeException quando a conexão falha.
TRespostaHttp HttpGetSimples(const TDFeSSL& ssl, const std::string& url);

}  // namespace lumo
