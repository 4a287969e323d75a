/*
 * Builds the select over tabmdfe behind the manifest search and reopens TbMDFE with it. The search
 * methods only state a condition, its values and a period; Consultar, where they all end, adds the
 * period, saves a pending edit, swaps the SQL and opens the result. Conditions must number their
 * parameters from :PAR1 in the order of the values, because Consultar carries the count on from
 * there.
 */
#include "app/logica/Pesquisa.h"

#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

std::vector<std::pair<std::string, QString>> ColunasDaPesquisa() {
    // Only this first entry has a title of its own; the names in the list below serve as both
    // column and title.
    std::vector<std::pair<std::string, QString>> colunas{{coluna::NumMDFE, "Núm. MDFE"}};
    for (const char* c : {coluna::Data,
                          coluna::Status,
                          coluna::TipoEmissao,
                          coluna::Modal,
                          coluna::UFIni,
                          coluna::UFFim,
                          coluna::CodMunCarreg,
                          coluna::MunCarreg,
                          coluna::RNTRC,
                          coluna::CIOT,
                          coluna::VeiculoTracaoCodInt,
                          coluna::VeiculoTracaoPlaca,
                          coluna::VeiculoTracaoRenavan,
                          coluna::VeiculoTracaoTara,
                          coluna::VeiculoTracaoCapacidade,
                          coluna::VeiculoTracaoCapM3,
                          coluna::VeiculoTracaoTipoRod,
                          coluna::VeiculoTracaoTipoCarga,
                          coluna::VeiculoTracaoUF,
                          coluna::CondutorNome,
                          coluna::CondutorCPF,
                          coluna::VeiculoReboqueCodInt,
                          coluna::VeiculoReboquePlaca,
                          coluna::VeiculoReboqueRenavan,
                          coluna::VeiculoReboqueTara,
                          coluna::VeiculoReboqueCapacidade,
                          coluna::VeiculoReboqueCapM3,
                          coluna::VeiculoReboqueTipoRod,
                          coluna::VeiculoReboqueTipoCarga,
                          coluna::VeiculoReboqueUF,
                          coluna::ValePedCNPJForn,
                          coluna::ValePedCNPJPg,
                          coluna::ValePedNumCompra,
                          coluna::QtdCTE,
                          coluna::ValorTotal,
                          coluna::PesoTotalCarga,
                          coluna::UnidadeMedidaCarga,
                          coluna::Observacoes,
                          coluna::InformacoesFisco,
                          coluna::NumManifesto,
                          coluna::QtdNFE,
                          coluna::CodMunDescarga,
                          coluna::MunDescarga,
                          coluna::NumMDFE,
                          coluna::LocalXML})
        colunas.emplace_back(c, c);
    return colunas;
}

void TPesquisa::Consultar(const std::string& condicao, std::vector<QVariant> valores, const TPeriodo& periodo) {
    // The period is joined with a plain "and", without parentheses, so a condition with a loose
    // "or" would let rows escape the date limits.
    std::string onde = condicao;
    if (periodo.Usar) {
        // Both numbers are taken before the vector grows. FiltrarStatus brings one value, so the
        // dates become :PAR2 and :PAR3; Executar brings none, so they become :PAR1 and :PAR2.
        const std::string n = std::to_string(valores.size() + 1), m = std::to_string(valores.size() + 2);
        onde += std::string(onde.empty() ? "" : " and ") + "Data >= :PAR" + n + " and Data <= :PAR" + m;
        // Start first, then end, to match the two numbers above.
        valores.push_back(banco::ParaBanco(periodo.Inicio));
        valores.push_back(banco::ParaBanco(periodo.Fim));
    }
    auto& tb = FDM.TbMDFE;
    // Refazer a consulta descartaria o manifesto em edição no editor: ele é gravado antes,
    // como ao mudar de linha.
    if (tb.State() != banco::TEstadoDataset::dsBrowse && tb.Active()) tb.Post();
    tb.Close();
    tb.SetSQL("select * from tabmdfe" + (onde.empty() ? std::string() : " where " + onde) + " order by NumMDFE");
    // Parameters count from 1 and the vector from 0: valores[0] goes to :PAR1.
    for (std::size_t i = 0; i < valores.size(); ++i) tb.SetParametro(static_cast<int>(i + 1), valores[i]);
    tb.Open();
}

void TPesquisa::Todos() {
    Consultar("", {}, {});
}

void TPesquisa::BuscarPorNumero() {
    const auto numero = FDialogos.PerguntarTexto("Busca", "Digite o número do manifesto desejado");
    // Leaves before Consultar, so a cancelled or blank answer neither repeats the query nor saves
    // the edit in progress.
    if (!numero || numero->trimmed().isEmpty()) return;
    // "12" finds just 12; "12%" also finds 120 and 125.
    Consultar("NumMDFE like :PAR1", {numero->trimmed()}, {});
}

// Aprovadas: com número, também o 1 (exigir "maior que 1" deixaria de fora o primeiro
// manifesto emitido). Geradas: ainda sem número; número e situação são gravados juntos, então
// "sem número e com situação" nunca acharia nada.
void TPesquisa::Executar(bool aprovadas, const TPeriodo& periodo) {
    Consultar(aprovadas ? "NumMDFE is not null and cast(NumMDFE as bigint) >= 1" : "NumMDFE is null", {}, periodo);
}

void TPesquisa::FiltrarStatus(const QString& status, const TPeriodo& periodo) {
    Consultar("Status = :PAR1", {status}, periodo);
}

}  // namespace lumo::app
