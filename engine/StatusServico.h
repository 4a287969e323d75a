#pragma once

// Consulta do status do serviço: o serviço da autoridade está em operação, e em quanto
// tempo responde.

#include <string>

#include "core/DataHora.h"
#include "document/TiposDFe.h"
#include "engine/WebService.h"

namespace lumo {

class TMDFeStatusServico : public TMDFeWebService {
public:
    explicit TMDFeStatusServico(TLumoMDFe& dono);

    void Clear() override;

    const std::string& versao() const { return Fversao; }
    TLumoTipoAmbiente tpAmb() const { return FtpAmb; }
    const std::string& verAplic() const { return FverAplic; }
    int cStat() const { return FcStat; }
    const std::string& xMotivo() const { return FxMotivo; }
    int cUF() const { return FcUF; }
    TDataHora dhRecbto() const { return FdhRecbto; }
    int TMed() const { return FTMed; }
    TDataHora dhRetorno() const { return FdhRetorno; }
    const std::string& xObs() const { return FxObs; }

protected:
    std::string NomeClasse() const override { return "TMDFeStatusServico"; }
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgLog() const override;
    std::string MontarMsgErro(const std::exception& erro) const override;

private:
    std::string Fversao;
    TLumoTipoAmbiente FtpAmb{};
    std::string FverAplic;
    int FcStat = 0;
    std::string FxMotivo;
    int FcUF = 0;
    TDataHora FdhRecbto;
    int FTMed = 0;
    TDataHora FdhRetorno;
    std::string FxObs;
};

}  // namespace lumo
