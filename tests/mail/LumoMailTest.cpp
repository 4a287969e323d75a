// O componente de e-mail contra um servidor SMTP de verdade no loopback (aiosmtpd, com
// TLS implícito numa porta e STARTTLS com AUTH na outra), e a mensagem conferida pelo
// pacote email do Python.

#include "mail/LumoMail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/Texto.h"
#include "document/EventoMDFe.h"
#include "engine/MotorDeTeste.h"
#include "mail/Mail.h"
#include "report/AplicacaoQt.h"
#include "report/DAMDFeRL.h"
#include "support/Ferramentas.h"
#include "support/Fixtures.h"
#include "support/Manifestos.h"
#include "support/ServidorSmtp.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

fs::path Certificado(const std::string& nome) {
    return fs::path(MDFE_CERTS_DIR) / nome;
}

// Opens in binary mode so the comparisons below see the exact bytes, with no newline translation.
// A path that cannot be opened gives an empty string rather than an error, so equality between two
// results does not prove that either file exists.
std::string Ler(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Saída do leitor independente (cabeçalhos e partes); grava os anexos em `anexos`.
std::string LerComPython(const fs::path& eml, const fs::path& anexos) {
    // The output folder is created before the script runs. Tests that read two messages pass a
    // different folder for each, so an attachment left by the first message cannot satisfy a check
    // on the second.
    fs::create_directories(anexos);
    // The command goes through a shell, so the single quotes keep both paths as one argument each
    // even when they contain spaces. A path containing a single quote would end the argument
    // early.
    const std::string comando = "/usr/bin/python3 " + std::string(MDFE_TESTES_MAIL) + "/ler-mensagem.py '" +
                                eml.string() + "' '" + anexos.string() + "'";
    return teste::SaidaDoComando(comando);
}

// Gives each mail test its own folder, an XML file with an accented word and a binary sample, and
// removes the folder afterwards, even when a fatal assertion ended the test early. Servers are
// locals of the test bodies, so they are destroyed before TearDown deletes the folders they write
// to.
class Mail : public ::testing::Test {
  protected:
    void SetUp() override {
        pasta = teste::NovaPastaDoTeste("mail");
        xml = pasta / "41250112345678000195580010000001231076543210-mdfe.xml";
        std::ofstream(xml, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MDFe>São Paulo</MDFe>";
        // Holds the 256 byte values from 0 to 255 in order, including NUL, CR, LF and bytes above
        // 127. An attachment path that stops at a zero byte, converts line breaks or passes text
        // through a charset would change the result and fail the later comparison.
        for (int i = 0; i < 256; ++i) binario += static_cast<char>(i);
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Fills in sender, recipients, both bodies and two attachments, but no server, port or
    // security option, so each test chooses its own connection. It overwrites From. The address
    // string with a semicolon must end up as two recipients, which the header and envelope checks
    // confirm.
    void Preencher(TLumoMail& m) {
        m.From = "mdfe@lumo.com.br";
        m.FromName = "Transportes Lumo";
        m.AddAddress("a@cliente.com.br;b@cliente.com.br");
        m.AddCC("copia@lumo.com.br", "Cópia Fiscal");
        m.AddBCC("oculto@lumo.com.br");
        m.AddReplyTo("resposta@lumo.com.br");
        m.SetSubject("MDF-e nº 123 — São Paulo");
        m.IsHTML = true;
        m.SetBody("<p>Segue o <b>manifesto</b></p>");
        m.SetAltBody("Segue o manifesto");
        m.AddAttachment(xml.string(), "", TMailAttachmentDisposition::adAttachment);
        // The stream is a local that dies when this method returns, while the message is saved or
        // sent later. The tests that compare dados.bin therefore also require AddAttachment to
        // have consumed the stream before returning.
        std::istringstream fluxo(binario);
        m.AddAttachment(fluxo, "dados.bin", TMailAttachmentDisposition::adAttachment);
    }

    // Envio por TLS implícito ao servidor de teste, confiando na AC de teste.
    static void ContaTls(TLumoMail& m, const teste::ServidorSmtp& servidor) {
        // Sets the connection and the sender but no recipient and no login, which callers add as
        // needed. SSLType and the number of attempts are left alone, so a caller may set them
        // before or after this call; a different From has to be set after it.
        m.Host = "localhost";
        m.Port = servidor.PortaTls();
        m.SetSSL = true;
        m.ArquivoCA = Certificado("ca.crt").string();
        m.From = "mdfe@lumo.com.br";
    }

    fs::path pasta, xml;
    std::string binario;
};

TEST_F(Mail, MensagemLidaPorUmParserIndependente) {
    TLumoMail m;
    Preencher(m);
    m.ReadingConfirmation = true;
    // Saving to a file needs no host or connection, so this test checks how the message is
    // composed apart from any SMTP behaviour.
    m.SaveToFile((pasta / "msg.eml").string());
    const std::string lido = LerComPython(pasta / "msg.eml", pasta / "anexos");
    EXPECT_NE(lido.find("From: Transportes Lumo <mdfe@lumo.com.br>"), std::string::npos) << lido;
    EXPECT_NE(lido.find("To: a@cliente.com.br, b@cliente.com.br"), std::string::npos) << lido;
    EXPECT_NE(lido.find("Cc: Cópia Fiscal <copia@lumo.com.br>"), std::string::npos) << lido;
    EXPECT_NE(lido.find("Reply-To: resposta@lumo.com.br"), std::string::npos) << lido;
    EXPECT_NE(lido.find("Subject: MDF-e nº 123 — São Paulo"), std::string::npos) << lido;
    EXPECT_NE(lido.find("X-Mailer: Synapse - LumoMail"), std::string::npos);
    EXPECT_NE(lido.find("Disposition-Notification-To: "), std::string::npos);
    EXPECT_NE(lido.find("parte: multipart/alternative"), std::string::npos) << lido;
    EXPECT_NE(lido.find("parte: text/plain charset=utf-8 inline texto=Segue o manifesto"), std::string::npos) << lido;
    EXPECT_NE(lido.find("parte: multipart/related"), std::string::npos);
    EXPECT_NE(lido.find("parte: text/html charset=utf-8 inline"), std::string::npos);
    EXPECT_NE(lido.find("parte: application/xml attachment arquivo=" + xml.filename().string()), std::string::npos)
        << lido;
    // The headers alone would not reveal damaged content, so the extracted attachments are
    // compared byte by byte with their sources: one added by path, the other from a stream.
    EXPECT_EQ(Ler(pasta / "anexos" / xml.filename()), Ler(xml));
    EXPECT_EQ(Ler(pasta / "anexos" / "dados.bin"), binario);
}

TEST_F(Mail, EnviaPorTlsImplicitoEPorStartTlsComAuth) {
    teste::ServidorSmtp servidor(pasta / "recebidas", Certificado("servidor.crt"), Certificado("servidor.key"));
    ASSERT_TRUE(servidor.Pronto());
    // Both passes deliver to the same server folder, where the messages are numbered in order of
    // arrival: implicit TLS gives 1.eml and STARTTLS gives 2.eml. The checks after the loop expect
    // the same result from both, so the way TLS starts must not affect the message.
    for (const bool implicito : {true, false}) {
        TLumoMail m;
        m.SSLType = implicito ? TSSLType::LT_TLSv1_3 : TSSLType::LT_all;
        m.Host = implicito ? "127.0.0.1" : "localhost";  // o certificado traz os dois
        m.Port = implicito ? servidor.PortaTls() : servidor.PortaStartTls();
        m.SetSSL = implicito;
        m.SetTLS = !implicito;
        m.ArquivoCA = Certificado("ca.crt").string();
        m.Username = "lumo";
        m.Password = "segredo";
        std::vector<TMailStatus> estados;
        // The vector belongs to the current pass, so the states of one send do not mix with those
        // of the other. Only the last one is checked, which leaves the intermediate sequence free
        // to change.
        m.OnMailProcess = [&](TLumoMail&, TMailStatus s) { estados.push_back(s); };
        Preencher(m);
        ASSERT_NO_THROW(m.Send()) << m.GetLastSmtpError();
        EXPECT_EQ(estados.back(), TMailStatus::pmsDone);
        EXPECT_TRUE(m.To().empty());  // o componente se limpa depois do envio
    }
    for (const char* n : {"1", "2"}) {
        const fs::path eml = pasta / "recebidas" / (std::string(n) + ".eml");
        ASSERT_TRUE(fs::exists(eml)) << n;
        // The .env file holds the SMTP envelope: the sender on the first line, then the recipients
        // in the order To, Cc, Bcc. The hidden copy must appear here, or it would not be
        // delivered, and must be absent from the headers checked just below.
        EXPECT_EQ(Ler(pasta / "recebidas" / (std::string(n) + ".env")),
                  "mdfe@lumo.com.br\na@cliente.com.br\nb@cliente.com.br\ncopia@lumo.com.br\noculto@lumo.com.br");
        const std::string lido = LerComPython(eml, pasta / ("anexos" + std::string(n)));
        EXPECT_NE(lido.find("Subject: MDF-e nº 123 — São Paulo"), std::string::npos) << lido;
        EXPECT_EQ(lido.find("oculto@"), std::string::npos);  // cópia oculta fica fora dos cabeçalhos
        EXPECT_EQ(Ler(pasta / ("anexos" + std::string(n)) / xml.filename()), Ler(xml));
        EXPECT_EQ(Ler(pasta / ("anexos" + std::string(n)) / "dados.bin"), binario);
    }
}

TEST_F(Mail, TlsPedidoSemStartTlsParaAntesDoAuth) {
    teste::ServidorSmtp servidor(pasta / "recebidas", Certificado("servidor.crt"), Certificado("servidor.key"));
    ASSERT_TRUE(servidor.Pronto());
    const fs::path log = pasta / "recebidas" / "auth.log";
    // The order of the passes matters. The one that asks for TLS runs first and requires that
    // neither auth.log nor 1.eml exists; the second pass creates the log. Swapping them would make
    // the first check fail because of the other pass's file.
    for (const bool tls : {true, false}) {
        SCOPED_TRACE(tls);
        TLumoMail m;
        m.Host = "127.0.0.1";
        m.Port = servidor.PortaSemTls();
        m.SetTLS = tls;
        m.Username = "lumo";
        m.Password = "segredo";
        m.From = "mdfe@lumo.com.br";
        m.AddAddress("a@cliente.com.br");
        if (tls) {
            EXPECT_THROW(m.Send(), std::exception);
            EXPECT_NE(m.GetLastSmtpError().find("não oferece STARTTLS"), std::string::npos) << m.GetLastSmtpError();
            EXPECT_FALSE(fs::exists(log)) << Ler(log);  // nenhum AUTH chegou ao servidor
            EXPECT_FALSE(fs::exists(pasta / "recebidas" / "1.eml"));
        } else {
            // Sem TLS pedido, o mesmo servidor recebe o AUTH: o teste enxergaria a senha em claro.
            EXPECT_NO_THROW(m.Send()) << m.GetLastSmtpError();
            EXPECT_TRUE(fs::exists(log));
        }
    }
}

TEST_F(Mail, LoginRecusadoDsnAusenteEServidorVazio) {
    teste::ServidorSmtp servidor(pasta / "recebidas", Certificado("servidor.crt"), Certificado("servidor.key"), true);
    ASSERT_TRUE(servidor.Pronto());
    TLumoMail m;
    ContaTls(m, servidor);
    m.Username = "lumo";
    m.Password = "errada";
    m.AddAddress("a@cliente.com.br");
    EXPECT_THROW(m.Send(), std::exception);
    const std::string erro = m.GetLastSmtpError();
    EXPECT_EQ(erro.rfind("SMTP Error: Unable to Login.\r\n", 0), 0u) << erro;
    // The heading "SMTP Error: Unable to Login." ends with one line break, and three replies
    // joined by line breaks add two more, so 1 + 2 = 3. A repeated reply kept in the text, or a
    // break after the last one, would change the count.
    EXPECT_EQ(std::count(erro.begin(), erro.end(), '\n'), 3) << erro;  // três respostas distintas

    TLumoMail semDsn;
    // A second server with its own folder, because the first one was started with the extra flag
    // and serves the refused login. The DSN, untrusted certificate and TLS 1.0 cases use this one.
    teste::ServidorSmtp aceita(pasta / "outro", Certificado("servidor.crt"), Certificado("servidor.key"));
    ContaTls(semDsn, aceita);
    semDsn.AddAddress("a@cliente.com.br");
    // When delivery confirmation is requested and the server does not offer it, the send must fail
    // with this exact text. Sending without the confirmation would leave the caller waiting for a
    // notice that cannot come.
    semDsn.DeliveryConfirmation = true;
    EXPECT_THROW(semDsn.Send(), std::exception);
    EXPECT_EQ(semDsn.GetLastSmtpError(), "SMTP Error: The SMTP Server does not support Delivery Status Notification");

    // O certificado do servidor é sempre conferido: sem a AC de teste, ele não é aceito.
    TLumoMail desconfiado;
    // Repeats the settings of ContaTls by hand except for ArquivoCA, so the missing authority is
    // the only difference in the TLS setup. With a single attempt, the error comes from one
    // handshake.
    desconfiado.Host = "localhost";
    desconfiado.Port = aceita.PortaTls();
    desconfiado.SetSSL = true;
    desconfiado.SetAttempts(1);
    desconfiado.From = "mdfe@lumo.com.br";
    desconfiado.AddAddress("a@cliente.com.br");
    EXPECT_THROW(desconfiado.Send(), std::exception);
    EXPECT_NE(desconfiado.GetLastSmtpError().find("Falha no TLS"), std::string::npos) << desconfiado.GetLastSmtpError();

    TLumoMail antigo;  // TLS 1.0: recusado pelo servidor e pela política da OpenSSL
    ContaTls(antigo, aceita);
    antigo.SSLType = TSSLType::LT_TLSv1;
    antigo.SetAttempts(1);
    antigo.AddAddress("a@cliente.com.br");
    EXPECT_THROW(antigo.Send(), std::exception);
    EXPECT_EQ(antigo.GetLastSmtpError().rfind("SMTP Error: Unable to Login.\r\n", 0), 0u);

    TLumoMail vazio;
    bool chamado = false;
    // With no host set, Send fails, and the handler's second argument decides what happens next:
    // setting it to false keeps the exception from reaching the caller. The error text stays
    // available through GetLastSmtpError even though nothing was thrown.
    vazio.OnMailException = [&](const std::exception&, bool& lancar) {
        chamado = true;
        lancar = false;
    };
    EXPECT_NO_THROW(vazio.Send());
    EXPECT_TRUE(chamado);
    EXPECT_EQ(vazio.GetLastSmtpError(), "SMTP Error: Server not informed");
}

// Um endereço com quebra de linha (um destinatário oculto a mais) ou fora da forma de endereço
// não chega ao servidor, em nenhum papel.
TEST_F(Mail, EnderecoComQuebraDeLinhaOuMalFormadoRecusado) {
    teste::ServidorSmtp servidor(pasta / "recebidas", Certificado("servidor.crt"), Certificado("servidor.key"));
    ASSERT_TRUE(servidor.Pronto());
    // Each row changes one field of an otherwise valid message, so the expected error can come
    // only from that field. The texts differ on purpose: a malformed address is quoted back, while
    // a value with a line break is reported without being repeated, which keeps the break out of
    // the error text.
    const struct {
        const char* nome;
        std::function<void(TLumoMail&)> ajustar;
        const char* erro;
    } casos[] = {
        {"destinatário injetado",
         [](TLumoMail& m) { m.AddAddress("dest@example.com>\r\nRCPT TO:<injected@evil.example"); },
         "Endereço de e-mail recusado (destinatário): tem quebra de linha."},
        {"remetente injetado", [](TLumoMail& m) { m.From = "mdfe@lumo.com.br>\r\nRCPT TO:<x@evil.example"; },
         "Endereço de e-mail recusado (remetente): tem quebra de linha."},
        {"nome do remetente", [](TLumoMail& m) { m.FromName = "Lumo\r\nBcc: x@evil.example"; },
         "Nome do remetente recusado: tem quebra de linha."},
        {"responder para com espaço", [](TLumoMail& m) { m.AddReplyTo("a b@lumo.com.br"); },
         "Endereço de e-mail recusado (responder para): \"a b@lumo.com.br\" não é um endereço válido."},
        {"cópia sem arroba", [](TLumoMail& m) { m.AddCC("sem-arroba"); },
         "Endereço de e-mail recusado (cópia): \"sem-arroba\" não é um endereço válido."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TLumoMail m;
        ContaTls(m, servidor);
        m.AddAddress("cliente@transportes.com.br");
        // Runs after ContaTls and the valid recipient, otherwise ContaTls would overwrite the
        // injected From. It also sits outside the EXPECT_THROW: the setters must accept the bad
        // value quietly, and the refusal has to come from Send.
        c.ajustar(m);
        EXPECT_THROW(m.Send(), std::exception);
        EXPECT_EQ(m.GetLastSmtpError(), c.erro);
    }
    // One check covers the five rows, since they share the server and its folder: any message that
    // got through would have been stored as 1.eml.
    EXPECT_FALSE(fs::exists(pasta / "recebidas" / "1.eml"));
}

// O que o servidor manda em claro depois do "220" do STARTTLS não é lido como resposta dentro
// do TLS: o EHLO protegido é recusado (554), e o envio para ali.
TEST_F(Mail, StartTlsDescartaOQueVeioEmClaro) {
    const fs::path saida = pasta / "hostil.txt";
    const std::string comando = "python3 " + std::string(MDFE_TESTES_MAIL) + "/smtp-hostil.py injetar " +
                                Certificado("servidor.crt").string() + " " + Certificado("servidor.key").string() +
                                " > " + saida.string() + " 2>&1 &";
    // The command ends with an ampersand, so a zero result only means that the shell launched the
    // script in the background. Whether it is really listening is known from the port it writes to
    // the output file.
    ASSERT_EQ(std::system(comando.c_str()), 0);
    std::string rotulo, porta;
    // Polls up to 100 times with 100 ms pauses, about 10 seconds, and stops as soon as a second
    // word can be read. The file is reopened on each try because the script may not have written
    // its line yet; the first word is a label and the second is the port.
    for (int i = 0; i < 100 && porta.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream(saida) >> rotulo >> porta;
    }
    ASSERT_FALSE(porta.empty()) << Ler(saida);
    TLumoMail m;
    m.Host = "localhost";
    m.Port = porta;
    m.SetTLS = true;
    m.SetAttempts(1);
    m.ArquivoCA = Certificado("ca.crt").string();
    m.From = "mdfe@lumo.com.br";
    m.AddAddress("cliente@transportes.com.br");
    EXPECT_THROW(m.Send(), std::exception);
    // The comparison is exact: after the heading there is one reply, the 554 received inside TLS.
    // The single attempt matters here, since further tries could add other replies to the text.
    EXPECT_EQ(m.GetLastSmtpError(), "SMTP Error: Unable to Login.\r\n554 recusado pelo servidor");
}

// Fila do "fio principal" do teste: o despachante empilha, o teste executa.
class FilaPrincipal {
  public:
    void Empilhar(std::function<void()> f) {
        std::lock_guard trava(FTrava);
        FFila.push_back(std::move(f));
    }
    // Swaps the pending functions into a local list under the lock and runs them after releasing
    // it. A function that calls Empilhar therefore does not deadlock on the non-recursive mutex,
    // and what it adds waits for the next call to Executar.
    void Executar() {
        std::vector<std::function<void()>> fila;
        {
            std::lock_guard trava(FTrava);
            fila.swap(FFila);
        }
        for (auto& f : fila) f();
    }

  private:
    // Protects FFila, which the sending thread fills through Empilhar while the test thread
    // empties it.
    std::mutex FTrava;
    std::vector<std::function<void()>> FFila;
};

// Os avisos chegam ao fio principal com retratos: o do login não vê o erro que veio depois.
TEST_F(Mail, SegundoPlanoNaoLancaEUmEnvioPorVez) {
    // Must be declared before the send queue. The dispatcher holds a reference to it, and locals
    // are destroyed in reverse order, so it still exists while the queue is shutting down and may
    // dispatch more notices.
    FilaPrincipal principal;
    mail::TFilaDeEnvios fila([&](std::function<void()> f) { principal.Empilhar(std::move(f)); });
    const auto fioPrincipal = std::this_thread::get_id();
    std::vector<std::string> ordem, erros;
    std::vector<std::pair<TMailStatus, std::string>> errosNoRetrato;
    bool noFioPrincipal = true;
    for (const char* nome : {"um@lumo.com.br", "dois@lumo.com.br"}) {
        TLumoMail m;
        m.SetFilaDeEnvios(&fila);
        m.Host = "127.0.0.1";
        m.Port = "1";  // ninguém escuta: a conexão é recusada
        m.SetAttempts(1);
        m.From = nome;  // o assunto some com a limpeza depois da falha; o remetente fica
        m.OnMailProcess = [&](TLumoMail& retrato, TMailStatus s) {
            noFioPrincipal = noFioPrincipal && std::this_thread::get_id() == fioPrincipal;
            ordem.push_back(retrato.From);
            errosNoRetrato.emplace_back(s, retrato.GetLastSmtpError());
        };
        m.OnMailException = [&](const std::exception& e, bool&) {
            noFioPrincipal = noFioPrincipal && std::this_thread::get_id() == fioPrincipal;
            erros.push_back(e.what());
        };
        // Send(true) hands the work to the queue and returns, so a connection failure cannot
        // surface here. The message object dies at the end of this pass, possibly before its send
        // has run, which is why the handlers receive a snapshot and capture only variables
        // declared outside the loop.
        EXPECT_NO_THROW(m.Send(true));
    }
    // Waits for the sends, not for the notices, which stay in principal until Executar runs them
    // on this thread. That is why the vectors and the flag need no lock, and why ordem must still
    // be empty on the next line.
    fila.Aguardar();
    EXPECT_TRUE(ordem.empty());  // nada roda no fio de envio
    principal.Executar();
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_TRUE(noFioPrincipal);
    EXPECT_EQ(erros[0].rfind("SMTP Error: Unable to Login.\r\n", 0), 0u) << erros[0];
    // Two messages with five states each make 10 entries: indexes 0 to 4 must share one sender and
    // 5 to 9 another. Interleaved sends would put a different address inside one of the groups.
    // The test does not fix which message comes first.
    ASSERT_EQ(ordem.size(), 10u);  // cinco estados de cada um, sem se misturar
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(ordem[i], ordem[0]);
    for (std::size_t i = 6; i < 10; ++i) EXPECT_EQ(ordem[i], ordem[5]);
    EXPECT_NE(ordem[0], ordem[5]);
    // The error text must be filled in exactly when the state is pmsError. If the handlers saw the
    // live object instead of a snapshot, the earlier states would already show the final error,
    // because they are read after both sends have finished.
    for (const auto& [status, erro] : errosNoRetrato) EXPECT_EQ(erro.empty(), status != TMailStatus::pmsError) << erro;
}

// Desfeita, a fila ainda faz o que recebeu, mas nenhum aviso chega mais, nem os já despachados.
TEST(FilaDeEnvios, DesfeitaTerminaOsTrabalhosEDescartaOsAvisos) {
    // The first pass waits and delivers the notices while the queue is alive; the second lets the
    // queue be destroyed with its jobs still pending. Work done must be 3 in both, but notices are
    // 3 in the first and 0 in the second.
    for (const bool desfazer : {false, true}) {
        FilaPrincipal principal;
        std::atomic<int> feitos = 0;
        int avisos = 0;
        {
            mail::TFilaDeEnvios fila([&](std::function<void()> f) { principal.Empilhar(std::move(f)); });
            for (int i = 0; i < 3; ++i) {
                fila.Enfileirar([&] {
                    // The pause keeps jobs unfinished when the block ends without Aguardar, so the
                    // destructor really has to complete them. Without it they might finish first
                    // and the case would prove less.
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    ++feitos;
                    fila.Avisar([&] { ++avisos; });
                });
            }
            if (!desfazer) {
                fila.Aguardar();
                principal.Executar();
            }
        }
        // Runs after the queue is gone. In the first pass there is nothing left to run, so the
        // count stays at 3. In the second, notices already handed to principal may still be here,
        // and running them must neither count nor touch the destroyed queue.
        principal.Executar();
        EXPECT_EQ(feitos, 3) << desfazer;
        EXPECT_EQ(avisos, desfazer ? 0 : 3);
    }
}

TEST_F(Mail, ManifestoEEventosPeloMotorComXmlEPdf) {
    teste::ServidorSmtp servidor(pasta / "recebidas", Certificado("servidor.crt"), Certificado("servidor.key"));
    ASSERT_TRUE(servidor.Pronto());
    // The report that produces the PDF needs a Qt application, so this comes before the report
    // object is created and works without a display.
    GarantirAplicacaoQtSemTela();
    TLumoMail mail;
    ContaTls(mail, servidor);
    TLumoMDFe motor;
    // The engine receives a pointer to the mail component, so the component is declared first and
    // outlives it. The report is tied to the engine in the same way two lines below.
    motor.SetMAIL(&mail);
    TLumoMDFeDAMDFeRL relatorio;
    relatorio.SetLumoMDFe(&motor);
    relatorio.SetPathPDF((pasta / "pdf").string());
    TManifesto& item = teste::CarregarRodoviario(motor);
    item.GerarXML();
    item.EnviarEmail("cliente@transportes.com.br", "MDF-e 123", "<p>Segue o <b>MDF-e</b></p>", true,
                     {"copia@lumo.com.br"});
    std::string lido = LerComPython(pasta / "recebidas" / "1.eml", pasta / "anexos");
    EXPECT_NE(lido.find("Subject: MDF-e 123"), std::string::npos) << lido;
    EXPECT_NE(lido.find("Cc: copia@lumo.com.br"), std::string::npos) << lido;
    EXPECT_NE(lido.find("texto=Segue o MDF-e"), std::string::npos) << lido;
    // Requires the attached XML to be byte for byte the text kept by the manifest, under the name
    // formed by its key and "-mdfe.xml". Generating it again with any difference would fail here.
    EXPECT_EQ(Ler(pasta / "anexos" / (item.NumID() + "-mdfe.xml")), item.XMLOriginal());
    const fs::path pdf = relatorio.ArquivoPDF();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(Ler(pasta / "anexos" / pdf.filename()), Ler(pdf));

    // Dois eventos: o XML e um PDF por evento.
    for (const auto tipo : {TkmrTpEvento::teEncerramento, TkmrTpEvento::teCancelamento}) {
        auto& e = motor.EventoMDFe().Evento.New();
        e.InfEvento.tpEvento = tipo;
        e.InfEvento.chMDFe = item.NumID();
        // The Id is "ID", the event code, the manifest key and "01". The code has to match
        // tpEvento: 110111 for cancellation and 110112 for closing, so the two events get
        // different Ids.
        e.InfEvento.Id =
            std::string("ID") + (tipo == TkmrTpEvento::teCancelamento ? "110111" : "110112") + item.NumID() + "01";
    }
    motor.EnviarEmailEvento("cliente@transportes.com.br", "Eventos do MDF-e 123", "Seguem os eventos.", {}, {}, {});
    lido = LerComPython(pasta / "recebidas" / "2.eml", pasta / "anexos-eventos");
    EXPECT_NE(lido.find("Subject: Eventos do MDF-e 123"), std::string::npos) << lido;
    for (const auto& e : motor.EventoMDFe().Evento) {
        // Keeping only the digits drops the "ID" prefix, so a closing event gives 110112, the key
        // and 01, followed by "-procEventoMDFe.pdf". Distinct Ids thus give distinct PDFs, and
        // neither overwrites the other.
        const fs::path nome = pasta / "pdf" / (SomenteNumeros(e.InfEvento.Id) + "-procEventoMDFe.pdf");
        EXPECT_EQ(Ler(pasta / "anexos-eventos" / nome.filename()), Ler(nome)) << nome;
    }
}

TEST_F(Mail, RemetenteDaAplicacao) {
    teste::ServidorSmtp servidor(pasta / "recebidas", Certificado("servidor.crt"), Certificado("servidor.key"));
    ASSERT_TRUE(servidor.Pronto());
    std::vector<std::string> mensagens;
    const auto mostrar = [&](const std::string& m) { mensagens.push_back(m); };
    const TContaEmail conta{servidor.PortaTls(), "localhost", "lumo", "segredo", Certificado("ca.crt").string()};
    // A port that is not a number is refused in the constructor by an exception, unlike send
    // failures, which make Send return false and reach the user through the mostrar callback.
    EXPECT_THROW(TMail(TContaEmail{"25a", "localhost", "", "", ""}, {}, mostrar), std::exception);

    TMail mail(conta, {true, false, false}, mostrar);  // TLS, autenticação padrão (LOGIN)
    mail.FromAddress = "mdfe@lumo.com.br";
    mail.FromName = "Transportes Lumo";
    mail.RecipientsAddress = "cliente@transportes.com.br";
    mail.Subject = "DAMDFE";
    mail.Body = "<p>Segue o DAMDFE</p>";
    mail.Attachments = {xml.string()};
    EXPECT_TRUE(mail.Send());
    mail.Attachments = {(pasta / "nao-existe.pdf").string()};  // sem arquivo, vai sem anexo
    mail.Body = "Segue o DAMDFE.\nAtenciosamente,";            // texto simples vai como texto
    EXPECT_TRUE(mail.Send());
    EXPECT_TRUE(mensagens.empty()) << (mensagens.empty() ? "" : mensagens.front());
    std::string lido = LerComPython(pasta / "recebidas" / "1.eml", pasta / "anexos1");
    EXPECT_NE(lido.find("parte: text/html charset=utf-8"), std::string::npos) << lido;
    EXPECT_EQ(Ler(pasta / "anexos1" / xml.filename()), Ler(xml));
    lido = LerComPython(pasta / "recebidas" / "2.eml", pasta / "anexos2");
    // No part may carry a file name at all, so a missing attachment must not turn into an empty
    // one either.
    EXPECT_EQ(lido.find("arquivo="), std::string::npos) << lido;
    EXPECT_NE(lido.find("parte: text/plain"), std::string::npos) << lido;

    TMail errada(TContaEmail{servidor.PortaTls(), "localhost", "lumo", "errada", conta.ArquivoCA}, {true, true, false},
                 mostrar);
    errada.FromAddress = "mdfe@lumo.com.br";
    errada.RecipientsAddress = "cliente@transportes.com.br";
    EXPECT_FALSE(errada.Send());  // autenticação recusada: dito, não engolido
    // The count is exactly one because the two successful sends reported nothing, and a refused
    // login must be reported once. The next check compares just the beginning, leaving room for
    // details after the sentence.
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].rfind("O servidor de e-mail recusou o usuário ou a senha.", 0), 0u) << mensagens[0];
    // This object is not sent. With the third option set, the component must hold no user name
    // even though the account supplies one and the second option is also on.
    TMail semAuth(TContaEmail{servidor.PortaTls(), "localhost", "lumo", "errada", conta.ArquivoCA}, {true, true, true},
                  mostrar);
    EXPECT_TRUE(semAuth.Componente().Username.empty());  // "Não usar autenticação" vence o SASL
}

TEST(MailEnderecos, RegrasDeSeparacaoETentativas) {
    EXPECT_EQ(EntradasDeEndereco("a@x.com;b@x.com", ""), (std::vector<std::string>{"a@x.com", "b@x.com"}));
    EXPECT_EQ(EntradasDeEndereco("a@x.com,b@x.com|c@x.com", ""),
              (std::vector<std::string>{"a@x.com", "b@x.com|c@x.com"}));
    EXPECT_EQ(EntradasDeEndereco("a@x.com;b@x.com", "Fulano"),
              (std::vector<std::string>{"\"Fulano\" <a@x.com;b@x.com>"}));
    TLumoMail m;
    // Zero attempts would mean that nothing is ever sent, so the value is raised to 1.
    m.SetAttempts(0);
    EXPECT_EQ(m.Attempts(), 1);
    // A missing file is refused as soon as it is added, not when the message is sent, and the
    // reason is recorded in GetLastSmtpError although no server was involved.
    EXPECT_THROW(m.AddAttachment("/nao/existe.pdf"), std::exception);
    EXPECT_EQ(m.GetLastSmtpError(), "Add Attachment: File not Exists.");
}

}  // namespace
}  // namespace lumo
