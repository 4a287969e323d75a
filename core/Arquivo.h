#pragma once

// Gravação de arquivo que nunca deixa um documento pela metade: o conteúdo vai para um
// temporário na mesma pasta, é levado ao disco e só então toma o lugar do arquivo. Uma
// queda no meio deixa o arquivo antigo ou o novo, nunca um vazio.

#include <filesystem>
#include <string_view>

namespace lumo {

// Lança ELumoDFeException com o caminho e o erro do sistema. Um arquivo que já existia
// mantém suas permissões; um novo nasce com 0644.
void GravarArquivoAtomico(const std::filesystem::path& destino, std::string_view conteudo);

namespace teste {
// Chamado depois que o temporário está no disco e antes da troca (só para testes que
// simulam a queda do processo nesse instante).
extern void (*AntesDeTrocarArquivo)();
}  // namespace teste

}  // namespace lumo
