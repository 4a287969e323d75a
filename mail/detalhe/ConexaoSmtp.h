#pragma once

// Uma conexão SMTP sobre TCP, com TLS desde o primeiro byte ou depois do STARTTLS. O
// certificado do servidor é sempre verificado: raízes do sistema, a AC opcional e o
// nome do servidor.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::mail {

class ESmtp : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// O TLS pedido não existe neste servidor: tentar de novo não adianta.
class ESmtpSemTls : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TRespostaSmtp {
    int Codigo = 0;
    std::vector<std::string> Linhas;  // sem o código
    std::string Texto;                // a resposta como veio, linhas unidas por CR LF
    bool Positiva() const { return Codigo >= 200 && Codigo < 400; }
};

class TConexaoSmtp {
  public:
    // Lança ESmtp com o erro do socket ou do TLS.
    // versaoTls: 0 negocia a maior que os dois lados aceitam; senão a versão exata da
    // OpenSSL (TLS1_2_VERSION...).
    TConexaoSmtp(const std::string& servidor, const std::string& porta, bool tlsImediato, int timeoutMs,
                 const std::string& arquivoCA, int versaoTls = 0);
    ~TConexaoSmtp();
    TConexaoSmtp(const TConexaoSmtp&) = delete;
    TConexaoSmtp& operator=(const TConexaoSmtp&) = delete;

    TRespostaSmtp LerResposta();
    TRespostaSmtp Comando(const std::string& linha);
    void Escrever(const std::string& dados);
    // Negocia o TLS sobre a conexão aberta (depois do 220 do STARTTLS).
    void IniciarTls();
    bool ComTls() const;

  private:
    struct TEstado;
    std::unique_ptr<TEstado> F;
    std::string LerLinha();
};

}  // namespace lumo::mail
