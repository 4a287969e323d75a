#include "mail/LumoMail.h"

#include <openssl/ssl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#include "core/DataHora.h"
#include "core/Hash.h"
#include "core/Texto.h"
#include "mail/detalhe/ConexaoSmtp.h"
#include "mail/detalhe/MensagemMime.h"

namespace lumo {

namespace {

std::string Juntar(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += (texto.empty() ? "" : "\r\n") + l;
    return texto;
}

std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::stringstream entrada(texto);
    for (std::string l; std::getline(entrada, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(l);
    }
    return linhas;
}

// Endereço entre "<" e ">", aparado; sem os sinais, o texto todo.
std::string SoEndereco(const std::string& entrada) {
    const auto abre = entrada.find('<');
    const auto fecha = entrada.find('>', abre == std::string::npos ? 0 : abre);
    if (abre == std::string::npos || fecha == std::string::npos) return Aparar(entrada);
    return Aparar(entrada.substr(abre + 1, fecha - abre - 1));
}

// Um endereço que vai a um comando do protocolo ou a um cabeçalho: nenhuma quebra de linha
// (acrescentaria um destinatário oculto ou um cabeçalho) e a forma local@domínio, sem brancos
// nem sinais de marcação.
void ExigirEndereco(const std::string& entrada, const std::string& papel) {
    if (entrada.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw mail::ESmtp("Endereço de e-mail recusado (" + papel + "): tem quebra de linha.");
    static const std::regex forma(R"([^\s<>()\[\],;:"@\\]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?)");
    const std::string endereco = SoEndereco(entrada);
    if (!std::regex_match(endereco, forma))
        throw mail::ESmtp("Endereço de e-mail recusado (" + papel + "): \"" + endereco +
                          "\" não é um endereço válido.");
}

// Versão exata do TLS pelo tipo (0: negociada). SSL 2 e 3 não existem mais na OpenSSL 3.
int VersaoTls(TSSLType tipo) {
    switch (tipo) {
        case TSSLType::LT_TLSv1:
            return TLS1_VERSION;
        case TSSLType::LT_TLSv1_1:
            return TLS1_1_VERSION;
        case TSSLType::LT_TLSv1_2:
            return TLS1_2_VERSION;
        case TSSLType::LT_TLSv1_3:
            return TLS1_3_VERSION;
        case TSSLType::LT_SSLv2:
        case TSSLType::LT_SSLv3:
            throw mail::ESmtp("SMTP Error: OpenSSL 3 não suporta SSL 2 nem SSL 3");
        default:
            return 0;
    }
}

// Um passo do protocolo, tentado até `tentativas` vezes; as respostas distintas dos
// fracassos vão para a mensagem final.
template <class Passo>
void Tentar(int tentativas, const std::string& mensagem, Passo passo) {
    std::string coletado;
    for (int i = 1; i <= tentativas; ++i) {
        std::string resposta;
        try {
            if (passo(resposta)) return;
        } catch (const mail::ESmtp& e) {
            resposta = e.what();
        }
        if (!Aparar(resposta).empty() && coletado.find(resposta) == std::string::npos)
            coletado += (coletado.empty() ? "" : "\r\n") + resposta;
    }
    throw mail::ESmtp(mensagem + coletado);
}

}  // namespace

std::vector<std::string> EntradasDeEndereco(const std::string& email, const std::string& nome) {
    if (!Aparar(nome).empty()) return {"\"" + Aparar(nome) + "\" <" + Aparar(email) + ">"};
    const std::string texto = Aparar(email);
    for (const char separador : {';', ',', '|'}) {
        if (texto.find(separador) == std::string::npos) continue;
        std::vector<std::string> partes;
        std::stringstream entrada(texto);
        for (std::string parte; std::getline(entrada, parte, separador);)
            if (!Aparar(parte).empty()) partes.push_back(Aparar(parte));
        return partes;
    }
    return {texto};
}

void TLumoMail::AddAddress(const std::string& email, const std::string& nome) {
    for (auto& e : EntradasDeEndereco(email, nome)) FTo.push_back(e);
}

void TLumoMail::AddCC(const std::string& email, const std::string& nome) {
    for (auto& e : EntradasDeEndereco(email, nome)) FCC.push_back(e);
}

void TLumoMail::AddReplyTo(const std::string& email, const std::string& nome) {
    for (auto& e : EntradasDeEndereco(email, nome)) ReplyTo.push_back(e);
}

void TLumoMail::AddBCC(const std::string& email) {
    for (auto& e : EntradasDeEndereco(email, "")) BCC.push_back(e);
}

void TLumoMail::AddAttachment(const std::string& arquivo, const std::string& descricao) {
    AddAttachment(arquivo, descricao, TMailAttachmentDisposition::adInline);
}

void TLumoMail::AddAttachment(const std::string& arquivo, const std::string& descricao,
                              TMailAttachmentDisposition disposicao) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!std::filesystem::is_regular_file(arquivo) || !entrada) return Falhar("Add Attachment: File not Exists.");
    TMailAttachment& a = Attachments.New();
    a.FileName = arquivo;
    a.Description = descricao.empty() ? std::filesystem::path(arquivo).filename().string() : descricao;
    a.Disposition = disposicao;
    a.Conteudo.assign(std::istreambuf_iterator<char>(entrada), {});
}

void TLumoMail::AddAttachment(std::istream& conteudo, const std::string& descricao) {
    AddAttachment(conteudo, descricao, TMailAttachmentDisposition::adInline);
}

void TLumoMail::AddAttachment(std::istream& conteudo, const std::string& descricao,
                              TMailAttachmentDisposition disposicao) {
    TMailAttachment& a = Attachments.New();
    a.Description = descricao.empty() ? "file_" + TDataHora::Agora().Formatar("hhnnss") : descricao;
    a.FileName = a.Description;
    a.Disposition = disposicao;
    conteudo.clear();
    conteudo.seekg(0);
    a.Conteudo.assign(std::istreambuf_iterator<char>(conteudo), {});
}

void TLumoMail::SetBody(const std::string& corpo) {
    Body = Linhas(corpo);
}
void TLumoMail::SetAltBody(const std::string& corpo) {
    AltBody = Linhas(corpo);
}

void TLumoMail::Clear() {
    ClearAttachments();
    FTo.clear();
    FCC.clear();
    ReplyTo.clear();
    BCC.clear();
    Subject.clear();
    Body.clear();
    AltBody.clear();
}

void TLumoMail::MailProcess(TMailStatus status) {
    if (OnMailProcess) OnMailProcess(*this, status);
}

void TLumoMail::Falhar(const std::string& mensagem) {
    FUltimoErro = mensagem;
    MailProcess(TMailStatus::pmsError);
    const mail::ESmtp erro(mensagem);
    bool lancar = true;
    if (OnMailException) OnMailException(erro, lancar);
    Clear();
    if (lancar) throw erro;
}

void TLumoMail::BuildMimeMess() {
    if (OnBeforeMailProcess) OnBeforeMailProcess(*this);
    MailProcess(TMailStatus::pmsStartProcess);
    MailProcess(TMailStatus::pmsConfigHeaders);
    mail::TMensagemMime m;
    m.From = Aparar(FromName).empty() ? From : "\"" + Aparar(FromName) + "\" <" + From + ">";
    m.To = FTo;
    m.CC = FCC;
    m.ReplyTo = ReplyTo;
    m.Subject = Subject;
    m.Charset = DefaultCharset;
    if (DeliveryConfirmation) m.CabecalhosExtras.emplace_back("Return-Receipt-To", m.From);
    if (ReadingConfirmation) m.CabecalhosExtras.emplace_back("Disposition-Notification-To", m.From);
    m.Prioridade = static_cast<int>(Priority);
    MailProcess(TMailStatus::pmsAddingMimeParts);
    m.TextoAlternativo = Juntar(AltBody);
    if (IsHTML) m.Html = Juntar(Body);
    const std::string corpo = MaiusculasAscii(m.Html);
    for (int i = 0; i < Attachments.Count(); ++i) {
        const TMailAttachment& a = Attachments.Items(i);
        const bool referenciado = IsHTML && corpo.find(":" + MaiusculasAscii(a.Description)) != std::string::npos;
        m.Anexos.push_back({std::filesystem::path(a.FileName).filename().string(), a.Description, a.Conteudo,
                            a.Disposition == TMailAttachmentDisposition::adInline, referenciado ? a.Description : ""});
    }
    FMensagem = m.Codificar();
}

void TLumoMail::SaveToFile(const std::string& arquivo) {
    BuildMimeMess();
    if (arquivo.empty()) return;
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida << FMensagem;
}

bool TLumoMail::SaveToStream(std::ostream& saida) const {
    saida << FMensagem;
    return static_cast<bool>(saida);
}

void TLumoMail::Assign(const TLumoMail& o) {
    Host = o.Host, Port = o.Port, Username = o.Username, Password = o.Password, MecanismoAuth = o.MecanismoAuth;
    SetSSL = o.SetSSL, SSLType = o.SSLType, SetTLS = o.SetTLS, Priority = o.Priority;
    ReadingConfirmation = o.ReadingConfirmation, DeliveryConfirmation = o.DeliveryConfirmation;
    IsHTML = o.IsHTML, UseThread = o.UseThread, TimeOut = o.TimeOut, FAttempts = o.FAttempts;
    From = o.From, FromName = o.FromName, Subject = o.Subject, DefaultCharset = o.DefaultCharset;
    ArquivoCA = o.ArquivoCA;
    Body = o.Body, AltBody = o.AltBody, Attachments = o.Attachments, BCC = o.BCC, ReplyTo = o.ReplyTo;
    FTo = o.FTo, FCC = o.FCC;
    OnBeforeMailProcess = o.OnBeforeMailProcess, OnAfterMailProcess = o.OnAfterMailProcess;
    OnMailProcess = o.OnMailProcess, OnMailException = o.OnMailException;
}

void TLumoMail::Send(bool emSegundoPlano) {
    if (!emSegundoPlano || !FFilaDeEnvios) return EnviarNoFio();
    EmSegundoPlano();
}

// A cópia é tirada aqui, no fio de quem chama; só o fio da fila a toca depois. Nenhum erro
// sai do fio: o de OnMailException é entregue pelo aviso e descartado lá.
void TLumoMail::EmSegundoPlano() {
    auto copia = std::make_shared<TLumoMail>();
    copia->Assign(*this);
    copia->UseThread = false;
    mail::TFilaDeEnvios& fila = *FFilaDeEnvios;
    fila.Enfileirar([&fila, copia] {
        copia->RetransmitirGanchos(fila);
        try {
            copia->EnviarNoFio();
        } catch (...) {  // o gancho já recebeu o erro
        }
    });
}

// Cada gancho recebe um retrato da cópia tirado na hora do evento: o fio principal lê
// valores que o envio não muda mais.
void TLumoMail::RetransmitirGanchos(mail::TFilaDeEnvios& fila) {
    const auto retransmitir = [this, &fila](std::function<void(TLumoMail&)> gancho) -> std::function<void(TLumoMail&)> {
        if (!gancho) return nullptr;
        return [this, &fila, gancho](TLumoMail&) { fila.Avisar([gancho, retrato = Retrato()] { gancho(*retrato); }); };
    };
    OnBeforeMailProcess = retransmitir(OnBeforeMailProcess);
    OnAfterMailProcess = retransmitir(OnAfterMailProcess);
    if (auto processo = OnMailProcess) {
        OnMailProcess = [this, &fila, processo](TLumoMail&, TMailStatus status) {
            fila.Avisar([processo, status, retrato = Retrato()] { processo(*retrato, status); });
        };
    }
    auto excecao = OnMailException;
    OnMailException = [&fila, excecao](const std::exception& erro, bool& lancar) {
        lancar = false;
        if (!excecao) return;
        fila.Avisar([excecao, mensagem = std::string(erro.what())] {
            bool relancar = true;
            excecao(mail::ESmtp(mensagem), relancar);
        });
    };
}

// Uma cópia sem ganchos (os da cópia em envio apontam para ela) e com o último erro.
std::shared_ptr<TLumoMail> TLumoMail::Retrato() const {
    auto retrato = std::make_shared<TLumoMail>();
    retrato->Assign(*this);
    retrato->OnBeforeMailProcess = retrato->OnAfterMailProcess = nullptr;
    retrato->OnMailProcess = nullptr;
    retrato->OnMailException = nullptr;
    retrato->FUltimoErro = FUltimoErro;
    return retrato;
}

void TLumoMail::EnviarNoFio() {
    try {
        EnviarAgora();
    } catch (const std::exception& e) {
        Falhar(e.what());
    }
}

void TLumoMail::ExigirEnderecos() const {
    ExigirEndereco(From, "remetente");
    if (FromName.find_first_of("\r\n") != std::string::npos)
        throw mail::ESmtp("Nome do remetente recusado: tem quebra de linha.");
    const std::pair<const std::vector<std::string>*, const char*> listas[] = {
        {&FTo, "destinatário"}, {&FCC, "cópia"}, {&BCC, "cópia oculta"}, {&ReplyTo, "responder para"}};
    for (const auto& [lista, papel] : listas)
        for (const auto& entrada : *lista) ExigirEndereco(entrada, papel);
}

void TLumoMail::EnviarAgora() {
    BuildMimeMess();
    MailProcess(TMailStatus::pmsLoginSMTP);
    if (Aparar(Host).empty()) throw mail::ESmtp("SMTP Error: Server not informed");
    ExigirEnderecos();

    std::unique_ptr<mail::TConexaoSmtp> conexao;
    std::vector<std::string> capacidades;
    Tentar(FAttempts, "SMTP Error: Unable to Login.\r\n", [&](std::string& resposta) {
        conexao = std::make_unique<mail::TConexaoSmtp>(Host, Port, SetSSL, TimeOut, ArquivoCA, VersaoTls(SSLType));
        const auto saudacao = conexao->LerResposta();
        if (!saudacao.Positiva()) return (resposta = saudacao.Texto), false;
        auto ehlo = conexao->Comando("EHLO lumomail");
        if (SetTLS && !conexao->ComTls()) {
            // Sem STARTTLS, nem a senha nem a mensagem seguem em claro.
            if (std::find(ehlo.Linhas.begin(), ehlo.Linhas.end(), "STARTTLS") == ehlo.Linhas.end())
                throw mail::ESmtpSemTls("SMTP Error: o servidor " + Host + ":" + Port +
                                        " não oferece STARTTLS e a conexão segura (TLS) foi pedida; nada foi "
                                        "enviado. Use a porta do servidor com STARTTLS ou com TLS implícito (SSL).");
            const auto tls = conexao->Comando("STARTTLS");
            if (tls.Codigo != 220) return (resposta = tls.Texto), false;
            conexao->IniciarTls();
            ehlo = conexao->Comando("EHLO lumomail");
        }
        if (!ehlo.Positiva()) return (resposta = ehlo.Texto), false;
        capacidades = ehlo.Linhas;
        if (Username.empty()) return true;
        mail::TRespostaSmtp auth;
        if (IgualSemCaixa(MecanismoAuth, "LOGIN")) {
            auth = conexao->Comando("AUTH LOGIN");
            if (auth.Codigo == 334) auth = conexao->Comando(CodificarBase64(Username));
            if (auth.Codigo == 334) auth = conexao->Comando(CodificarBase64(Password));
        } else {
            auth = conexao->Comando("AUTH PLAIN " +
                                    CodificarBase64(std::string(1, '\0') + Username + std::string(1, '\0') + Password));
        }
        resposta = auth.Texto;
        return auth.Codigo == 235;
    });
    const auto temCapacidade = [&](const std::string& nome) {
        for (const auto& c : capacidades)
            if (MaiusculasAscii(c).rfind(nome, 0) == 0) return true;
        return false;
    };
    if (DeliveryConfirmation && !temCapacidade("DSN"))
        throw mail::ESmtp("SMTP Error: The SMTP Server does not support Delivery Status Notification");
    const std::string notificar = DeliveryConfirmation ? " NOTIFY=SUCCESS,FAILURE" : "";

    const auto passo = [&](const std::string& comando, std::string& resposta) {
        const auto r = conexao->Comando(comando);
        resposta = r.Texto;
        return r.Positiva();
    };
    MailProcess(TMailStatus::pmsStartSends);
    const std::string tamanho = temCapacidade("SIZE") ? " SIZE=" + std::to_string(FMensagem.size()) : "";
    Tentar(FAttempts, "SMTP Error: Unable to send MailFrom.\r\n",
           [&](std::string& r) { return passo("MAIL FROM:<" + From + ">" + tamanho, r); });
    const auto destinatarios = [&](const std::vector<std::string>& lista, TMailStatus status, const std::string& erro) {
        if (lista.empty()) return;
        MailProcess(status);
        for (const auto& entrada : lista)
            Tentar(FAttempts, erro,
                   [&](std::string& r) { return passo("RCPT TO:<" + SoEndereco(entrada) + ">" + notificar, r); });
    };
    destinatarios(FTo, TMailStatus::pmsSendTo, "SMTP Error: Unable to send MailTo.\r\n");
    destinatarios(FCC, TMailStatus::pmsSendCC, "SMTP Error: Unable to send CC list.\r\n");
    destinatarios(BCC, TMailStatus::pmsSendBCC, "SMTP Error: Unable to send BCC list.\r\n");
    MailProcess(TMailStatus::pmsSendData);
    Tentar(FAttempts, "SMTP Error: Unable to send Mail data.\r\n", [&](std::string& r) {
        if (!passo("DATA", r)) return false;
        std::string dados;
        for (const auto& linha : Linhas(FMensagem)) dados += (linha.starts_with(".") ? "." : "") + linha + "\r\n";
        conexao->Escrever(dados + ".\r\n");
        const auto fim = conexao->LerResposta();
        r = fim.Texto;
        return fim.Positiva();
    });
    MailProcess(TMailStatus::pmsLogoutSMTP);
    Tentar(FAttempts, "SMTP Error: Unable to Logout.\r\n", [&](std::string& r) { return passo("QUIT", r); });
    MailProcess(TMailStatus::pmsDone);
    if (OnAfterMailProcess) OnAfterMailProcess(*this);
    Clear();
}

}  // namespace lumo
