#pragma once

// Envio genérico de um XML montado por quem chama, para o endereço e a ação dados; a
// resposta é o corpo SOAP inteiro. Não grava arquivos nem muda o status do motor.

#include <string>

#include "engine/WebService.h"

namespace lumo {

class TMDFeEnvioWebService : public TMDFeWebService {
  public:
    explicit TMDFeEnvioWebService(TLumoMDFe& dono) : TMDFeWebService(dono) {}

    std::string XMLEnvio, URLEnvio, SoapActionEnvio;
    const std::string& Versao() const { return FVersao; }

  protected:
    std::string NomeClasse() const override { return "TMDFeEnvioWebService"; }
    void DefinirURL() override { FURL = URLEnvio; }
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    std::string GerarVersaoDadosSoap() override { return "<versaoDados>" + FVersao + "</versaoDados>"; }
    bool TratarResposta() override;
    void GravarEnvio() override {}
    void GravarRetorno() override {}

  private:
    std::string FVersao;
};

}  // namespace lumo
