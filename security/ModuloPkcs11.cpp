/*
 * Loads PKCS#11 modules through libp11, lists their slots, logs in to tokens and picks the
 * certificates that have a key. A module is obtained through Abrir, which shares one instance per
 * path; Tokens then gives the usable slots, Entrar presents the PIN and CertificadosComChave reads
 * the token's objects. Slot pointers belong to the module's current list and die when it is
 * released.
 */
#include "security/detalhe/ModuloPkcs11.h"

#include <openssl/err.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "core/Excecoes.h"
#include "security/detalhe/P11SobDemanda.h"

namespace lumo::pkcs11 {

namespace {

// Códigos do padrão PKCS#11 que a libp11 devolve como motivo do erro.
constexpr int kPinIncorreto = 0xA0;
constexpr int kPinBloqueado = 0xA4;

const char* const kPinErrado = "O cartão não pode ser acessado porque o PIN errado foi apresentado.";
const char* const kPinEsgotado =
    "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi atingido";

// O token só diz "poucas" ou "última"; o número exato de tentativas ele não conta.
std::string Tentativas(const PKCS11_TOKEN& token) {
    if (token.userPinFinalTry) return " Resta uma tentativa antes do bloqueio.";
    if (token.userPinCountLow) return " Restam poucas tentativas antes do bloqueio.";
    return "";
}

bool MesmoId(const unsigned char* a, std::size_t na, const unsigned char* b, std::size_t nb) {
    return na == nb && std::memcmp(a, b, na) == 0;
}

template <class Lista>
bool TemId(const Lista* itens, unsigned int n, const PKCS11_CERT& certificado) {
    // With n equal to zero the range is empty, so a null list is fine.
    return std::any_of(itens, itens + n, [&](const auto& item) {
        return MesmoId(item.id, item.id_len, certificado.id, certificado.id_len);
    });
}

}  // namespace

std::shared_ptr<TModulo> TModulo::Abrir(const std::string& caminho) {
    static std::mutex trava;
    static std::map<std::string, std::weak_ptr<TModulo>> abertos;
    const std::string nome = caminho.empty() ? kModuloPadrao : caminho;
    std::lock_guard guarda(trava);
    // The map holds weak references: the module is unloaded when its last user lets go, and the
    // next call loads it again. The lock covers the load too, so two threads cannot load the same
    // path twice.
    if (auto aberto = abertos[nome].lock()) return aberto;
    auto modulo = std::make_shared<TModulo>(TSoAbrir{}, nome);
    abertos[nome] = modulo;
    return modulo;
}

TModulo::TModulo(TSoAbrir, const std::string& caminho) : FCaminho(caminho) {
    FContexto = p11::P11().CTX_new();
    if (!FContexto) throw std::bad_alloc();
    if (p11::P11().CTX_load(FContexto, FCaminho.c_str()) != 0) {
        ERR_clear_error();
        // The destructor does not run when a constructor throws, so the context is freed here.
        p11::P11().CTX_free(FContexto);
        throw ELumoDFeException("Módulo PKCS#11 não pôde ser carregado: " + FCaminho);
    }
    Listar();
}

TModulo::~TModulo() {
    // The slots go first, while the module that supplied them is still loaded.
    Soltar();
    p11::P11().CTX_unload(FContexto);
    p11::P11().CTX_free(FContexto);
}

void TModulo::Listar() {
    if (p11::P11().enumerate_slots(FContexto, &FSlots, &FQuantos) != 0) {
        ERR_clear_error();
        // A failed listing becomes an empty one, which Tokens reports as no token found.
        FSlots = nullptr;
        FQuantos = 0;
    }
}

void TModulo::Soltar() {
    if (FSlots) p11::P11().release_all_slots(FContexto, FSlots, FQuantos);
    FSlots = nullptr;
    FQuantos = 0;
}

std::vector<PKCS11_SLOT*> TModulo::Tokens() const {
    std::vector<PKCS11_SLOT*> tokens;
    for (unsigned int i = 0; i < FQuantos; ++i)
        if (FSlots[i].token && FSlots[i].token->initialized) tokens.push_back(&FSlots[i]);
    if (tokens.empty())
        throw ELumoDFeException("Nenhum token ou cartão com certificado encontrado pelo módulo PKCS#11: " + FCaminho);
    return tokens;
}

// Returns at once if the token needs no login or is already logged in, so the PIN is not presented
// again. With reler the list is rebuilt after a refusal and slot, passed by reference, is moved to
// the new entry; other pointers into the old list are no longer valid.
void TModulo::Entrar(PKCS11_SLOT*& slot, const std::string& pin, bool reler) {
    if (!slot->token->loginRequired) return;
    int dentro = 0;
    if (p11::P11().is_logged_in(slot, 0, &dentro) == 0 && dentro) return;
    if (slot->token->userPinLocked) throw ELumoDFeException(kPinEsgotado);
    if (pin.empty())
        throw ELumoDFeException("Informe o PIN do token \"" + std::string(slot->token->label) +
                                "\" no campo da senha do certificado");
    if (p11::P11().login(slot, 0, pin.c_str()) == 0) return;
    // Read before the queue is cleared and before the relisting, which may record errors of its
    // own.
    const int motivo = ERR_GET_REASON(ERR_peek_last_error());
    ERR_clear_error();
    if (reler) {
        // The index is taken while the old list exists; after Soltar the pointer has nothing to be
        // measured against. Rereading brings the token's current PIN flags for the messages below.
        const auto posicao = slot - FSlots;
        Soltar();
        Listar();
        if (posicao >= static_cast<long>(FQuantos) || !FSlots[posicao].token)
            throw ELumoDFeException("O token foi removido durante a entrada do PIN");
        slot = &FSlots[posicao];
    }
    if (motivo == kPinBloqueado || slot->token->userPinLocked) throw ELumoDFeException(kPinEsgotado);
    if (motivo == kPinIncorreto) throw ELumoDFeException(kPinErrado + Tentativas(*slot->token));
    throw ELumoDFeException("Falha na entrada do PIN do token \"" + std::string(slot->token->label) +
                            "\" (código PKCS#11 " + std::to_string(motivo) + ")");
}

std::vector<PKCS11_CERT*> CertificadosComChave(PKCS11_TOKEN* token) {
    PKCS11_CERT* certificados = nullptr;
    PKCS11_KEY *privadas = nullptr, *publicas = nullptr;
    unsigned int nc = 0, npriv = 0, npub = 0;
    if (p11::P11().enumerate_certs(token, &certificados, &nc) != 0) nc = 0;
    if (p11::P11().enumerate_keys(token, &privadas, &npriv) != 0) npriv = 0;
    if (p11::P11().enumerate_public_keys(token, &publicas, &npub) != 0) npub = 0;
    ERR_clear_error();
    std::vector<PKCS11_CERT*> comChave;
    // A public key with the same id is enough, because a token may hide its private keys until
    // login. The returned pointers belong to the token's own list.
    for (unsigned int i = 0; i < nc; ++i)
        if (certificados[i].x509 && (TemId(privadas, npriv, certificados[i]) || TemId(publicas, npub, certificados[i])))
            comChave.push_back(&certificados[i]);
    return comChave;
}

}  // namespace lumo::pkcs11
