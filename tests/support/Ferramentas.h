#pragma once

// Arquivos temporários e as ferramentas de linha de comando que conferem o nosso
// trabalho por fora (xmlsec1).

#include <filesystem>
#include <string>
#include <string_view>

namespace lumo::teste {

// Arquivo com o conteúdo dado, apagado quando o objeto some.
class ArquivoTemporario {
  public:
    explicit ArquivoTemporario(const std::string& conteudo, const std::string& nome = "doc.xml");
    ~ArquivoTemporario();
    ArquivoTemporario(const ArquivoTemporario&) = delete;
    ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;
    std::string Caminho() const { return FCaminho.string(); }

  private:
    std::filesystem::path FCaminho;
};

// Uma pasta temporária vazia só deste teste e deste processo
// ("mdfe-<prefixo>-<pid>-<suíte>-<teste>"): o nome de um teste com parâmetro ("Caso/sqlite")
// não vira subpasta, que ficaria para trás quando o teste apaga a sua.
std::filesystem::path NovaPastaDoTeste(std::string_view prefixo);

// Saída padrão do comando, em bytes (a de erro é descartada).
std::string SaidaDoComando(const std::string& comando);

// Uma cópia do token A3 de teste (gerar-token.sh) só deste processo, apontada por
// SOFTHSM2_CONF enquanto o objeto vive: tentativas de PIN de um teste não mudam o token
// que outro teste, rodando ao mesmo tempo, está usando.
class TokenDoTeste {
  public:
    explicit TokenDoTeste(const std::filesystem::path& tokenGerado);
    ~TokenDoTeste();
    TokenDoTeste(const TokenDoTeste&) = delete;
    TokenDoTeste& operator=(const TokenDoTeste&) = delete;

  private:
    std::filesystem::path FPasta;
};

bool TemXmlsec1();
// xmlsec1 --verify do elemento assinado, confiando só na AC dada.
bool FerramentaVerifica(const std::string& xml, const std::string& infElement, const std::filesystem::path& ca);

// O `sign` do QR Code de contingência confere, pelo openssl, como assinatura RSA-SHA1 da
// chave `chMDFe` do mesmo QR Code com a chave pública do certificado (PEM).
bool SignDoQrCodeConfere(const std::string& qrCode, const std::filesystem::path& certificado);

}  // namespace lumo::teste
