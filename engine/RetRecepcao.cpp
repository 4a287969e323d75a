#include "engine/RetRecepcao.h"

#include <algorithm>
#include <chrono>

#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Codigos.h"
#include "document/PedidosMDFe.h"
#include "document/UF.h"
#include "engine/Manifestos.h"
#include "engine/detalhe/Protocolo.h"
#include "engine/detalhe/Resultados.h"

namespace lumo {

namespace {

TManifesto* ManifestoDaChave(TManifestos& manifestos, const std::string& chave) {
    for (int i = 0; i < manifestos.Count(); ++i)
        if (manifestos.Items(i).NumID() == LimparChave(chave)) return &manifestos.Items(i);
    return nullptr;
}

}  // namespace

// ---- Comum -----------------------------------------------------------------------------

TMDFeConsultaRecibo::TMDFeConsultaRecibo(TLumoMDFe& dono, TStatusLumoMDFe status)
    : TMDFeServicoDocumento(dono), FStatusDoServico(status) {
    TMDFeConsultaRecibo::Clear();
}

void TMDFeConsultaRecibo::Clear() {
    TMDFeServicoDocumento::Clear();
    Identificar(FStatusDoServico, TLayOutMDFe::LayMDFeRetRecepcao, "ped-rec", "pro-rec");
    FRetorno = TRetConsReciDFe("MDFe");
    Predefinir(FRetorno);
}

void TMDFeConsultaRecibo::DefinirServicoEAction() {
    FServico = NameSpaceServico() + "MDFeRetRecepcao";
    FSoapAction = FServico + "/mdfeRetRecepcao";
}

void TMDFeConsultaRecibo::DefinirDadosMsg() {
    TConsReciDFe pedido(FVersaoServico, DeclaracaoNameSpaceMDFe(), "MDFe");
    Motor().Configuracoes().Geral().AplicarEm(pedido.Gerador.Opcoes);
    pedido.tpAmb = Motor().Configuracoes().WebServices().Ambiente;
    pedido.nRec = Recibo;
    pedido.GerarXML();
    FDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TMDFeConsultaRecibo::LerRetorno() {
    ExtrairRetWS("mdfeRetRecepcaoResult");
    FRetorno = TRetConsReciDFe("MDFe");
    FRetorno.Leitor.SetArquivo(FRetWS);
    FRetorno.LerXML();
    FMsg = FRetorno.xMotivo;
}

std::string TMDFeConsultaRecibo::MontarMsgLog() const {
    const TRetConsReciDFe& r = FRetorno;
    return "Versão Layout: " + r.versao + " \r\nAmbiente: " + ParaCodigo(r.tpAmb) +
           " \r\nVersão Aplicativo: " + r.verAplic + " \r\nRecibo: " + r.nRec +
           " \r\nStatus Código: " + std::to_string(r.cStat) + " \r\nStatus Descrição: " + r.xMotivo +
           " \r\nUF: " + CUFParaUF(r.cUF) + " \r\n";
}

// ---- Consulta avulsa -------------------------------------------------------------------

bool TMDFeRecibo::TratarResposta() {
    LerRetorno();
    return FRetorno.cStat == 104;
}

// ---- Consultor do lote -----------------------------------------------------------------

void TMDFeRetRecepcao::Clear() {
    TManifestos& manifestos = Motor().Manifestos();
    for (int i = 0; i < FRetorno.ProtDFe.Count(); ++i) {
        TManifesto* item = ManifestoDaChave(manifestos, FRetorno.ProtDFe.Items(i).chDFe);
        if (!item) continue;
        TProcMDFe& p = item->MDFe().procMDFe;
        p.verAplic.clear();
        p.chMDFe.clear();
        p.dhRecbto = TDataHora();
        p.nProt.clear();
        p.digVal.clear();
        p.cStat = 0;
        p.xMotivo.clear();
    }
    TMDFeConsultaRecibo::Clear();
}

bool TMDFeRetRecepcao::TratarResposta() {
    LerRetorno();
    return FRetorno.cStat == 105;
}

std::string TMDFeRetRecepcao::MontarMsgLog() const {
    return TMDFeConsultaRecibo::MontarMsgLog() + "cMsg: " + std::to_string(FRetorno.cMsg) +
           " \r\nxMsg: " + FRetorno.xMsg + " \r\n";
}

bool TMDFeRetRecepcao::Executar() {
    const auto& ws = Motor().Configuracoes().WebServices();
    const TRelogio& relogio = Motor().Relogio();
    Motor().SetStatus(TStatusLumoMDFe::stMDFeRetRecepcao);
    try {
        relogio.Esperar(std::chrono::milliseconds(ws.AguardarConsultaRet));
        const std::chrono::milliseconds pausa(std::max(1000u, ws.IntervaloTentativas()));
        bool emProcessamento = TMDFeConsultaRecibo::Executar();
        for (int pausas = 0; emProcessamento && pausas < ws.Tentativas(); ++pausas) {
            relogio.Esperar(pausa);
            emProcessamento = TMDFeConsultaRecibo::Executar();
        }
    } catch (...) {
        Motor().SetStatus(TStatusLumoMDFe::stMDFeIdle);
        throw;
    }
    Motor().SetStatus(TStatusLumoMDFe::stMDFeIdle);
    return FRetorno.cStat == 104 && TratarProtocolos();
}

bool TMDFeRetRecepcao::TratarProtocolos() {
    const TProtDFeCollection& protocolos = FRetorno.ProtDFe;
    if (protocolos.Count() > 0) FMsg = FRetorno.xMotivo = protocolos.Items(0).xMotivo;
    TManifestos& manifestos = Motor().Manifestos();
    for (int i = 0; i < protocolos.Count(); ++i) {
        const TProtDFeCollectionItem& p = protocolos.Items(i);
        TManifesto* item = ManifestoDaChave(manifestos, p.chDFe);
        if (!item) continue;
        const TProtocolo recebido = ProtocoloDe(p);
        if (SemNumeroDeProtocolo(recebido)) {
            ProtocoloPelaSituacao(Motor(), *item);
            continue;
        }
        CopiarProtocolo(Motor(), *item, recebido);
        if (p.cStat == 100) GerarProcessado(Motor(), *item, recebido, FVersaoServico);
    }
    bool algumConfirmado = false;
    std::string naoConfirmados;
    for (int i = 0; i < manifestos.Count(); ++i) {
        const TManifesto& item = manifestos.Items(i);
        if (item.Confirmado()) {
            algumConfirmado = true;
            continue;
        }
        naoConfirmados +=
            std::to_string(item.MDFe().Ide.nMDF) + "->" + std::to_string(item.cStat()) + "-" + item.Msg() + "\r\n";
    }
    if (!naoConfirmados.empty()) FMsg += "\r\nManifesto(s) não confirmado(s):\r\n" + naoConfirmados;
    if (protocolos.Count() > 0) {
        ChaveMDFe = protocolos.Items(0).chDFe;
        const TManifesto* primeiro = ManifestoDaChave(manifestos, ChaveMDFe);
        Protocolo = primeiro ? primeiro->MDFe().procMDFe.nProt : protocolos.Items(0).nProt;
        FRetorno.cStat = primeiro && primeiro->cStat() ? primeiro->cStat() : protocolos.Items(0).cStat;
    }
    return algumConfirmado;
}

}  // namespace lumo
