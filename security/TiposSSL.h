#pragma once

// Seletores e opções da fachada de segurança. Os números (ordem) são os que o arquivo
// de configuração grava.

#include <cstddef>
#include <iterator>

namespace lumo {

enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum class TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum class TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
enum class TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum class TSSLHashOutput { outHexa, outBase64, outBinary };
enum class TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
enum class TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

// Os nomes das escolhas, na ordem das enumerações, como as listas das configurações os mostram.
inline constexpr const char* kNomesSSLLib[] = {"libNone",        "libOpenSSL",  "libCapicom",
                                               "libCapicomSoap", "libWinCrypt", "libCustom"};
inline constexpr const char* kNomesSSLCryptLib[] = {"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt"};
inline constexpr const char* kNomesSSLHttpLib[] = {"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL", "httpIndy"};
inline constexpr const char* kNomesSSLXmlSignLib[] = {"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"};
inline constexpr const char* kNomesSSLType[] = {"LT_all",     "LT_SSLv2",   "LT_SSLv3",   "LT_TLSv1",
                                                "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
static_assert(std::size(kNomesSSLLib) == static_cast<std::size_t>(TSSLLib::libCustom) + 1);
static_assert(std::size(kNomesSSLCryptLib) == static_cast<std::size_t>(TSSLCryptLib::cryWinCrypt) + 1);
static_assert(std::size(kNomesSSLHttpLib) == static_cast<std::size_t>(TSSLHttpLib::httpIndy) + 1);
static_assert(std::size(kNomesSSLXmlSignLib) == static_cast<std::size_t>(TSSLXmlSignLib::xsLibXml2) + 1);
static_assert(std::size(kNomesSSLType) == static_cast<std::size_t>(TSSLType::LT_SSHv2) + 1);

// O tempo-limite padrão de uma chamada aos serviços, em milissegundos.
inline constexpr int kTimeOutPadrao = 5000;

// O que funciona neste sistema: as escolhas do Windows que têm equivalente aqui (o
// repositório de certificados são os tokens PKCS#11; os transportes HTTP, a libcurl). As
// "None" não fazem nada, e o MSXML só existe no Windows.
constexpr bool FuncionaAqui(TSSLCryptLib lib) {
    return lib != TSSLCryptLib::cryNone;
}
constexpr bool FuncionaAqui(TSSLHttpLib lib) {
    return lib != TSSLHttpLib::httpNone;
}
constexpr bool FuncionaAqui(TSSLXmlSignLib lib) {
    return lib == TSSLXmlSignLib::xsXmlSec || lib == TSSLXmlSignLib::xsLibXml2;
}
constexpr bool FuncionaAqui(TSSLLib lib) {
    return lib == TSSLLib::libOpenSSL || lib == TSSLLib::libWinCrypt || lib == TSSLLib::libCustom;
}

}  // namespace lumo
