#include "app/logica/MenuPrincipal.h"

#include <limits>

#include "core/DataHora.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

void TMenuPrincipal::NovaMDFe(const TDadosEmitente& emitente) {
    auto& tb = FDM.TbMDFE;
    tb.Insert();
    tb.FieldByName(coluna::TipoEmissao).SetAsString("Transp. Carga Propria");
    tb.FieldByName(coluna::Data).SetAsDateTime(FDM.Hoje());
    tb.FieldByName(coluna::Modal).SetAsString("Rodoviario");
    tb.FieldByName(coluna::UFIni).SetAsString(emitente.UF);
    tb.FieldByName(coluna::CodMunCarreg).SetAsString(emitente.CodigoCidade);
    tb.FieldByName(coluna::MunCarreg).SetAsString(emitente.Cidade);
    tb.FieldByName(coluna::VeiculoTracaoCodInt).SetAsString("001");
    tb.FieldByName(coluna::VeiculoTracaoTipoRod).SetAsString("Cavalo Mecanico");
    tb.FieldByName(coluna::VeiculoTracaoTipoCarga).SetAsString("Fechada");
}

// Pergunta até vir um número inteiro ou Cancelar: vazio ou texto não viram o contador.
void TMenuPrincipal::PerguntarContador() {
    FDM.NumMDFE.Close();
    FDM.NumMDFE.Open();
    if (!FDM.NumMDFE.IsEmpty()) return;
    for (;;) {
        const auto resposta = FDialogos.PerguntarTexto("MDF-e", "Digite o último número da MDF-e emitida");
        if (!resposta) return;
        bool ok = false;
        const long long numero = resposta->trimmed().toLongLong(&ok);
        if (ok && numero >= 0 && numero <= std::numeric_limits<int>::max()) {
            FDM.GravarNumero(numero);
            return;
        }
        FDialogos.Erro("'" + resposta->trimmed() + "' não é um número inteiro válido.");
    }
}

}  // namespace lumo::app
