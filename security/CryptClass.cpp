#include "security/CryptClass.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include "core/Arquivo.h"
#include "core/Excecoes.h"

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
    if (!FFonte.URLPFX().empty())
        CarregarCertificadoDaURL();
    else if (!FFonte.DadosPFX().empty()) {
        FPFX = FFonte.DadosPFX();
        CarregarCertificadoDeDadosPFX();
    } else if (!FFonte.ArquivoPFX().empty())
        CarregarCertificadoDoArquivo();
    else if (!FFonte.NumeroSerie().empty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw ELumoDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    LerDadosCertificado();
    CertificadoLido = true;
}

void TDFeSSLCryptClass::DescarregarCertificado() {
    DadosCertificado.Clear();
    CertificadoLido = false;
    FPFX.clear();
}

void TDFeSSLCryptClass::CarregarCertificadoDoArquivo() {
    const std::string arquivo = FFonte.ArquivoPFX();
    if (!std::filesystem::exists(arquivo)) throw ELumoDFeException("Arquivo: " + arquivo + " não encontrado");
    FPFX = LerArquivoLimitado(arquivo);
    CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDaURL() {
    const std::string arquivo = FFonte.ArquivoPFX();
    const std::string url = FFonte.URLPFX();
    // Cópia local: serve com mais de 15 dias de validade, ou com menos quando já foi
    // baixada hoje.
    std::string cnpjLocal;
    if (!arquivo.empty() && std::filesystem::exists(arquivo)) {
        CarregarCertificadoDoArquivo();
        LerDadosCertificado();
        cnpjLocal = DadosCertificado.CNPJ;
        const auto dias = (DadosCertificado.DataVenc.SomenteData().Milissegundos() -
                           TDataHora::Agora().SomenteData().Milissegundos()) /
                          86'400'000;
        const auto modificado = std::filesystem::last_write_time(arquivo);
        const auto hoje = std::chrono::floor<std::chrono::days>(std::filesystem::file_time_type::clock::now());
        if (dias > 15 || modificado >= hoje) return;
    }
    if (!FBaixar) NaoSuportado("CarregarCertificadoDaURL");
    int codigo = 0;
    const std::string pfx = FBaixar(url, codigo);
    char texto[512];
    if (codigo < 200 || codigo > 202) {
        std::snprintf(texto, sizeof texto, "Http erro %d, baixando Certificado de %s", codigo, url.c_str());
        throw ELumoDFeException(texto);
    }
    std::snprintf(texto, sizeof texto, "Certificado obtido de %s é inválido", url.c_str());
    if (pfx.empty()) throw ELumoDFeException(texto);
    DescarregarCertificado();
    FPFX = pfx;
    try {
        CarregarCertificadoDeDadosPFX();
        LerDadosCertificado();
    } catch (const ELumoDFeException&) {
        throw ELumoDFeException(texto);
    }
    if (!cnpjLocal.empty() && DadosCertificado.CNPJ != cnpjLocal) {
        std::snprintf(texto, sizeof texto, "CNPJ do Certificado obtido de %s é diferente do CNPJ atual", url.c_str());
        throw ELumoDFeException(texto);
    }
    // A cópia local é trocada inteira, com as permissões que já tinha (ela guarda a chave).
    if (!arquivo.empty()) GravarArquivoAtomico(arquivo, pfx);
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
    throw ELumoDFeException("\"CarregarCertificadoDeDadosPFX\" não implementado em: " + NomeClasse());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() {
    NaoSuportado("CarregarCertificadoDeNumeroSerie");
}
std::string TDFeSSLCryptClass::SelecionarCertificado(const TEscolherCertificado&) {
    NaoSuportado("SelecionarCertificado");
}
void TDFeSSLCryptClass::LerCertificadosStore() {
    NaoSuportado("LerCertificadosStore");
}
bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
    NaoSuportado("CarregarCertificadoPublico");
}
std::string TDFeSSLCryptClass::CalcHash(const std::string&, TSSLDgst, bool) {
    NaoSuportado("CalcHash");
}
bool TDFeSSLCryptClass::ValidarHash(const std::string&, TSSLDgst, const std::string&, bool) {
    NaoSuportado("ValidarHash");
}

}  // namespace lumo
