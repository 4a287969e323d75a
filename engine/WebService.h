#pragma once

// Uma chamada a um serviço da autoridade: método-modelo com envelope SOAP 1.2, gravação
// de pedido e resposta, verificação do certificado, ganchos de transmissão e conversão
// de falhas na exceção do motor. Cada serviço preenche só o que difere.

#include <string>

#include "core/DataHora.h"
#include "document/RetornosMDFe.h"
#include "document/TiposMDFe.h"
#include "engine/LumoMDFe.h"

namespace lumo {

// Data e hora das linhas de log dos serviços; vazio para a data zero.
std::string DataHoraLog(const TDataHora& valor);

class TDFeWebService {
  public:
    explicit TDFeWebService(TLumoDFe& dono);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    virtual void Clear();
    // A chamada inteira; verdadeiro quando o tratamento da resposta diz que sim.
    virtual bool Executar();

    const std::string& SoapVersion() const { return FSoapVersion; }
    const std::string& SoapEnvelopeAtributtes() const { return FSoapEnvelopeAtributtes; }
    const std::string& HeaderElement() const { return FHeaderElement; }
    const std::string& BodyElement() const { return FBodyElement; }
    const std::string& Servico() const { return FServico; }
    const std::string& SoapAction() const { return FSoapAction; }
    const std::string& URL() const { return FURL; }
    const std::string& VersaoServico() const { return FVersaoServico; }
    const std::string& DadosMsg() const { return FDadosMsg; }
    const std::string& EnvelopeSoap() const { return FEnvelopeSoap; }
    const std::string& RetornoWS() const { return FRetornoWS; }
    const std::string& RetWS() const { return FRetWS; }
    const std::string& Msg() const { return FMsg; }
    const std::string& ArqEnv() const { return FArqEnv; }
    const std::string& ArqResp() const { return FArqResp; }
    // A última chamada não teve resposta do serviço (prazo, conexão recusada ou derrubada,
    // erro do servidor).
    bool ServicoIndisponivel() const;

    std::string MimeType;             // vazio: o padrão do transporte
    std::string AuthorizationHeader;  // vazio nos serviços do MDF-e
    bool ValidateReturnCode = true;

  protected:
    virtual std::string NomeClasse() const { return "TDFeWebService"; }

    virtual void RegistrarLog(const std::string& msg, bool exibir);
    virtual void LevantarExcecao(const std::string& msg, const std::exception* causa = nullptr);
    virtual void PrepararServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void MontarEnvelopeSoap();
    virtual void GravarEnvio();
    virtual void TransmitirEnvelope();
    virtual bool TratarResposta();
    virtual void GravarRetorno();
    virtual void ConcluirServico() {}
    virtual std::string NameSpaceServico() const;
    virtual std::string MontarMsgLog() const { return {}; }
    virtual std::string MontarMsgErro(const std::exception& erro) const;
    // A chamada falhou porque o serviço não respondeu (prazo, conexão, erro 5xx).
    virtual std::string MontarCabecalhoSoap();
    virtual std::string GerarVersaoDadosSoap();
    virtual std::string MontarCUFSoap() const;
    // Mesmo valor em todos os arquivos de uma chamada.
    virtual std::string PrefixoArquivo() const { return FInicio.Formatar("yyyymmddhhnnss"); }

    // RetWS: o conteúdo decodificado do elemento de resultado de RetornoWS.
    void ExtrairRetWS(const std::string& elementoResultado);
    void Falhar(const std::string& oque);  // "<oque> não implementado para: <classe>"

    TLumoDFe& FDono;
    std::string FSoapVersion = "soap12";
    std::string FSoapEnvelopeAtributtes;
    std::string FHeaderElement = "nfeCabecMsg";
    std::string FBodyElement = "nfeDadosMsg";
    std::string FServico, FSoapAction, FURL, FVersaoServico;
    std::string FDadosMsg, FEnvelopeSoap, FRetornoWS, FRetWS, FMsg;
    std::string FArqEnv, FArqResp;
    // A última resposta chegou sem o resultado do serviço (vazia ou fora do padrão SOAP).
    bool FSemResultado = false;

  private:
    bool TransmitirETratar();
    void TransmitirUmaVez(const std::string& envelope, int& httpResultCode, int& internalErrorCode);
    void VerificarValidadeCertificado();
    void GravarPar(const std::string& sufixo, const std::string& dados, const std::string& soap);

    TDataHora FInicio;
    int FErroInterno = 0, FErroHttp = 0;  // da última transmissão que falhou
};

class TMDFeWebService : public TDFeWebService {
  public:
    explicit TMDFeWebService(TLumoMDFe& dono);

    void Clear() override;
    TStatusLumoMDFe Status() const { return FStatus; }
    TLayOutMDFe Layout() const { return FLayout; }

  protected:
    std::string NomeClasse() const override { return "TMDFeWebService"; }
    void PrepararServico() override;
    void DefinirURL() override;
    std::string GerarVersaoDadosSoap() override;
    void ConcluirServico() override;

    TLumoMDFe& Motor() const { return FMotor; }
    // A linha do serviço na tabela da família: status, leiaute e partes dos nomes dos arquivos.
    void Identificar(TStatusLumoMDFe status, TLayOutMDFe layout, const char* arqEnv, const char* arqResp);
    // Cabeçalho de um retorno ainda não lido: ambiente e UF da configuração.
    void Predefinir(TCabecalhoRetorno& retorno) const;

    TStatusLumoMDFe FStatus = TStatusLumoMDFe::stMDFeIdle;
    TLayOutMDFe FLayout = TLayOutMDFe::LayMDFeStatusServico;

  private:
    TLumoMDFe& FMotor;
};

}  // namespace lumo
