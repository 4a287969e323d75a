/*
 * Fills one table of function pointers with the libxmlsec1 and OpenSSL-backend calls, looked up by
 * name at run time instead of linked. XmlSec is the way in: it passes Carregar to
 * sobdemanda::UmaVez as a template argument and returns a reference to the resulting table.
 */
#include "security/detalhe/XmlSecSobDemanda.h"

#include "security/detalhe/BibliotecaSobDemanda.h"

namespace lumo::xmlsec {

namespace {

TFuncoes Carregar() {
    // A da OpenSSL traz a xmlsec de base: as funções das duas se acham por ela.
    const sobdemanda::TBiblioteca xmlsec("libxmlsec1-openssl.so.1", "libxmlsec1-openssl");
    // Value-initialised, so no plain pointer in the table is indeterminate before its Resolver
    // call. Each call pairs an exported C name with the member that receives it, so a new function
    // needs both the member in TFuncoes and a line here.
    TFuncoes f{};
    xmlsec.Resolver("xmlSecInit", f.Init);
    xmlsec.Resolver("xmlSecShutdown", f.Shutdown);
    xmlsec.Resolver("xmlSecCheckVersionExt", f.CheckVersionExt);
    xmlsec.Resolver("xmlSecOpenSSLAppInit", f.AppInit);
    xmlsec.Resolver("xmlSecOpenSSLAppShutdown", f.AppShutdown);
    xmlsec.Resolver("xmlSecOpenSSLInit", f.CryptoInit);
    xmlsec.Resolver("xmlSecOpenSSLShutdown", f.CryptoShutdown);
    xmlsec.Resolver("xmlSecOpenSSLAppKeyLoadMemory", f.AppKeyLoadMemory);
    xmlsec.Resolver("xmlSecKeyCreate", f.KeyCreate);
    xmlsec.Resolver("xmlSecKeyDestroy", f.KeyDestroy);
    xmlsec.Resolver("xmlSecKeySetValue", f.KeySetValue);
    xmlsec.Resolver("xmlSecKeyEnsureData", f.KeyEnsureData);
    xmlsec.Resolver("xmlSecKeyDataDestroy", f.KeyDataDestroy);
    xmlsec.Resolver("xmlSecOpenSSLEvpKeyAdopt", f.EvpKeyAdopt);
    xmlsec.Resolver("xmlSecOpenSSLKeyDataX509GetKlass", f.KeyDataX509GetKlass);
    xmlsec.Resolver("xmlSecOpenSSLKeyDataX509AdoptKeyCert", f.KeyDataX509AdoptKeyCert);
    xmlsec.Resolver("xmlSecOpenSSLKeyDataX509AdoptCert", f.KeyDataX509AdoptCert);
    xmlsec.Resolver("xmlSecDSigCtxCreate", f.DSigCtxCreate);
    xmlsec.Resolver("xmlSecDSigCtxDestroy", f.DSigCtxDestroy);
    xmlsec.Resolver("xmlSecDSigCtxSign", f.DSigCtxSign);
    xmlsec.Resolver("xmlSecDSigCtxVerify", f.DSigCtxVerify);
    return f;
}

}  // namespace

const TFuncoes& XmlSec() {
    return sobdemanda::UmaVez<TFuncoes, Carregar>();
}

}  // namespace lumo::xmlsec
