#include "engine/Recepcao.h"

#include "core/Excecoes.h"
#include "core/Gzip.h"
#include "core/Hash.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Codigos.h"
#include "document/UF.h"
#include "engine/Manifestos.h"
#include "engine/detalhe/Protocolo.h"

namespace lumo {

namespace {

constexpr std::size_t kLimiteDados = 1024 * 1024;

// O elemento MDFe do texto, sem declaração nem o que o envolve.
std::string ElementoMDFe(const std::string& xml) {
    return std::string(ElementoBruto(xml, "MDFe"));
}

// Troca todo "retMDFe" (sem caixa) por "retConsSitMDFe": o retorno síncrono se lê como
// o da consulta de situação.
std::string ComoRetornoDeSituacao(std::string texto) {
    const std::string maiusculo = MaiusculasAscii(texto);
    std::string saida;
    std::size_t de = 0;
    for (std::size_t pos; (pos = maiusculo.find("RETMDFE", de)) != std::string::npos; de = pos + 7)
        saida += texto.substr(de, pos - de) + "retConsSitMDFe";
    return saida + texto.substr(de);
}

}  // namespace

TMDFeRecepcao::TMDFeRecepcao(TLumoMDFe& dono) : TMDFeServicoDocumento(dono) {
    TMDFeRecepcao::Clear();
}

void TMDFeRecepcao::Clear() {
    TMDFeServicoDocumento::Clear();
    Identificar(TStatusLumoMDFe::stMDFeRecepcao, TLayOutMDFe::LayMDFeRecepcao, "env-lot", "rec");
    FRecibo.clear();
    FProtocolo.clear();
    FMsgUnZip.clear();
    FVersao.clear();
    FVerAplic.clear();
    FxMotivo.clear();
    FChave.clear();
    FTpAmb = Motor().Configuracoes().WebServices().Ambiente;
    FcUF = Motor().Configuracoes().WebServices().UFCodigo();
    FcStat = FTMed = 0;
    FDhRecbto = TDataHora();
}

std::string TMDFeRecepcao::Lote() const {
    return Aparar(FLote);
}
std::string TMDFeRecepcao::Recibo() const {
    return Aparar(FRecibo);
}

std::string TMDFeRecepcao::PrefixoArquivo() const {
    return Sincrono && !Recibo().empty() ? Recibo() : Lote();
}

void TMDFeRecepcao::DefinirURL() {
    FLayout = Sincrono ? TLayOutMDFe::LayMDFeRecepcaoSinc : TLayOutMDFe::LayMDFeRecepcao;
    TMDFeServicoDocumento::DefinirURL();
}

void TMDFeRecepcao::DefinirServicoEAction() {
    FServico = NameSpaceServico() + (Sincrono ? "MDFeRecepcaoSinc" : "MDFeRecepcao");
    FSoapAction = FServico + (Sincrono ? "/mdfeRecepcao" : "/mdfeRecepcaoLote");
}

void TMDFeRecepcao::DefinirDadosMsg() {
    TManifestos& manifestos = Motor().Manifestos();
    if (manifestos.Count() == 0) LevantarExcecao("ERRO: Nenhum MDF-e adicionado ao Lote");
    if (Sincrono) {
        if (manifestos.Count() > 1)
            LevantarExcecao("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: " +
                            std::to_string(manifestos.Count()));
        FMsgUnZip = manifestos.Count() > 0 ? ElementoMDFe(manifestos.Items(0).XMLAssinado()) : std::string();
        FDadosMsg = CodificarBase64(CompactarGzip(FMsgUnZip));
    } else {
        FDadosMsg = std::string("<enviMDFe xmlns=\"") + kNameSpaceMDFe + "\" versao=\"" + FVersaoServico +
                    "\"><idLote>" + Lote() + "</idLote>";
        for (int i = 0; i < manifestos.Count(); ++i) FDadosMsg += ElementoMDFe(manifestos.Items(i).XMLAssinado());
        FDadosMsg += "</enviMDFe>";
    }
    if (FDadosMsg.size() > kLimiteDados)
        LevantarExcecao("Tamanho do XML de Dados superior a 1024 Kbytes. Tamanho atual: " +
                        std::to_string(FDadosMsg.size() / 1024) + " Kbytes");
    FRecibo.clear();
}

bool TMDFeRecepcao::TratarResposta() {
    ExtrairRetWS("mdfeRecepcaoLoteResult");
    if (FRetWS.empty()) ExtrairRetWS("mdfeRecepcaoResult");
    // Sem o resultado não há o que ler: seria um "cStat 0" sem motivo nenhum.
    if (FRetWS.empty()) {
        FSemResultado = true;
        throw ELumoDFeException(
            "A autoridade respondeu ao envio sem o resultado do serviço (resposta vazia ou fora "
            "do padrão).");
    }
    return Sincrono ? TratarSincrono() : TratarLote();
}

bool TMDFeRecepcao::TratarLote() {
    TretEnvMDFe retorno;
    retorno.Leitor.SetArquivo(FRetWS);
    retorno.LerXml();
    FVersao = retorno.versao;
    FTpAmb = retorno.tpAmb;
    FVerAplic = retorno.verAplic;
    FcStat = retorno.cStat;
    FxMotivo = FMsg = retorno.xMotivo;
    FcUF = retorno.cUF;
    FDhRecbto = retorno.infRec.dhRecbto;
    FTMed = retorno.infRec.tMed;
    FRecibo = retorno.infRec.nRec;
    return FcStat == 103;
}

bool TMDFeRecepcao::TratarSincrono() {
    TRetConsSitMDFe retorno;
    retorno.Leitor.SetArquivo(ComoRetornoDeSituacao(FRetWS));
    retorno.LerXml();
    const TProcMDFe& prot = retorno.protMDFe;
    FVersao = retorno.versao;
    FTpAmb = retorno.tpAmb;
    FVerAplic = retorno.verAplic;
    FcUF = retorno.cUF;
    FChave = retorno.chMDFe;
    FDhRecbto = prot.dhRecbto;
    FcStat = prot.cStat > 0 ? prot.cStat : retorno.cStat;
    FxMotivo = FMsg = prot.xMotivo.empty() ? retorno.xMotivo : prot.xMotivo;
    FRecibo = TextoEntre(FRetWS, "<nRec>", "</nRec>");
    FArqResp = FRecibo.empty() ? "pro-lot" : "pro-rec";
    if (retorno.cStat != 100 || !TLumoMDFe::cStatProcessado(prot.cStat)) return false;

    const TProtocolo recebido{retorno.tpAmb, retorno.verAplic, prot.chMDFe,  prot.dhRecbto,      prot.nProt,
                              prot.digVal,   prot.cStat,       prot.xMotivo, retorno.XMLprotMDFe};
    TManifesto* item = nullptr;
    TManifestos& manifestos = Motor().Manifestos();
    for (int i = 0; i < manifestos.Count() && !item; ++i)
        if (manifestos.Items(i).NumID() == LimparChave(prot.chMDFe)) item = &manifestos.Items(i);
    if (SemNumeroDeProtocolo(recebido)) {
        FMsg = FxMotivo =
            "Resposta de autorização sem número de protocolo, e a consulta da situação do MDF-e "
            "não o trouxe";
        if (!item || !ProtocoloPelaSituacao(Motor(), *item)) return false;
        FcStat = item->cStat();
        FxMotivo = FMsg = item->Msg();
        FProtocolo = item->MDFe().procMDFe.nProt;
        return true;
    }
    // Uma autorização de outra chave não é deste envio, nem vale como resposta a ele.
    if (!item)
        throw EDocumentoRecusado("Autorização não aceita: o protocolo é da chave " + LimparChave(prot.chMDFe) +
                                 ", que não é a de nenhum manifesto enviado.");
    CopiarProtocolo(Motor(), *item, recebido);
    FProtocolo = prot.nProt;
    GerarProcessado(Motor(), *item, recebido, FVersaoServico);
    return true;
}

std::string TMDFeRecepcao::MontarMsgLog() const {
    const std::string cabecalho = "Versão Layout: " + FVersao + " \r\nAmbiente: " + ParaCodigo(FTpAmb) +
                                  " \r\nVersão Aplicativo: " + FVerAplic +
                                  " \r\nStatus Código: " + std::to_string(FcStat) +
                                  " \r\nStatus Descrição: " + FxMotivo + " \r\nUF: " + CUFParaUF(FcUF) + " \r\n";
    if (Sincrono) return cabecalho + "dhRecbto: " + DataHoraLog(FDhRecbto) + " \r\nchMDFe: " + FChave + " \r\n";
    return cabecalho + "Recibo: " + Recibo() + " \r\nRecebimento: " + DataHoraLog(FDhRecbto) +
           " \r\nTempo Médio: " + std::to_string(FTMed) + " \r\n";
}

}  // namespace lumo
