#include "security/CryptClass.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Excecoes.h"
#include "security/DFeSSL.h"

namespace lumo {

void TDFeSSLCryptClass::NaoSuportado(const char* operacao) const {
    throw ELumoDFeException("\"" + std::string(operacao) + "\" não suportado em: " + NomeClasse());
}

void TDFeSSLCryptClass::Clear() {
    DadosCertificado.Clear();
    ListaCertificados.Clear();
}

void TDFeSSLCryptClass::CarregarCertificado() {
    DescarregarCertificado();
    Clear();
    if (!FSSL.URLPFX().empty())
        CarregarCertificadoDaURL();
    else if (!FSSL.DadosPFX().empty())
        CarregarCertificadoDeDadosPFX();
    else if (!FSSL.ArquivoPFX().empty())
        CarregarCertificadoDoArquivo();
    else if (!FSSL.NumeroSerie().empty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw ELumoDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    LerDadosCertificado();
    CertificadoLido = true;
}

void TDFeSSLCryptClass::DescarregarCertificado() {
    DadosCertificado.Clear();
    CertificadoLido = false;
}

void TDFeSSLCryptClass::CarregarCertificadoDoArquivo() {
    const std::string arquivo = FSSL.ArquivoPFX();
    if (!std::filesystem::exists(arquivo))
        throw ELumoDFeException("Arquivo: " + arquivo + " não encontrado");
    std::ifstream entrada(arquivo, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << entrada.rdbuf();
    // Os bytes passam a ser a fonte: as próximas cargas não releem o arquivo.
    FSSL.SetDadosPFX(conteudo.str());
    CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDaURL() {
    throw ELumoDFeException("\"CarregarCertificadoDaURL\" não implementado em: " + NomeClasse());
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
    throw ELumoDFeException("\"CarregarCertificadoDeDadosPFX\" não implementado em: " + NomeClasse());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() { NaoSuportado("CarregarCertificadoDeNumeroSerie"); }
std::string TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado("SelecionarCertificado"); }
void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado("LerCertificadosStore"); }
bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
    NaoSuportado("CarregarCertificadoPublico");
}
std::string TDFeSSLCryptClass::CalcHash(const std::string&, TSSLDgst, bool) { NaoSuportado("CalcHash"); }
bool TDFeSSLCryptClass::ValidarHash(const std::string&, TSSLDgst, const std::string&, bool) {
    NaoSuportado("ValidarHash");
}
std::string TDFeSSLCryptClass::CertPFXData() const { return FSSL.DadosPFX(); }

}  // namespace lumo
