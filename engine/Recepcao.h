#pragma once

// Recepção de manifestos: em lote (devolve o recibo para a consulta) ou síncrona (o
// manifesto vai comprimido e o protocolo volta na hora, anexado ao manifesto).

#include <string>

#include "core/DataHora.h"
#include "document/RetornosMDFe.h"
#include "engine/ServicoDocumento.h"

namespace lumo {

class TMDFeRecepcao : public TMDFeServicoDocumento {
  public:
    explicit TMDFeRecepcao(TLumoMDFe& dono);

    void Clear() override;

    std::string Lote() const;
    void SetLote(const std::string& valor) { FLote = valor; }
    bool Sincrono = false;

    std::string Recibo() const;
    const std::string& versao() const { return FVersao; }
    TkmrTipoAmbiente TpAmb() const { return FTpAmb; }
    const std::string& verAplic() const { return FVerAplic; }
    int cStat() const { return FcStat; }
    int cUF() const { return FcUF; }
    const std::string& xMotivo() const { return FxMotivo; }
    TDataHora dhRecbto() const { return FDhRecbto; }
    int TMed() const { return FTMed; }
    const std::string& Protocolo() const { return FProtocolo; }
    const std::string& MsgUnZip() const { return FMsgUnZip; }

  protected:
    std::string NomeClasse() const override { return "TMDFeRecepcao"; }
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgLog() const override;
    std::string PrefixoArquivo() const override;

  private:
    bool TratarLote();
    bool TratarSincrono();

    std::string FLote, FRecibo, FProtocolo, FMsgUnZip;
    std::string FVersao, FVerAplic, FxMotivo, FChave;
    TkmrTipoAmbiente FTpAmb{};
    int FcStat = 0, FcUF = 0, FTMed = 0;
    TDataHora FDhRecbto;
};

}  // namespace lumo
