#include "engine/ServicoDocumento.h"

#include "core/Excecoes.h"
#include "document/UF.h"
#include "engine/Manifestos.h"

namespace lumo {

void TMDFeServicoDocumento::DefinirURL() {
    const auto& cfg = Motor().Configuracoes();
    const TManifestos& manifestos = Motor().Manifestos();
    TVersaoMDFe versaoDF = cfg.Geral().VersaoDF;
    int cUF = cfg.WebServices().UFCodigo();
    if (manifestos.Count() > 0) {
        const TMDFe& primeiro = manifestos.Items(0).MDFe();
        versaoDF = primeiro.infMDFe.versao == 3 ? TVersaoMDFe::ve300 : TVersaoMDFe::ve100;
        cUF = primeiro.Ide.cUF;
        if (primeiro.Ide.tpAmb != cfg.WebServices().Ambiente)
            throw ELumoMDFeException(
                "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                "(Configuracoes.WebServices.Ambiente)");
    }
    double versao = VersaoMDFeParaNumero(versaoDF);
    Motor().TLumoDFe::LerServicoDeParams(Motor().GetNomeModeloDFe(), CUFParaUF(cUF), cfg.WebServices().Ambiente,
                                         LayOutParaServico(FLayout), versao, FURL);
    FVersaoServico = TLumoDFe::VersaoParaTexto(versao);
}

}  // namespace lumo
