#include "core/Arquivo.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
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

fs::path PastaDe(const fs::path& destino) {
    return destino.has_parent_path() ? destino.parent_path() : fs::path(".");
}

// O temporário some se a troca não acontecer. Travado enquanto vive: outro processo sabe que
// ele não está abandonado.
class TTemporario {
  public:
    explicit TTemporario(const fs::path& destino)
        : FNome((PastaDe(destino) / ("." + destino.filename().string() + ".XXXXXX")).string()),
          FDescritor(::mkstemp(FNome.data())) {
        if (FDescritor) ::flock(FDescritor.Valor(), LOCK_EX | LOCK_NB);
    }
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
    const TDescritor fd(::open(PastaDe(destino).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.Valor());
}

// As permissões de um arquivo novo: as da umask do processo, lida sem mudá-la (mudá-la e
// voltar não é seguro com outros fios).
mode_t ModoDeArquivoNovo() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(linha.substr(6), nullptr, 8));
    return 0644;
}

// ".NOME.XXXXXX": o nome de um temporário de GravarArquivoAtomico; NOME, ou vazio quando não é.
std::string DestinoDoTemporario(const std::string& nome) {
    if (nome.size() < 9 || nome[0] != '.' || nome[nome.size() - 7] != '.') return {};
    for (std::size_t i = nome.size() - 6; i < nome.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(nome[i]))) return {};
    return nome.substr(1, nome.size() - 8);
}

// Um documento inteiro termina como começou: o XML com o fechamento do primeiro elemento, o PDF
// com "%%EOF". Gravado pela metade, não.
bool Inteiro(const std::string& conteudo) {
    const auto fim = conteudo.find_last_not_of(" \t\r\n");
    if (fim == std::string::npos) return false;
    const std::string_view texto(conteudo.data(), fim + 1);
    if (texto.starts_with("%PDF")) return texto.ends_with("%%EOF");
    std::size_t inicio = texto.find('<');
    while (inicio != std::string_view::npos && (texto.substr(inicio, 2) == "<?" || texto.substr(inicio, 2) == "<!"))
        inicio = texto.find('<', inicio + 1);
    if (inicio == std::string_view::npos) return false;
    const auto fimDoNome = texto.find_first_of(" \t\r\n/>", inicio + 1);
    const std::string_view raiz = texto.substr(inicio + 1, fimDoNome - inicio - 1);
    return !raiz.empty() && texto.ends_with("</" + std::string(raiz) + ">");
}

// Uma vez por pasta em cada processo.
void ArrumarNaPrimeiraVez(const fs::path& pasta) {
    static std::mutex trava;
    static std::set<std::string> arrumadas;
    std::error_code erro;
    const std::string chave = fs::weakly_canonical(pasta, erro).string();
    {
        const std::lock_guard guarda(trava);
        if (!arrumadas.insert(chave).second) return;
    }
    try {
        ArrumarTemporariosAbandonados(pasta);
    } catch (const std::exception&) {
        // arrumar é um favor: a gravação segue de todo jeito
    }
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

void ArrumarTemporariosAbandonados(const fs::path& pasta) {
    std::error_code erro;
    for (const auto& entrada : fs::directory_iterator(pasta, erro)) {
        const std::string nome = DestinoDoTemporario(entrada.path().filename().string());
        if (nome.empty() || !entrada.is_regular_file(erro)) continue;
        // Um recém-criado pode ainda não ter a trava de quem o grava.
        if (fs::file_time_type::clock::now() - entrada.last_write_time(erro) < std::chrono::minutes(1)) continue;
        const TDescritor fd(::open(entrada.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd || ::flock(fd.Valor(), LOCK_EX | LOCK_NB) != 0) continue;  // um processo vivo o está gravando
        const fs::path destino = pasta / nome;
        if (!fs::exists(destino, erro) && Inteiro(LerArquivoLimitado(entrada.path())))
            fs::rename(entrada.path(), destino, erro);
        else
            fs::remove(entrada.path(), erro);
    }
}

std::string NomeDeArquivoSimples(std::string_view nome) {
    std::string simples;
    for (const char c : nome) {
        const bool vale = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        simples += vale && !(c == '.' && simples.empty()) ? c : '_';
    }
    return simples.empty() ? "_" : simples;
}

TPastaTemporaria::TPastaTemporaria(std::string_view prefixo) {
    std::string modelo = (fs::temp_directory_path() / (std::string(prefixo) + "XXXXXX")).string();
    if (!::mkdtemp(modelo.data()))
        throw ELumoDFeException("Falha ao criar a pasta temporária " + modelo + ": " + std::strerror(errno));
    FCaminho = modelo;
}

TPastaTemporaria::~TPastaTemporaria() {
    std::error_code erro;
    fs::remove_all(FCaminho, erro);
}

void GravarArquivoAtomico(const fs::path& destino, std::string_view conteudo) {
    ArrumarNaPrimeiraVez(PastaDe(destino));
    TTemporario temporario(destino);
    if (temporario.Descritor() < 0) Falhar(destino, "temporário");
    struct stat atual {};
    const mode_t modo = ::stat(destino.c_str(), &atual) == 0 ? (atual.st_mode & 07777) : ModoDeArquivoNovo();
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
