#pragma once

// O motor da ferramenta: OpenSSL, a configuração de --config e a senha do certificado
// da variável MDFE_CERT_SENHA. Os verbos que falam com a autoridade gravam sempre os
// documentos processados; os demais não gravam nada por conta própria.

#include <memory>
#include <string>

#include "cli/Argumentos.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"

namespace lumo::cli {

std::unique_ptr<TLumoMDFe> CriarMotor(const TArgumentos& args, bool gravarProcessados = false);

// Carrega os manifestos do arquivo como estão (sem gerar de novo); sem manifesto é erro.
TManifestos& CarregarManifestos(TLumoMDFe& motor, const std::string& arquivo,
                                TLeituraDoModelo leitura = TLeituraDoModelo::imediata);

// Texto inteiro do arquivo; lança ELumoDFeException quando não dá para ler.
std::string LerArquivo(const std::string& caminho);
void GravarArquivo(const std::string& caminho, const std::string& conteudo);

}  // namespace lumo::cli
