#pragma once

// Envio de um evento do manifesto (cancelamento, encerramento, inclusões, pagamento):
// pedido assinado e validado pelos dois schemas, resposta casada com o evento e o
// procEventoMDFe montado e gravado.

#include <cstdint>
#include <string>

#include "document/RetEventoMDFe.h"
#include "engine/WebService.h"

namespace lumo {

// Elemento do detalhe no pedido e schema que o valida, por tipo de evento.
struct TDetalheEvento {
    std::string elemento;
    TSchemaMDFe schema = TSchemaMDFe::schErro;
};
TDetalheEvento DetalheDoEvento(TkmrTpEvento tipo);

class TMDFeEnvEvento : public TMDFeWebService {
  public:
    explicit TMDFeEnvEvento(TLumoMDFe& dono);

    void Clear() override;

    std::int64_t idLote = 0;
    int cStat() const { return FRetorno.cStat; }
    const std::string& xMotivo() const { return FRetorno.xMotivo; }
    TkmrTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
    const TRetEventoMDFe& EventoRetorno() const { return FRetorno; }

  protected:
    std::string NomeClasse() const override { return "TMDFeEnvEvento"; }
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgLog() const override;
    std::string MontarCUFSoap() const override;
    std::string PrefixoArquivo() const override { return std::to_string(idLote); }

  private:
    void Validar(TkmrTpEvento tipo);
    std::string ProcEvento(int indice, int indiceRetorno) const;

    TRetEventoMDFe FRetorno;
};

}  // namespace lumo
