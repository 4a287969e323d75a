#include "engine/StatusServico.h"

#include "document/Codigos.h"
#include "document/PedidosMDFe.h"
#include "document/UF.h"

namespace lumo {

TMDFeStatusServico::TMDFeStatusServico(TLumoMDFe& dono) : TMDFeWebService(dono) {
    TMDFeStatusServico::Clear();
}

void TMDFeStatusServico::Clear() {
    TMDFeWebService::Clear();
    Identificar(TStatusLumoMDFe::stMDFeStatusServico, TLayOutMDFe::LayMDFeStatusServico, "ped-sta", "sta");
    const auto& ws = Motor().Configuracoes().WebServices();
    FRetorno = TRetConsStatServ("MDFe");
    FRetorno.tpAmb =
        ws.Ambiente == TkmrTipoAmbiente::taProducao ? TLumoTipoAmbiente::taProducao : TLumoTipoAmbiente::taHomologacao;
    FRetorno.cUF = ws.UFCodigo();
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
    FRetorno.XmlRetorno = FRetWS;
    FRetorno.LerXml();
    FMsg = FRetorno.xMotivo + "\r\n" + FRetorno.xObs;
    auto& ws = Motor().Configuracoes().WebServices();
    if (ws.AjustaAguardaConsultaRet) ws.AguardarConsultaRet = static_cast<unsigned>(FRetorno.tMed) * 1000u;
    return FRetorno.cStat == 107;
}

std::string TMDFeStatusServico::MontarMsgLog() const {
    const TRetConsStatServ& r = FRetorno;
    return "Versão Layout: " + r.versao + " \r\nAmbiente: " + ParaCodigo(r.tpAmb) +
           "\r\nVersão Aplicativo: " + r.verAplic + " \r\nStatus Código: " + std::to_string(r.cStat) +
           "\r\nStatus Descrição: " + r.xMotivo + "\r\nUF: " + CUFParaUF(r.cUF) +
           "\r\nRecebimento: " + DataHoraLog(r.dhRecbto) + "\r\nTempo Médio: " + std::to_string(r.tMed) +
           "\r\nRetorno: " + DataHoraLog(r.dhRetorno) + "\r\nObservação: " + r.xObs + "\r\n";
}

std::string TMDFeStatusServico::MontarMsgErro(const std::exception&) const {
    return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace lumo
