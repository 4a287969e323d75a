#pragma once

// Leitura da resposta SOAP: o conteúdo do elemento de resultado e a decodificação
// das referências de caractere que os serviços costumam mandar.

#include <string>

namespace lumo {

// Conteúdo do primeiro <nome ...>...</nome> (sem caixa); sem o par, tenta de novo com o
// prefixo de namespace do primeiro ":nome". Nada achado: vazio.
std::string ExtrairConteudoTag(const std::string& texto, const std::string& nome);

// Resultado escapado (começa por "&lt;") é decodificado por inteiro; XML cru só perde as
// entidades das letras acentuadas, que o XML não conhece, para que "&amp;" e afins do
// texto continuem válidos.
std::string DecodificarEntidades(const std::string& texto);

}  // namespace lumo
