/*
 * Encrypts short texts under a key kept in a file and turns them back. A protected value is the
 * prefix followed by the Base64 of nonce, ciphertext and tag, in that order, and both directions
 * rely on this layout and on the same three sizes. Protecting creates the key file when no key can
 * be read; revealing only reads it. A failed encryption throws, while a failed decryption gives
 * nullopt.
 */
#include "core/SegredoLocal.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/Posse.h"

namespace lumo {

namespace {

constexpr std::size_t kTamanhoChave = 32, kTamanhoNonce = 12, kTamanhoTag = 16;

using TContexto = TPosse<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;

TContexto NovoContexto() {
    TContexto ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw ELumoDFeException("Sem memória para a cifra da senha");
    return ctx;
}

const unsigned char* U(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* U(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// Cria a chave com O_EXCL: dois processos ao mesmo tempo não ficam com chaves diferentes.
void CriarChave(const std::filesystem::path& arquivo) {
    // Errors of these two steps are not tested here: if the folder is missing, the open below
    // fails and reports it.
    std::error_code erro;
    std::filesystem::create_directories(arquivo.parent_path(), erro);
    ::chmod(arquivo.parent_path().c_str(), 0700);
    std::string chave(kTamanhoChave, '\0');
    if (RAND_bytes(U(chave), static_cast<int>(chave.size())) != 1)
        throw ELumoDFeException("Não foi possível sortear a chave das senhas");
    TDescritor d{::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (!d) {
        // Another process created the file first. Its key stays, and the caller reads that one
        // instead of the key drawn here.
        if (errno == EEXIST) return;
        throw ELumoDFeException("Não foi possível criar a chave das senhas em " + arquivo.string());
    }
    // A short write counts as a failure. The fsync puts the key on disk before any text is
    // encrypted with it, since losing the key would make that text unreadable.
    if (::write(d.Valor(), chave.data(), chave.size()) != static_cast<ssize_t>(chave.size()) || ::fsync(d.Valor()) != 0)
        throw ELumoDFeException("Não foi possível gravar a chave das senhas em " + arquivo.string());
}

std::optional<std::string> LerChave(const std::filesystem::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) return std::nullopt;
    std::string chave((std::istreambuf_iterator<char>(entrada)), {});
    // The cipher reads 32 bytes from the pointer it gets, so a file of any other size counts as
    // having no key.
    if (chave.size() != kTamanhoChave) return std::nullopt;
    return chave;
}

}  // namespace

std::string ArquivoDaChaveLocal() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME the path becomes relative to the
    // current folder.
    const std::filesystem::path base =
        xdg && *xdg ? std::filesystem::path(xdg) : std::filesystem::path(home ? home : ".") / ".config";
    return (base / "lumo-mdfe" / "chave-local").string();
}

std::string ProtegerSegredo(const std::string& texto, const std::string& arquivoChave) {
    if (texto.empty()) return {};
    auto chave = LerChave(arquivoChave);
    // The key is read back from the file, so the one in use is the one stored. If the file exists
    // with a wrong size, CriarChave leaves it untouched and the second read fails, which leads to
    // the exception.
    if (!chave) {
        CriarChave(arquivoChave);
        chave = LerChave(arquivoChave);
    }
    if (!chave) throw ELumoDFeException("A chave das senhas em " + arquivoChave + " não pode ser lida");
    // GCM adds no padding, so the ciphertext is as long as the text. The nonce is drawn anew on
    // each call because repeating one under the same key breaks GCM; the same text therefore gives
    // different results.
    std::string nonce(kTamanhoNonce, '\0'), cifra(texto.size(), '\0'), tag(kTamanhoTag, '\0');
    if (RAND_bytes(U(nonce), static_cast<int>(nonce.size())) != 1)
        throw ELumoDFeException("Não foi possível sortear o nonce da senha");
    const TContexto ctx = NovoContexto();
    int n = 0, fim = 0;
    // The order matters: the tag exists only after the final step, and the first failure stops the
    // chain.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(*chave), U(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), U(cifra), &n, U(texto), static_cast<int>(texto.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), U(cifra) + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), U(tag)) != 1)
        throw ELumoDFeException("Falha ao proteger a senha");
    // A text of 5 bytes gives 12 + 5 + 16 = 33 bytes, or 44 Base64 characters after the prefix.
    return kPrefixoSegredo + CodificarBase64(nonce + cifra + tag);
}

std::optional<std::string> RevelarSegredo(const std::string& guardado, const std::string& arquivoChave) {
    const std::string prefixo = kPrefixoSegredo;
    if (guardado.rfind(prefixo, 0) != 0) return guardado;
    const std::string dados = DecodificarBase64(std::string_view(guardado).substr(prefixo.size()));
    const auto chave = LerChave(arquivoChave);
    // Without the size test, the subtractions below would wrap around on short data.
    if (!chave || dados.size() < kTamanhoNonce + kTamanhoTag) return std::nullopt;
    const std::string nonce = dados.substr(0, kTamanhoNonce);
    std::string tag = dados.substr(dados.size() - kTamanhoTag);
    const std::string cifra = dados.substr(kTamanhoNonce, dados.size() - kTamanhoNonce - kTamanhoTag);
    std::string texto(cifra.size(), '\0');
    const TContexto ctx = NovoContexto();
    int n = 0, fim = 0;
    // The expected tag has to be set before the final step, which compares it. Until that succeeds
    // the decrypted bytes are unverified, so they are dropped on failure.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(*chave), U(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), U(texto), &n, U(cifra), static_cast<int>(cifra.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), U(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), U(texto) + n, &fim) != 1)
        return std::nullopt;
    return texto;
}

}  // namespace lumo
