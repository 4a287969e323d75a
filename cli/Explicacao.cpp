#include "cli/Explicacao.h"

#include <cstdlib>
#include <string_view>

namespace lumo::cli {

namespace {

struct TCausa {
    std::string_view marca;  // trecho da mensagem que identifica a causa
    std::string_view oQueFazer;
};

constexpr TCausa kCausas[] = {
    {"mac verify failure",
     "a senha não abre o certificado; confira a senha em MDFE_CERT_SENHA (nunca na linha de comando)."},
    {"Erro: 12007",
     "o nome do servidor do serviço não foi achado; confira a conexão com a internet, o DNS e os "
     "endereços da tabela (IniServicos)."},
    {"Erro: 12029",
     "o serviço não aceitou a conexão; confira o endereço e a porta na tabela (IniServicos) e se o "
     "serviço está no ar."},
    {"Erro: 12045",
     "o certificado do servidor não é de uma autoridade confiável; para um servidor de teste, "
     "aponte ArquivoCA para a AC dele."},
    {"Erro: 12175",
     "o certificado do servidor não confere com o endereço ou está vencido; confira o endereço do "
     "serviço."},
    {"Falha na validação dos dados",
     "o documento não segue o schema oficial: cada linha acima diz o campo, o valor recusado e o "
     "que se espera; corrija esses campos e gere de novo."},
    {"Element '{",
     "o documento não segue o schema oficial: o validador (em inglês) aponta o elemento e o que "
     "faltou ou sobrou; corrija o documento e gere de novo."},
    {"SMTP Error",
     "o servidor de e-mail recusou ou não respondeu; confira Servidor, Porta, Usuario, SSL e TLS na "
     "seção [Email] e a senha em MDFE_SMTP_SENHA."},
    {"recepção de lotes desativado", "a autoridade não recebe mais lotes; envie sem --lote."},
    {"routines::", "a biblioteca de criptografia (OpenSSL) recusou a operação; a linha acima diz qual."},
};

}  // namespace

std::string Explicar(const std::string& mensagem) {
    if (mensagem.find("mac verify failure") != std::string::npos && !std::getenv("MDFE_CERT_SENHA"))
        return mensagem +
               "\nO que fazer: a variável de ambiente MDFE_CERT_SENHA não está definida; defina-a com a "
               "senha do certificado.";
    for (const auto& causa : kCausas)
        if (mensagem.find(causa.marca) != std::string::npos)
            return mensagem + "\nO que fazer: " + std::string(causa.oQueFazer);
    return mensagem;
}

}  // namespace lumo::cli
