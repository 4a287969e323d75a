#include "engine/StatusServico.h"

#include "document/Codigos.h"
#include "document/PedidosMDFe.h"
#include "document/RetornosMDFe.h"
#include "document/UF.h"

namespace lumo {

namespace {

std::string DataHoraLog(const TDataHora& valor) {
    return valor.Vazia() ? std::string() : valor.Formatar("dd/mm/yyyy hh:nn:ss");
}

}  // namespace

TMDFeStatusServico::TMDFeStatusServico(TLumoMDFe& dono) : TMDFeWebService(dono) { TMDFeStatusServico::Clear(); }

void TMDFeStatusServico::Clear() {
    TMDFeWebService::Clear();
    FStatus = TStatusLumoMDFe::stMDFeStatusServico;
    FLayout = TLayOutMDFe::LayMDFeStatusServico;
    FArqEnv = "ped-sta";
    FArqResp = "sta";
    const auto& ws = Motor().Configuracoes().WebServices();
    Fversao.clear();
    FtpAmb = ws.Ambiente == TkmrTipoAmbiente::taProducao ? TLumoTipoAmbiente::taProducao
                                                          : TLumoTipoAmbiente::taHomologacao;
    FverAplic.clear();
    FcStat = 0;
    FxMotivo.clear();
    FcUF = ws.UFCodigo();
    FdhRecbto = {};
    FTMed = 0;
    FdhRetorno = {};
    FxObs.clear();
}

void TMDFeStatusServico::DefinirServicoEAction() {
    FServico = NameSpaceServico() + "MDFeStatusServico";
    FSoapAction = FServico + "/mdfeStatusServicoMDF";
}

void TMDFeStatusServico::DefinirDadosMsg() {
    TConsStatServ pedido(FVersaoServico, DeclaracaoNameSpaceMDFe(), "MDFe", false);
    pedido.tpAmb = Motor().Configuracoes().WebServices().Ambiente;
    pedido.cUF = Motor().Configuracoes().WebServices().UFCodigo();
    FDadosMsg = pedido.GerarXML();
}

bool TMDFeStatusServico::TratarResposta() {
    ExtrairRetWS("mdfeStatusServicoMDFResult");
    TRetConsStatServ retorno("MDFe");
    retorno.XmlRetorno = FRetWS;
    retorno.LerXml();
    Fversao = retorno.versao;
    FtpAmb = retorno.tpAmb;
    FverAplic = retorno.verAplic;
    FcStat = retorno.cStat;
    FxMotivo = retorno.xMotivo;
    FcUF = retorno.cUF;
    FdhRecbto = retorno.dhRecbto;
    FTMed = retorno.tMed;
    FdhRetorno = retorno.dhRetorno;
    FxObs = retorno.xObs;
    FMsg = FxMotivo + "\r\n" + FxObs;
    auto& ws = Motor().Configuracoes().WebServices();
    if (ws.AjustaAguardaConsultaRet) ws.AguardarConsultaRet = static_cast<unsigned>(FTMed) * 1000u;
    return FcStat == 107;
}

std::string TMDFeStatusServico::MontarMsgLog() const {
    return "Versão Layout: " + Fversao + " \r\nAmbiente: " + ParaCodigo(FtpAmb) + "\r\nVersão Aplicativo: " +
           FverAplic + " \r\nStatus Código: " + std::to_string(FcStat) + "\r\nStatus Descrição: " + FxMotivo +
           "\r\nUF: " + CUFParaUF(FcUF) + "\r\nRecebimento: " + DataHoraLog(FdhRecbto) +
           "\r\nTempo Médio: " + std::to_string(FTMed) + "\r\nRetorno: " + DataHoraLog(FdhRetorno) +
           "\r\nObservação: " + FxObs + "\r\n";
}

std::string TMDFeStatusServico::MontarMsgErro(const std::exception&) const {
    return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace lumo
