#pragma once

// Arquivos temporários e as ferramentas de linha de comando que conferem o nosso
// trabalho por fora (xmlsec1).

#include <filesystem>
#include <string>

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

// Saída padrão do comando, em bytes (a de erro é descartada).
std::string SaidaDoComando(const std::string& comando);

bool TemXmlsec1();
// xmlsec1 --verify do elemento assinado, confiando só na AC dada.
bool FerramentaVerifica(const std::string& xml, const std::string& infElement, const std::filesystem::path& ca);

}  // namespace lumo::teste
