#include "document/PedidosMDFe.h"

#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/TiposMDFe.h"

namespace lumo {

namespace {
using enum TkmrTipoCampo;

std::string AtributoVersao(const std::string& versao) {
    return "versao=\"" + versao + "\"";
}
}  // namespace

std::string DeclaracaoNameSpaceMDFe() {
    return std::string("xmlns=\"") + kNameSpaceMDFe + "\"";
}

TConsStatServ::TConsStatServ(std::string versao, std::string nameSpace, std::string grupoMsg, bool gerarcUF)
    : FVersao(std::move(versao)),
      FNameSpace(std::move(nameSpace)),
      FGrupoMsg(std::move(grupoMsg)),
      FGerarcUF(gerarcUF) {}

std::string TConsStatServ::GerarXML() const {
    std::string xml = "<consStatServ" + FGrupoMsg + " " + FNameSpace + " " + AtributoVersao(FVersao) + "><tpAmb>" +
                      ParaCodigo(tpAmb) + "</tpAmb>";
    if (FGerarcUF) xml += "<cUF>" + std::to_string(cUF) + "</cUF>";
    return xml + "<xServ>STATUS</xServ></consStatServ" + FGrupoMsg + ">";
}

TConsReciDFe::TConsReciDFe(std::string versao, std::string nameSpace, std::string grupoMsg)
    : FVersao(std::move(versao)), FNameSpace(std::move(nameSpace)), FGrupoMsg(std::move(grupoMsg)) {}

bool TConsReciDFe::GerarXML() {
    Gerador.Limpar();
    Gerador.wGrupo("consReci" + FGrupoMsg + " " + FNameSpace + " " + AtributoVersao(FVersao));
    Gerador.wCampo(tcStr, "BP03", "tpAmb", 1, 1, 1, ParaCodigo(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcEsp, "BP04", "nRec", 15, 15, 1, nRec, "Numero do recibo");
    Gerador.wGrupo("/consReci" + FGrupoMsg);
    return Gerador.ListaDeAlertas.empty();
}

std::string TConsReciDFe::ObterNomeArquivo() const {
    return SomenteNumeros(nRec) + "-ped-rec.xml";
}

bool TConsSitMDFe::GerarXML() {
    Gerador.Limpar();
    Gerador.wGrupo("consSitMDFe " + DeclaracaoNameSpaceMDFe() + " " + AtributoVersao(Versao));
    Gerador.wCampo(tcStr, "CP03", "tpAmb", 1, 1, 1, ParaCodigo(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(tcStr, "CP04", "xServ", 9, 9, 1, "CONSULTAR");
    Gerador.wCampo(tcStr, "CP05", "chMDFe", 44, 44, 1, LimparChave(chMDFe), "Chave do DFe");
    if (!ChaveAcessoValida(chMDFe)) Gerador.wAlerta("CP05", "chMDFe", "", "Chave do MDFe inválida");
    Gerador.wGrupo("/consSitMDFe");
    return Gerador.ListaDeAlertas.empty();
}

bool TConsMDFeNaoEnc::GerarXML() {
    Gerador.Limpar();
    Gerador.wGrupo("consMDFeNaoEnc " + DeclaracaoNameSpaceMDFe() + " " + AtributoVersao(Versao));
    Gerador.wCampo(tcStr, "CP03", "tpAmb", 1, 1, 1, ParaCodigo(tpAmb));
    Gerador.wCampo(tcStr, "CP04", "xServ", 24, 24, 1, "CONSULTAR NÃO ENCERRADOS");
    Gerador.wCampoCNPJCPF("CP05", "CP05a", CNPJCPF);
    Gerador.wGrupo("/consMDFeNaoEnc");
    return Gerador.ListaDeAlertas.empty();
}

}  // namespace lumo
