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
// mantém suas permissões; um novo nasce com as que a umask do processo deixa (0666 menos ela).
// Na primeira gravação numa pasta, os temporários que um processo morto no meio deixou lá
// são arrumados (ArrumarTemporariosAbandonados).
void GravarArquivoAtomico(const std::filesystem::path& destino, std::string_view conteudo);

// Os temporários ".NOME.XXXXXX" de gravações interrompidas (nenhum processo vivo os segura):
// o que está inteiro e não chegou a tomar o lugar de NOME passa a ser NOME; os demais saem.
void ArrumarTemporariosAbandonados(const std::filesystem::path& pasta);

// Um nome vindo de fora (número de recibo, identificador de uma resposta) reduzido a nome de
// arquivo simples: o que não é letra, dígito, "-", "_" ou "." vira "_", e nenhum ponto no
// começo. Nunca aponta para outra pasta.
std::string NomeDeArquivoSimples(std::string_view nome);

// Pasta temporária só deste processo (mkdtemp, modo 0700), apagada com o que tiver quando o
// objeto some.
class TPastaTemporaria {
  public:
    explicit TPastaTemporaria(std::string_view prefixo);
    ~TPastaTemporaria();
    TPastaTemporaria(const TPastaTemporaria&) = delete;
    TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;
    const std::filesystem::path& Caminho() const { return FCaminho; }

  private:
    std::filesystem::path FCaminho;
};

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
