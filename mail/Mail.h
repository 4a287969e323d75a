#pragma once

// O remetente da aplicação: uma mensagem HTML com no máximo um anexo, para mandar o PDF
// do DAMDFE a um cliente. Conta das configurações; TLS e autenticação escolhidos na
// tela de busca; mensagens ao usuário pela interface que a aplicação fornece.

#include <functional>
#include <string>
#include <vector>

#include "mail/LumoMail.h"

namespace lumo {

struct TContaEmail {
    std::string Porta, Servidor, Usuario, Senha, ArquivoCA;
};

struct TSegurancaEmail {
    bool UsarTLS = false;          // "Usar TLS ao enviar e-mail": TLS desde o primeiro byte
    bool UsarSASL = false;         // "Usar SASL ao enviar e-mail"
    bool SemAutenticacao = false;  // "Não usar autenticação" (prevalece sobre o SASL)
};

class TMail {
  public:
    // Porta que não é número inteiro: a criação falha com o erro de conversão. Outros
    // erros de preparo viram a mensagem "Erro ao instanciar Email.".
    TMail(const TContaEmail& conta, const TSegurancaEmail& seguranca,
          std::function<void(const std::string&)> mostrarMensagem);

    std::string FromAddress, FromName, ReplyToAddress, RecipientsAddress, Subject, Body;
    std::vector<std::string> Attachments;  // os que não existem ficam de fora

    // Verdadeiro quando a mensagem foi aceita pelo servidor; toda falha (a recusa do usuário
    // e da senha também) vira mensagem e dá falso.
    bool Send();

    int Port() const { return FPorta; }
    const TLumoMail& Componente() const { return FSmtp; }

  private:
    int FPorta = 0;
    TLumoMail FSmtp;
    std::function<void(const std::string&)> FMostrar;
};

}  // namespace lumo
