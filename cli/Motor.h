#pragma once

// O motor da ferramenta: OpenSSL, nada gravado por conta própria, e então a
// configuração do arquivo dado em --config.

#include <memory>
#include <string>

#include "cli/Argumentos.h"
#include "engine/LumoMDFe.h"

namespace lumo::cli {

std::unique_ptr<TLumoMDFe> CriarMotor(const TArgumentos& args);

// Texto inteiro do arquivo; lança ELumoDFeException quando não dá para ler.
std::string LerArquivo(const std::string& caminho);
void GravarArquivo(const std::string& caminho, const std::string& conteudo);

}  // namespace lumo::cli
