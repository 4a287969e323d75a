#pragma once

// O servidor SMTP de teste (tests/mail/servidor-smtp.py, aiosmtpd) num processo filho,
// encerrado com o objeto: TLS implícito numa porta, STARTTLS com AUTH na outra e, na
// terceira, nada de TLS (cada AUTH que chega lá fica em auth.log da pasta).

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace lumo::teste {

class ServidorSmtp {
  public:
    ServidorSmtp(const std::filesystem::path& pasta, const std::filesystem::path& certificado,
                 const std::filesystem::path& chave, bool recusarLogin = false, const std::string& usuario = "lumo");
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    std::string PortaTls() const { return std::to_string(FPortaTls); }
    std::string PortaStartTls() const { return std::to_string(FPortaStartTls); }
    std::string PortaSemTls() const { return std::to_string(FPortaSemTls); }
    bool Pronto() const { return FPortaTls > 0; }

  private:
    pid_t FPid = -1;
    int FPortaTls = 0, FPortaStartTls = 0, FPortaSemTls = 0;
};

}  // namespace lumo::teste
