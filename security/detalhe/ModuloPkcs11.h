#pragma once

// Um módulo PKCS#11 carregado pela libp11, com a lista de slots; desfeito na ordem certa
// (slots, módulo, contexto). Um por caminho no processo: dois carregamentos do mesmo módulo
// se desligariam um ao outro (C_Finalize). Enquanto uma chave do token está em uso, quem a
// usa guarda o módulo.

#include <libp11.h>

#include <memory>
#include <string>
#include <vector>

namespace lumo::pkcs11 {

// O módulo do p11-kit, que reúne todos os módulos que o sistema conhece.
inline constexpr const char* kModuloPadrao = "p11-kit-proxy.so";

class TModulo {
  public:
    // O módulo do caminho ("" usa o padrão), já carregado ou carregado agora; falha com o
    // caminho quando não carrega.
    static std::shared_ptr<TModulo> Abrir(const std::string& caminho);
    // Só Abrir cria: um segundo carregamento do mesmo módulo desligaria o primeiro.
    class TSoAbrir {
        friend class TModulo;
        TSoAbrir() = default;
    };
    TModulo(TSoAbrir, const std::string& caminho);
    ~TModulo();
    TModulo(const TModulo&) = delete;
    TModulo& operator=(const TModulo&) = delete;

    const std::string& Caminho() const { return FCaminho; }
    // Slots com um token inicializado; falha quando não há nenhum.
    std::vector<PKCS11_SLOT*> Tokens() const;
    // Login do usuário com o PIN, quando o token pede; erros com as mensagens do cartão.
    // `reler`: depois de uma falha, relê os slots para saber o que o token diz das
    // tentativas (só quando nada do módulo está em uso).
    void Entrar(PKCS11_SLOT*& slot, const std::string& pin, bool reler);

  private:
    void Listar();
    void Soltar();

    std::string FCaminho;
    PKCS11_CTX* FContexto = nullptr;
    PKCS11_SLOT* FSlots = nullptr;
    unsigned int FQuantos = 0;
};

// Os certificados do token que têm chave (privada ou pública) com o mesmo identificador.
std::vector<PKCS11_CERT*> CertificadosComChave(PKCS11_TOKEN* token);

}  // namespace lumo::pkcs11
