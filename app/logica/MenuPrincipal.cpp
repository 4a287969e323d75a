#include "app/MenuPrincipal.h"

#include "core/DataHora.h"

namespace lumo::app {

void TMenuPrincipal::NovaMDFe(const TEmitenteConfig& emitente) {
    auto& tb = FDM.TbMDFE;
    tb.Insert();
    tb.FieldByName("TipoEmissao").SetAsString("Transp. Carga Propria");
    tb.FieldByName("Data").SetAsDateTime(TDataHora::Agora().SomenteData());
    tb.FieldByName("Modal").SetAsString("Rodoviario");
    tb.FieldByName("UFIni").SetAsString(emitente.UF);
    tb.FieldByName("CodMunCarreg").SetAsString(emitente.CodigoCidade);
    tb.FieldByName("MunCarreg").SetAsString(emitente.Cidade);
    tb.FieldByName("VeiculoTracaoCodInt").SetAsString("001");
    tb.FieldByName("VeiculoTracaoTipoRod").SetAsString("Cavalo Mecanico");
    tb.FieldByName("VeiculoTracaoTipoCarga").SetAsString("Fechada");
}

void TMenuPrincipal::PerguntarContador() {
    FDM.NumMDFE.Close();
    FDM.NumMDFE.Open();
    if (!FDM.NumMDFE.IsEmpty()) return;
    const auto resposta = FDialogos.PerguntarTexto("MDF-e", "Digite o último número da MDF-e emitida");
    if (!resposta) return;
    FDM.NumMDFE.Insert();
    FDM.NumMDFE.FieldByName("Numero").SetAsString(resposta->trimmed().toStdString());
    FDM.NumMDFE.Post();
}

}  // namespace lumo::app
