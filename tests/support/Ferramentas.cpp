#include "support/Ferramentas.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>

#include <unistd.h>

#include <gtest/gtest.h>

namespace lumo::teste {

namespace {
std::atomic<int> contador{0};

struct FecharProcesso {
    void operator()(FILE* f) const { pclose(f); }
};
}  // namespace

ArquivoTemporario::ArquivoTemporario(const std::string& conteudo, const std::string& nome)
    : FCaminho(std::filesystem::temp_directory_path() /
               ("mdfe-" + std::to_string(::getpid()) + "-" + std::to_string(++contador) + "-" + nome)) {
    std::ofstream(FCaminho, std::ios::binary) << conteudo;
}

ArquivoTemporario::~ArquivoTemporario() {
    std::filesystem::remove(FCaminho);
}

std::filesystem::path NovaPastaDoTeste(std::string_view prefixo) {
    const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nome = "mdfe-" + std::string(prefixo) + "-" + std::to_string(::getpid()) + "-" +
                       teste->test_suite_name() + "-" + teste->name();
    std::replace(nome.begin(), nome.end(), '/', '-');
    const auto pasta = std::filesystem::temp_directory_path() / nome;
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    return pasta;
}

std::string SaidaDoComando(const std::string& comando) {
    std::unique_ptr<FILE, FecharProcesso> processo(popen((comando + " 2>/dev/null").c_str(), "r"));
    std::string saida;
    if (!processo) return saida;
    char bloco[4096];
    for (std::size_t n; (n = fread(bloco, 1, sizeof bloco, processo.get())) > 0;) saida.append(bloco, n);
    return saida;
}

TokenDoTeste::TokenDoTeste(const std::filesystem::path& tokenGerado)
    : FPasta(std::filesystem::temp_directory_path() /
             ("mdfe-token-" + std::to_string(::getpid()) + "-" + std::to_string(++contador))) {
    namespace fs = std::filesystem;
    fs::remove_all(FPasta);
    fs::create_directories(FPasta);
    fs::copy(tokenGerado / "tokens", FPasta / "tokens", fs::copy_options::recursive);
    const fs::path conf = FPasta / "softhsm2.conf";
    std::ofstream(conf) << "directories.tokendir = " << (FPasta / "tokens").string()
                        << "\nobjectstore.backend = file\nlog.level = ERROR\n";
    ::setenv("SOFTHSM2_CONF", conf.c_str(), 1);
}

TokenDoTeste::~TokenDoTeste() {
    ::unsetenv("SOFTHSM2_CONF");
    std::error_code erro;
    std::filesystem::remove_all(FPasta, erro);
}

bool TemXmlsec1() {
    return std::system("command -v xmlsec1 >/dev/null") == 0;
}

bool SignDoQrCodeConfere(const std::string& qrCode, const std::filesystem::path& certificado) {
    std::smatch partes;
    if (!std::regex_search(qrCode, partes,
                           std::regex("chMDFe=([0-9A-Z]{44})&(?:amp;)?tpAmb=[12]&(?:amp;)?sign=([A-Za-z0-9+/=]+)")))
        return false;
    const ArquivoTemporario chave(partes[1].str(), "chave.txt");
    const ArquivoTemporario sign(partes[2].str() + "\n", "sign.b64");
    const ArquivoTemporario binario("", "sign.bin");
    const ArquivoTemporario publica("", "pub.pem");
    const std::string comando = "openssl base64 -d -A -in '" + sign.Caminho() + "' -out '" + binario.Caminho() +
                                "' && openssl x509 -in '" + certificado.string() + "' -pubkey -noout > '" +
                                publica.Caminho() + "' && openssl dgst -sha1 -verify '" + publica.Caminho() +
                                "' -signature '" + binario.Caminho() + "' '" + chave.Caminho() + "' >/dev/null 2>&1";
    return std::system(comando.c_str()) == 0;
}

bool FerramentaVerifica(const std::string& xml, const std::string& infElement, const std::filesystem::path& ca) {
    ArquivoTemporario arquivo(xml);
    const std::string comando = "xmlsec1 --verify --id-attr:Id " + infElement +
                                " --enabled-reference-uris same-doc --trusted-pem " + ca.string() + " " +
                                arquivo.Caminho() + " >/dev/null 2>&1";
    return std::system(comando.c_str()) == 0;
}

}  // namespace lumo::teste
