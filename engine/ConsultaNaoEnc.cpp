/*
 * Asks which manifests of one taxpayer are still open. DefinirDadosMsg builds the request from the
 * public CNPJCPF field, and TratarResposta parses the answer into FRetorno, which the accessors
 * and the log text read.
 */
#include "engine/ConsultaNaoEnc.h"

#include "core/Documentos.h"
#include "document/Codigos.h"
#include "document/PedidosMDFe.h"
#include "document/UF.h"

namespace lumo {

TMDFeConsultaMDFeNaoEnc::TMDFeConsultaMDFeNaoEnc(TLumoMDFe& dono) : TMDFeWebService(dono) {
    TMDFeConsultaMDFeNaoEnc::Clear();
}

// CNPJCPF is not reset here, so the same taxpayer can be queried again after a Clear.
void TMDFeConsultaMDFeNaoEnc::Clear() {
    TMDFeWebService::Clear();
    Identificar(TStatusLumoMDFe::stMDFeConsulta, TLayOutMDFe::LayMDFeConsNaoEnc, "ped-cons", "cons");
    FRetorno = TRetConsMDFeNaoEnc();
    Predefinir(FRetorno);
}

void TMDFeConsultaMDFeNaoEnc::DefinirServicoEAction() {
    FServico = NameSpaceServico() + "MDFeConsNaoEnc";
    FSoapAction = FServico + "/mdfeConsNaoEnc";
}

void TMDFeConsultaMDFeNaoEnc::DefinirDadosMsg() {
    TConsMDFeNaoEnc pedido;
    Motor().Configuracoes().Geral().AplicarEm(pedido.Gerador.Opcoes);
    // Has to come after AplicarEm, which would otherwise put the configured accent setting back.
    pedido.Gerador.Opcoes.RetirarAcentos = false;  // "CONSULTAR NÃO ENCERRADOS" vai com o Ã
    // There is no access key or manifest to take the environment from, so the configured one is
    // used.
    pedido.tpAmb = Motor().Configuracoes().WebServices().Ambiente;
    // Spaces at the ends and the punctuation mask are removed, so the field may be filled in
    // formatted form.
    pedido.CNPJCPF = SemMascara(Aparar(CNPJCPF));
    pedido.Versao = FVersaoServico;
    pedido.GerarXML();
    FDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TMDFeConsultaMDFeNaoEnc::TratarResposta() {
    ExtrairRetWS("mdfeConsNaoEncResult");
    FRetorno = TRetConsMDFeNaoEnc();
    FRetorno.Leitor.SetArquivo(FRetWS);
    FRetorno.LerXml();
    FMsg = FRetorno.xMotivo;
    // These two codes alone count as success. With any other, FRetorno and FMsg remain filled, so
    // the reason can still be read.
    return FRetorno.cStat == 111 || FRetorno.cStat == 112;
}

std::string TMDFeConsultaMDFeNaoEnc::MontarMsgLog() const {
    const TRetConsMDFeNaoEnc& r = FRetorno;
    return "Versão Layout: " + r.versao + " \r\nAmbiente: " + ParaCodigo(r.tpAmb) +
           " \r\nVersão Aplicativo: " + r.verAplic + " \r\nStatus Código: " + std::to_string(r.cStat) +
           " \r\nStatus Descrição: " + r.xMotivo + " \r\nUF: " + CUFParaUF(r.cUF) + " \r\n";
}

// The exception is ignored and the same fixed text is given for every failure.
std::string TMDFeConsultaMDFeNaoEnc::MontarMsgErro(const std::exception&) const {
    return "WebService Consulta MDF-e nao Encerradas:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace lumo
