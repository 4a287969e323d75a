#pragma once

// A xmlsec (com a xslt que ela traz) carregada só quando um documento é assinado ou conferido
// por ela, não na partida do programa. Só as funções que o assinador usa.

#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

namespace lumo::xmlsec {

struct TFuncoes {
    decltype(&xmlSecInit) Init;
    decltype(&xmlSecShutdown) Shutdown;
    decltype(&xmlSecCheckVersionExt) CheckVersionExt;
    decltype(&xmlSecOpenSSLAppInit) AppInit;
    decltype(&xmlSecOpenSSLAppShutdown) AppShutdown;
    decltype(&xmlSecOpenSSLInit) CryptoInit;
    decltype(&xmlSecOpenSSLShutdown) CryptoShutdown;
    decltype(&xmlSecOpenSSLAppKeyLoadMemory) AppKeyLoadMemory;
    decltype(&xmlSecKeyCreate) KeyCreate;
    decltype(&xmlSecKeyDestroy) KeyDestroy;
    decltype(&xmlSecKeySetValue) KeySetValue;
    decltype(&xmlSecKeyEnsureData) KeyEnsureData;
    decltype(&xmlSecKeyDataDestroy) KeyDataDestroy;
    decltype(&xmlSecOpenSSLEvpKeyAdopt) EvpKeyAdopt;
    decltype(&xmlSecOpenSSLKeyDataX509GetKlass) KeyDataX509GetKlass;
    decltype(&xmlSecOpenSSLKeyDataX509AdoptKeyCert) KeyDataX509AdoptKeyCert;
    decltype(&xmlSecOpenSSLKeyDataX509AdoptCert) KeyDataX509AdoptCert;
    decltype(&xmlSecDSigCtxCreate) DSigCtxCreate;
    decltype(&xmlSecDSigCtxDestroy) DSigCtxDestroy;
    decltype(&xmlSecDSigCtxSign) DSigCtxSign;
    decltype(&xmlSecDSigCtxVerify) DSigCtxVerify;
};

// Carrega na primeira chamada (uma vez por processo); lança ELumoDFeException quando a
// biblioteca ou uma função falta.
const TFuncoes& XmlSec();

// Liberadores para TPosse.
inline void LiberarContexto(xmlSecDSigCtx* c) {
    XmlSec().DSigCtxDestroy(c);
}
inline void LiberarChave(xmlSecKey* k) {
    XmlSec().KeyDestroy(k);
}

}  // namespace lumo::xmlsec
