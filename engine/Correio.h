#pragma once

// O que o motor pede de um componente de e-mail: montar a mensagem e enviá-la. O
// componente de e-mail implementa; o vínculo com o motor se desfaz quando ele some.

#include <istream>
#include <string>
#include <vector>

namespace lumo {

class TLumoDFe;

class TLumoMailBase {
  public:
    TLumoMailBase() = default;
    virtual ~TLumoMailBase();
    TLumoMailBase(const TLumoMailBase&) = delete;
    TLumoMailBase& operator=(const TLumoMailBase&) = delete;

    // Remove anexos, destinatários, cópias, assunto e corpos.
    virtual void Clear() = 0;
    virtual void ClearAttachments() = 0;
    virtual void AddAddress(const std::string& email, const std::string& nome = "") = 0;
    virtual void AddCC(const std::string& email, const std::string& nome = "") = 0;
    virtual void AddReplyTo(const std::string& email, const std::string& nome = "") = 0;
    virtual void AddBCC(const std::string& email) = 0;
    virtual void AddAttachment(const std::string& arquivo, const std::string& descricao = "") = 0;
    // Anexa todo o conteúdo do fluxo.
    virtual void AddAttachment(std::istream& conteudo, const std::string& descricao) = 0;
    virtual void SetSubject(const std::string& assunto) = 0;
    virtual void SetBody(const std::string& corpo) = 0;
    virtual void SetAltBody(const std::string& corpo) = 0;
    virtual void Send() = 0;

  private:
    friend class TLumoDFe;
    std::vector<TLumoDFe*> FMotores;  // motores que apontam para este componente
};

}  // namespace lumo
