#pragma once

// Gravação de arquivo que nunca deixa um documento pela metade: o conteúdo vai para um
// temporário na mesma pasta, é levado ao disco e só então toma o lugar do arquivo. Uma
// queda no meio deixa o arquivo antigo ou o novo, nunca um vazio.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumo {

// Lança ELumoDFeException com o caminho e o erro do sistema. Um arquivo que já existia
// mantém suas permissões; um novo nasce com 0644.
void GravarArquivoAtomico(const std::filesystem::path& destino, std::string_view conteudo);

// Maior documento que se lê de um arquivo: bem acima do maior manifesto possível (o serviço
// recebe até 1 MB), e um limite para "/dev/zero" ou um arquivo errado.
inline constexpr std::size_t kMaiorArquivo = 64 * 1024 * 1024;

// O arquivo inteiro, em bytes. Lança ELumoDFeException quando não existe, é uma pasta, não
// pode ser lido ou passa de `limite` bytes.
std::string LerArquivoLimitado(const std::filesystem::path& caminho, std::size_t limite = kMaiorArquivo);

namespace teste {
// Chamado depois que o temporário está no disco e antes da troca (só para testes que
// simulam a queda do processo nesse instante).
extern void (*AntesDeTrocarArquivo)();
}  // namespace teste

}  // namespace lumo
