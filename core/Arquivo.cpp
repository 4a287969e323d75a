#include "core/Arquivo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Excecoes.h"
#include "core/Posse.h"

namespace lumo {

namespace teste {
void (*AntesDeTrocarArquivo)() = nullptr;
}  // namespace teste

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Falhar(const fs::path& destino, const std::string& etapa) {
    throw ELumoDFeException("Falha ao gravar " + destino.string() + " (" + etapa + "): " + std::strerror(errno));
}

// O temporário some se a troca não acontecer.
class TTemporario {
  public:
    explicit TTemporario(const fs::path& destino)
        : FNome(((destino.has_parent_path() ? destino.parent_path() : fs::path(".")) /
                 ("." + destino.filename().string() + ".XXXXXX"))
                    .string()),
          FDescritor(::mkstemp(FNome.data())) {}
    ~TTemporario() {
        if (!FTrocado) ::unlink(FNome.c_str());
    }
    TTemporario(const TTemporario&) = delete;
    TTemporario& operator=(const TTemporario&) = delete;

    int Descritor() const { return FDescritor.Valor(); }
    const std::string& Nome() const { return FNome; }
    bool Fechar() { return FDescritor.Fechar(); }
    void Trocado() { FTrocado = true; }

  private:
    std::string FNome;
    TDescritor FDescritor;
    bool FTrocado = false;
};

bool EscreverTudo(int fd, std::string_view conteudo) {
    while (!conteudo.empty()) {
        const ssize_t n = ::write(fd, conteudo.data(), conteudo.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        conteudo.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A troca de nome só fica no disco com a pasta sincronizada.
void SincronizarPasta(const fs::path& destino) {
    const fs::path pasta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    const TDescritor fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.Valor());
}

}  // namespace

std::string LerArquivoLimitado(const fs::path& caminho, std::size_t limite) {
    std::error_code erro;
    if (fs::is_directory(caminho, erro)) throw ELumoDFeException("É uma pasta, não um arquivo: " + caminho.string());
    const auto grandeDemais = [&] {
        return ELumoDFeException("Arquivo grande demais (mais de " + std::to_string(limite / (1024 * 1024)) +
                                 " MB): " + caminho.string());
    };
    // Um arquivo comum diz o tamanho antes de ser lido; um canal só lendo.
    const auto tamanho = fs::is_regular_file(caminho, erro) ? fs::file_size(caminho, erro) : 0;
    if (!erro && tamanho > limite) throw grandeDemais();
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) throw ELumoDFeException("Arquivo não encontrado: " + caminho.string());
    std::string conteudo;
    conteudo.reserve(erro ? 0 : static_cast<std::size_t>(tamanho));
    char bloco[65536];
    while (arquivo.read(bloco, sizeof bloco) || arquivo.gcount() > 0) {
        conteudo.append(bloco, static_cast<std::size_t>(arquivo.gcount()));
        if (conteudo.size() > limite) throw grandeDemais();
    }
    if (arquivo.bad()) throw ELumoDFeException("Falha ao ler " + caminho.string() + ": " + std::strerror(errno));
    return conteudo;
}

void GravarArquivoAtomico(const fs::path& destino, std::string_view conteudo) {
    TTemporario temporario(destino);
    if (temporario.Descritor() < 0) Falhar(destino, "temporário");
    struct stat atual {};
    const mode_t modo = ::stat(destino.c_str(), &atual) == 0 ? (atual.st_mode & 07777) : 0644;
    if (::fchmod(temporario.Descritor(), modo) != 0) Falhar(destino, "permissões");
    if (!EscreverTudo(temporario.Descritor(), conteudo)) Falhar(destino, "escrita");
    if (::fsync(temporario.Descritor()) != 0) Falhar(destino, "disco");
    if (!temporario.Fechar()) Falhar(destino, "fechamento");
    if (teste::AntesDeTrocarArquivo) teste::AntesDeTrocarArquivo();
    if (::rename(temporario.Nome().c_str(), destino.c_str()) != 0) Falhar(destino, "troca");
    temporario.Trocado();
    SincronizarPasta(destino);
}

}  // namespace lumo
