#include "mail/detalhe/ConexaoSmtp.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "core/Posse.h"
#include "core/Texto.h"

namespace lumo::mail {

namespace {

constexpr int kPrazoPadraoMs = 30000;

std::string ErroOpenSsl(const std::string& prefixo) {
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    char texto[256] = "";
    if (codigo != 0) ERR_error_string_n(codigo, texto, sizeof texto);
    return prefixo + (codigo != 0 ? std::string(": ") + texto : std::string());
}

}  // namespace

struct TConexaoSmtp::TEstado {
    std::string servidor, arquivoCA;
    int versaoTls = 0;
    TPosse<BIO, BIO_free_all> bio;
    TPosse<SSL_CTX, SSL_CTX_free> contexto;
    bool tls = false;
    std::string pendente;
};

TConexaoSmtp::TConexaoSmtp(const std::string& servidor, const std::string& porta, bool tlsImediato, int timeoutMs,
                           const std::string& arquivoCA, int versaoTls)
    : F(std::make_unique<TEstado>()) {
    F->servidor = servidor;
    F->arquivoCA = arquivoCA;
    F->versaoTls = versaoTls;
    F->bio.reset(BIO_new_connect((servidor + ":" + (porta.empty() ? std::string("25") : porta)).c_str()));
    if (!F->bio || BIO_do_connect(F->bio.get()) <= 0) throw ESmtp(ErroOpenSsl("Falha ao conectar em " + servidor));
    // Sem prazo configurado (0 ou negativo), o padrão: um servidor calado nunca prende o envio.
    const int prazo = timeoutMs > 0 ? timeoutMs : kPrazoPadraoMs;
    int fd = -1;
    BIO_get_fd(F->bio.get(), &fd);
    const timeval limite{prazo / 1000, (prazo % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
    if (tlsImediato) IniciarTls();
}

TConexaoSmtp::~TConexaoSmtp() = default;

bool TConexaoSmtp::ComTls() const {
    return F->tls;
}

void TConexaoSmtp::IniciarTls() {
    // O que o servidor mandou antes do aperto de mão não é resposta de nada que vem depois
    // (texto injetado em claro seria lido como resposta protegida).
    F->pendente.clear();
    F->contexto.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* ctx = F->contexto.get();
    if (!ctx) throw ESmtp(ErroOpenSsl("Falha ao preparar o TLS"));
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    if (F->versaoTls != 0) {
        SSL_CTX_set_min_proto_version(ctx, F->versaoTls);
        SSL_CTX_set_max_proto_version(ctx, F->versaoTls);
    }
    SSL_CTX_set_default_verify_paths(ctx);
    if (!F->arquivoCA.empty() && SSL_CTX_load_verify_locations(ctx, F->arquivoCA.c_str(), nullptr) != 1)
        throw ESmtp(ErroOpenSsl("Falha ao ler a AC " + F->arquivoCA));
    BIO* ssl = BIO_new_ssl(ctx, 1);
    SSL* s = nullptr;
    BIO_get_ssl(ssl, &s);
    // O nome (ou o IP) do servidor precisa constar do certificado.
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(s), F->servidor.c_str()) != 1) {
        SSL_set_tlsext_host_name(s, F->servidor.c_str());
        SSL_set1_host(s, F->servidor.c_str());
    }
    BIO* cadeia = BIO_push(ssl, F->bio.release());
    F->bio.reset(cadeia);
    if (BIO_do_handshake(cadeia) <= 0) throw ESmtp(ErroOpenSsl("Falha no TLS com " + F->servidor));
    F->tls = true;
}

void TConexaoSmtp::Escrever(const std::string& dados) {
    std::size_t enviado = 0;
    while (enviado < dados.size()) {
        const int n = BIO_write(F->bio.get(), dados.data() + enviado, static_cast<int>(dados.size() - enviado));
        if (n <= 0) throw ESmtp(ErroOpenSsl("Falha ao enviar para " + F->servidor));
        enviado += static_cast<std::size_t>(n);
    }
    BIO_flush(F->bio.get());
}

std::string TConexaoSmtp::LerLinha() {
    for (;;) {
        const auto fim = F->pendente.find("\r\n");
        if (fim != std::string::npos) {
            std::string linha = F->pendente.substr(0, fim);
            F->pendente.erase(0, fim + 2);
            return linha;
        }
        char buf[4096];
        const int n = BIO_read(F->bio.get(), buf, sizeof buf);
        if (n <= 0) throw ESmtp(ErroOpenSsl("Conexão encerrada por " + F->servidor));
        F->pendente.append(buf, static_cast<std::size_t>(n));
    }
}

// Resposta de uma ou mais linhas ("250-..." até "250 ...").
TRespostaSmtp TConexaoSmtp::LerResposta() {
    TRespostaSmtp r;
    for (;;) {
        const std::string linha = LerLinha();
        r.Texto += (r.Texto.empty() ? "" : "\r\n") + linha;
        if (linha.size() < 3 || !SaoDigitos(linha.substr(0, 3))) throw ESmtp("Resposta SMTP inválida: " + linha);
        r.Codigo = std::stoi(linha.substr(0, 3));
        r.Linhas.push_back(linha.size() > 4 ? linha.substr(4) : std::string());
        if (linha.size() < 4 || linha[3] != '-') return r;
    }
}

TRespostaSmtp TConexaoSmtp::Comando(const std::string& linha) {
    Escrever(linha + "\r\n");
    return LerResposta();
}

}  // namespace lumo::mail
