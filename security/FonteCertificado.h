#pragma once

// De onde vem o certificado do emitente e com que senha: um só lugar para o caminho, os
// bytes, a URL, o número de série e o PIN, lido pelo provedor a cada carga. Cada fonte fica
// como foi definida (o que as configurações gravam); a que vale é a definida por último
// entre as que se excluem.

#include <array>
#include <string>

#include "security/SenhaProtegida.h"

namespace lumo {

// Número de série como a fonte o guarda: sem espaços, aparado, em maiúsculas.
std::string NormalizarNumeroSerie(const std::string& valor);

// O arquivo e a URL andam juntos (o arquivo é a cópia local do baixado); o resto se exclui.
enum class TTipoFonte { ArquivoPFX, DadosPFX, URLPFX, NumeroSerie };

class TFonteCertificado {
  public:
    // A fonte em vigor; vazia quando não definida ou vencida por uma que a exclui, definida depois.
    const std::string& ArquivoPFX() const { return EmVigor(TTipoFonte::ArquivoPFX); }
    const std::string& DadosPFX() const { return EmVigor(TTipoFonte::DadosPFX); }
    const std::string& URLPFX() const { return EmVigor(TTipoFonte::URLPFX); }
    const std::string& NumeroSerie() const { return EmVigor(TTipoFonte::NumeroSerie); }
    // Como foi definida, em vigor ou não.
    const std::string& Definida(TTipoFonte tipo) const { return FValores[Indice(tipo)]; }
    // Verdadeiro quando mudou: quem carregou o certificado o descarrega.
    bool Definir(TTipoFonte tipo, const std::string& valor);
    bool SetArquivoPFX(const std::string& valor) { return Definir(TTipoFonte::ArquivoPFX, valor); }
    bool SetDadosPFX(const std::string& valor) { return Definir(TTipoFonte::DadosPFX, valor); }
    bool SetURLPFX(const std::string& valor) { return Definir(TTipoFonte::URLPFX, valor); }
    bool SetNumeroSerie(const std::string& valor) { return Definir(TTipoFonte::NumeroSerie, valor); }
    // Guardada embaralhada; em claro só enquanto o provedor a usa.
    std::string Senha() const { return FSenha.Ler(); }
    bool SetSenha(const std::string& valor) { return FSenha.Definir(valor); }
    // Módulo PKCS#11 do fabricante do token; vazio: todos os que o p11-kit conhece.
    std::string ModuloPKCS11;

    void Clear();

  private:
    static constexpr std::size_t Indice(TTipoFonte tipo) { return static_cast<std::size_t>(tipo); }
    const std::string& EmVigor(TTipoFonte tipo) const;

    std::array<std::string, 4> FValores;
    std::array<unsigned, 4> FOrdem{};  // quando cada uma foi definida com valor
    unsigned FDefinicoes = 0;
    TSenhaProtegida FSenha;
};

}  // namespace lumo
