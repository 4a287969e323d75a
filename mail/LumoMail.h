#pragma once

// Componente de e-mail: monta a mensagem MIME (corpos, anexos, destinatários, cópias,
// confirmações) e a envia por SMTP, cada passo do protocolo tentado Attempts vezes.

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ListaObjetos.h"
#include "engine/Correio.h"
#include "mail/FilaDeEnvios.h"
#include "security/TiposSSL.h"

namespace lumo {

enum class TMailStatus {
    pmsStartProcess,
    pmsConfigHeaders,
    pmsAddingMimeParts,
    pmsLoginSMTP,
    pmsStartSends,
    pmsSendTo,
    pmsSendCC,
    pmsSendBCC,
    pmsSendReplyTo,
    pmsSendData,
    pmsLogoutSMTP,
    pmsDone,
    pmsError
};
enum class TMessPriority { MP_unknown, MP_low, MP_normal, MP_high };
enum class TMailAttachmentDisposition { adAttachment, adInline };

struct TMailAttachment {
    std::string FileName;
    std::string Description;
    std::string Conteudo;  // o conteúdo inteiro, em memória
    TMailAttachmentDisposition Disposition = TMailAttachmentDisposition::adInline;
};
using TMailAttachments = TLumoObjectList<TMailAttachment>;

// Erro do componente; `lancar` falso no gancho descarta o erro.
using TMailException = std::function<void(const std::exception& erro, bool& lancar)>;

class TLumoMail : public TLumoMailBase {
  public:
    std::string Host, Port, Username, Password;
    // Mecanismo do AUTH quando há usuário: "PLAIN" (SASL) ou "LOGIN".
    std::string MecanismoAuth = "PLAIN";
    bool SetSSL = false;
    TSSLType SSLType = TSSLType::LT_all;
    bool SetTLS = false;
    TMessPriority Priority = TMessPriority::MP_normal;
    bool ReadingConfirmation = false;
    bool DeliveryConfirmation = false;
    bool IsHTML = false;
    // Send() sem argumento envia em segundo plano.
    bool UseThread = false;
    int TimeOut = 0;
    int Attempts() const { return FAttempts; }
    void SetAttempts(int valor) { FAttempts = valor < 1 ? 1 : valor; }
    std::string From, FromName, Subject;
    std::string DefaultCharset = "utf-8";
    // Raízes confiáveis além das do sistema, para servidores privados e testes.
    std::string ArquivoCA;

    std::vector<std::string> Body, AltBody;
    TMailAttachments Attachments;
    std::vector<std::string> BCC, ReplyTo;
    const std::string& GetLastSmtpError() const { return FUltimoErro; }

    std::function<void(TLumoMail&)> OnBeforeMailProcess, OnAfterMailProcess;
    std::function<void(TLumoMail&, TMailStatus)> OnMailProcess;
    TMailException OnMailException;

    void AddAddress(const std::string& email, const std::string& nome = "") override;
    void AddCC(const std::string& email, const std::string& nome = "") override;
    void AddReplyTo(const std::string& email, const std::string& nome = "") override;
    void AddBCC(const std::string& email) override;
    void AddAttachment(const std::string& arquivo, const std::string& descricao = "") override;
    void AddAttachment(const std::string& arquivo, const std::string& descricao, TMailAttachmentDisposition disposicao);
    void AddAttachment(std::istream& conteudo, const std::string& descricao) override;
    void AddAttachment(std::istream& conteudo, const std::string& descricao, TMailAttachmentDisposition disposicao);
    void ClearAttachments() override { Attachments.Clear(); }
    void Clear() override;
    void SetSubject(const std::string& assunto) override { Subject = assunto; }
    void SetBody(const std::string& corpo) override;
    void SetAltBody(const std::string& corpo) override;

    // A mensagem codificada, guardada para SaveToStream e o envio.
    void BuildMimeMess();
    void SaveToFile(const std::string& arquivo);
    bool SaveToStream(std::ostream& saida) const;

    // Copia configurações, endereços, corpos, anexos e ganchos de outro componente.
    void Assign(const TLumoMail& origem);

    void Send() override { Send(UseThread); }
    // No fio de quem chama, ou numa cópia particular na fila de envios, com os ganchos
    // chamados pelos avisos da fila. Sem fila, o envio acontece no fio de quem chama.
    void Send(bool emSegundoPlano);
    void MailProcess(TMailStatus status);

    // A fila dos envios em segundo plano, do dono da execução (nula: nenhuma).
    void SetFilaDeEnvios(mail::TFilaDeEnvios* fila) { FFilaDeEnvios = fila; }

    const std::vector<std::string>& To() const { return FTo; }
    const std::vector<std::string>& CC() const { return FCC; }

  private:
    void Falhar(const std::string& mensagem);
    // Lança ESmtp quando um endereço (ou o nome do remetente) não pode ir ao servidor.
    void ExigirEnderecos() const;
    void EnviarAgora();
    void EnviarNoFio();
    void EmSegundoPlano();
    void RetransmitirGanchos(mail::TFilaDeEnvios& fila);
    std::shared_ptr<TLumoMail> Retrato() const;

    int FAttempts = 3;
    std::vector<std::string> FTo, FCC;
    std::string FMensagem, FUltimoErro;
    mail::TFilaDeEnvios* FFilaDeEnvios = nullptr;
};

// Separa os endereços pela regra do componente: com nome, uma entrada "\"nome\" <email>";
// sem nome, o texto partido no primeiro de ";", "," ou "|" que aparecer.
std::vector<std::string> EntradasDeEndereco(const std::string& email, const std::string& nome);

}  // namespace lumo
