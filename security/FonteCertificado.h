#pragma once

// De onde vem o certificado do emitente e com que senha: um só lugar para o caminho, os
// bytes, a URL, o número de série e o PIN, lido pelo provedor a cada carga. Definir uma
// fonte com valor limpa as concorrentes.

#include <string>

#include "security/SenhaProtegida.h"

namespace lumo {

// Número de série como a fonte o guarda: sem espaços, aparado, em maiúsculas.
std::string NormalizarNumeroSerie(const std::string& valor);

class TFonteCertificado {
  public:
    // Cada Set devolve verdadeiro quando a fonte mudou: quem carregou o certificado o descarrega.
    const std::string& ArquivoPFX() const { return FArquivoPFX; }
    bool SetArquivoPFX(const std::string& valor);
    const std::string& DadosPFX() const { return FDadosPFX; }
    bool SetDadosPFX(const std::string& valor);
    const std::string& URLPFX() const { return FURLPFX; }
    bool SetURLPFX(const std::string& valor);
    const std::string& NumeroSerie() const { return FNumeroSerie; }
    bool SetNumeroSerie(const std::string& valor);
    // Guardada embaralhada; em claro só enquanto o provedor a usa.
    std::string Senha() const { return FSenha.Ler(); }
    bool SetSenha(const std::string& valor) { return FSenha.Definir(valor); }
    // Módulo PKCS#11 do fabricante do token; vazio: todos os que o p11-kit conhece.
    std::string ModuloPKCS11;

    void Clear();

  private:
    std::string FArquivoPFX, FDadosPFX, FURLPFX, FNumeroSerie;
    TSenhaProtegida FSenha;
};

}  // namespace lumo
