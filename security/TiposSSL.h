#pragma once

// Seletores e opções da fachada de segurança. Os números (ordem) são os que o arquivo
// de configuração grava.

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
