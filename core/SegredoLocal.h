#pragma once

// Senhas guardadas em arquivos de configuração de modo que só o mesmo usuário, no mesmo
// computador, as leia de volta: AES-256-GCM com uma chave aleatória do usuário, guardada
// num arquivo que só ele lê (0600, na pasta de configuração dele). O valor guardado leva
// um prefixo de versão; o que não o tem é texto de antes e vale como está.

#include <optional>
#include <string>

namespace lumo {

inline constexpr const char* kPrefixoSegredo = "LUMO-AES256GCM-1:";

// $XDG_CONFIG_HOME/lumo-mdfe/chave-local (ou ~/.config/...).
std::string ArquivoDaChaveLocal();

// O texto protegido (vazio fica vazio). Cria a chave na primeira vez; lança
// ELumoDFeException quando não consegue criá-la ou lê-la.
std::string ProtegerSegredo(const std::string& texto, const std::string& arquivoChave = ArquivoDaChaveLocal());
// O texto de volta. Sem o prefixo, o próprio valor (arquivo antigo, em claro). Protegido
// com outra chave (outro usuário, outro computador) ou alterado: vazio.
std::optional<std::string> RevelarSegredo(const std::string& guardado,
                                          const std::string& arquivoChave = ArquivoDaChaveLocal());

}  // namespace lumo
