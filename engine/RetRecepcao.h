#pragma once

// Consulta do recibo de um lote: o consultor que espera o processamento e anexa os
// protocolos aos manifestos em mãos, e a consulta avulsa que só devolve os protocolos.

#include <string>

#include "document/RetornosMDFe.h"
#include "engine/ServicoDocumento.h"

namespace lumo {

// Pedido e leitura comuns às duas consultas de recibo.
class TMDFeConsultaRecibo : public TMDFeServicoDocumento {
  public:
    explicit TMDFeConsultaRecibo(TLumoMDFe& dono, TStatusLumoMDFe status);

    void Clear() override;

    std::string Recibo;
    const std::string& versao() const { return FRetorno.versao; }
    TkmrTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
    const std::string& verAplic() const { return FRetorno.verAplic; }
    int cStat() const { return FRetorno.cStat; }
    int cUF() const { return FRetorno.cUF; }
    const std::string& xMotivo() const { return FRetorno.xMotivo; }
    int cMsg() const { return FRetorno.cMsg; }
    const std::string& xMsg() const { return FRetorno.xMsg; }
    const TRetConsReciDFe& MDFeRetorno() const { return FRetorno; }

  protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // Lê o retorno; Msg = xMotivo.
    void LerRetorno();
    std::string MontarMsgLog() const override;

    TRetConsReciDFe FRetorno{"MDFe"};

  private:
    const TStatusLumoMDFe FStatusDoServico;  // o consultor e a consulta avulsa mostram status diferentes
};

class TMDFeRetRecepcao : public TMDFeConsultaRecibo {
  public:
    explicit TMDFeRetRecepcao(TLumoMDFe& dono) : TMDFeConsultaRecibo(dono, TStatusLumoMDFe::stMDFeRetRecepcao) {}

    // Desfaz nos manifestos o protocolo da resposta anterior.
    void Clear() override;
    // Espera, consulta enquanto o lote estiver em processamento e anexa os protocolos.
    bool Executar() override;

    std::string Protocolo;
    std::string ChaveMDFe;

  protected:
    std::string NomeClasse() const override { return "TMDFeRetRecepcao"; }
    bool TratarResposta() override;
    std::string MontarMsgLog() const override;
    std::string PrefixoArquivo() const override { return Recibo; }
    void ConcluirServico() override {}

  private:
    bool TratarProtocolos();
};

class TMDFeRecibo : public TMDFeConsultaRecibo {
  public:
    explicit TMDFeRecibo(TLumoMDFe& dono) : TMDFeConsultaRecibo(dono, TStatusLumoMDFe::stMDFeRecibo) {}

  protected:
    std::string NomeClasse() const override { return "TMDFeRecibo"; }
    bool TratarResposta() override;
};

}  // namespace lumo
