#pragma once

// Uma descrição por campo da configuração do motor, que serve à leitura e à gravação do
// INI e à cópia entre configurações: o campo é nomeado uma vez só.

#include <functional>
#include <string>
#include <vector>

#include "core/Ini.h"

namespace lumo {

class TConfiguracoes;

struct TCampoConfiguracao {
    const char* Secao;  // "DFe", "Proxy"; vazio: a sessão do motor (SessaoIni)
    const char* Chave;  // vazio: o campo não vai ao INI, só é copiado
    std::function<void(const TConfiguracoes& de, TConfiguracoes& para)> Copiar;
    std::function<void(const TConfiguracoes&, TIniTexto&, const std::string& secao)> Gravar;
    // Chave ausente (ou vazia) deixa o valor como está; valor inválido lança.
    std::function<void(TConfiguracoes&, const TIniTexto&, const std::string& secao)> Ler;
};

// Os campos comuns a todo documento, na ordem de leitura (as bibliotecas antes do resto, o
// servidor do proxy antes da senha dele).
const std::vector<TCampoConfiguracao>& CamposConfiguracao();
// Os comuns e os do MDF-e (versão do layout, pastas e opções de arquivo do MDF-e).
const std::vector<TCampoConfiguracao>& CamposConfiguracaoMDFe();

}  // namespace lumo
