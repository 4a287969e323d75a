/*
 * Declares the query by taxpayer: set CNPJCPF, run the service, then read the status and the list
 * of manifests from the accessors.
 */
#pragma once

// Consulta dos manifestos do emitente ainda não encerrados.

#include <string>

#include "document/RetornosMDFe.h"
#include "engine/WebService.h"

namespace lumo {

class TMDFeConsultaMDFeNaoEnc : public TMDFeWebService {
  public:
    explicit TMDFeConsultaMDFeNaoEnc(TLumoMDFe& dono);

    void Clear() override;

    // Input of the query, with or without mask; it is cleaned only while the request is built, so
    // the field itself keeps what was assigned.
    std::string CNPJCPF;
    const std::string& versao() const { return FRetorno.versao; }
    TkmrTipoAmbiente tpAmb() const { return FRetorno.tpAmb; }
    const std::string& verAplic() const { return FRetorno.verAplic; }
    int cStat() const { return FRetorno.cStat; }
    const std::string& xMotivo() const { return FRetorno.xMotivo; }
    int cUF() const { return FRetorno.cUF; }
    // Refers to data inside FRetorno, which Clear and the next reply replace; copy what must
    // outlive them.
    const TRetInfMDFeCollection& InfMDFe() const { return FRetorno.InfMDFe; }

  protected:
    std::string NomeClasse() const override { return "TMDFeConsultaMDFeNaoEnc"; }
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgLog() const override;
    std::string MontarMsgErro(const std::exception& erro) const override;

  private:
    TRetConsMDFeNaoEnc FRetorno;
};

}  // namespace lumo
