#pragma once

// Consulta do status do serviço: o serviço da autoridade está em operação, e em quanto
// tempo responde.

#include <string>

#include "core/DataHora.h"
#include "document/RetornosMDFe.h"
#include "document/TiposDFe.h"
#include "engine/WebService.h"

namespace lumo {

class TMDFeStatusServico : public TMDFeWebService {
  public:
    explicit TMDFeStatusServico(TLumoMDFe& dono);

    void Clear() override;

    const std::string& versao() const { return FRetorno.versao; }
    TLumoTipoAmbiente tpAmb() const { return FRetorno.tpAmb; }
    const std::string& verAplic() const { return FRetorno.verAplic; }
    int cStat() const { return FRetorno.cStat; }
    const std::string& xMotivo() const { return FRetorno.xMotivo; }
    int cUF() const { return FRetorno.cUF; }
    TDataHora dhRecbto() const { return FRetorno.dhRecbto; }
    int TMed() const { return FRetorno.tMed; }
    TDataHora dhRetorno() const { return FRetorno.dhRetorno; }
    const std::string& xObs() const { return FRetorno.xObs; }

  protected:
    std::string NomeClasse() const override { return "TMDFeStatusServico"; }
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgLog() const override;
    std::string MontarMsgErro(const std::exception& erro) const override;

  private:
    TRetConsStatServ FRetorno;
};

}  // namespace lumo
