/*
 * Passes a ready XML to the base service unchanged, with the version it reports cut from that
 * XML's own versao attribute.
 */
#include "engine/EnvioWebService.h"

#include "core/Texto.h"

namespace lumo {

void TMDFeEnvioWebService::DefinirServicoEAction() {
    FSoapAction = SoapActionEnvio;
    FServico = SoapActionEnvio;
}

void TMDFeEnvioWebService::DefinirDadosMsg() {
    FDadosMsg = XMLEnvio;
    FVersao = TextoEntre(XMLEnvio, "versao=\"", "\"");
}

bool TMDFeEnvioWebService::TratarResposta() {
    ExtrairRetWS("Body");
    return true;
}

}  // namespace lumo
