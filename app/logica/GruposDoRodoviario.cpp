#include "app/logica/GruposDoRodoviario.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

using enum TTipoDaColuna;

const QStringList kTiposDeCarga{"01 - Granel sólido",
                                "02 - Granel líquido",
                                "03 - Frigorificada",
                                "04 - Conteinerizada",
                                "05 - Carga geral",
                                "06 - Neogranel",
                                "07 - Perigosa (granel sólido)",
                                "08 - Perigosa (granel líquido)",
                                "09 - Perigosa (carga frigorificada)",
                                "10 - Perigosa (conteinerizada)",
                                "11 - Perigosa (carga geral)",
                                "12 - Granel pressurizada"};
const QStringList kComponentes{"01 - Vale-pedágio", "02 - Impostos, taxas e contribuições",
                               "03 - Despesas (bancárias, meios de pagamento, outras)", "04 - Frete", "99 - Outros"};
const QStringList kFormasDePagamento{"0 - À vista", "1 - A prazo"};
const QStringList kSim{"1 - Sim", "0 - Não"};
const QStringList kAntecipacao{"0 - Não permite antecipar", "1 - Permite antecipar",
                               "2 - Permite antecipar com confirmação"};
const QStringList kTiposDeValePedagio{"01 - TAG", "04 - Leitura de placa"};

TDefinicaoDaLista ProdutoPredominante() {
    return {"Produto predominante",
            {{coluna::tpCarga, "Tipo de carga", Codigo, &kTiposDeCarga},
             {coluna::xProd, "Produto"},
             {coluna::cEAN, "GTIN (EAN)"},
             {coluna::NCM, "NCM"},
             {coluna::CEPCarrega, "CEP carregamento"},
             {coluna::LatCarrega, "Latitude carreg."},
             {coluna::LonCarrega, "Longitude carreg."},
             {coluna::CEPDescarrega, "CEP descarregamento"},
             {coluna::LatDescarrega, "Latitude descarreg."},
             {coluna::LonDescarrega, "Longitude descarreg."}},
            1};
}

TDefinicaoDaLista Pagamentos() {
    return {"Pagamentos",
            {{coluna::xNome, "Responsável pelo pagamento"},
             {coluna::CNPJCPF, "CNPJ/CPF", Inscricao},
             {coluna::idEstrangeiro, "Id. estrangeiro"},
             {coluna::vContrato, "Valor do contrato", Numero},
             {coluna::indAltoDesemp, "Alto desempenho", Codigo, &kSim},
             {coluna::indPag, "Forma", Codigo, &kFormasDePagamento},
             {coluna::vAdiant, "Adiantamento", Numero},
             {coluna::indAntecipaAdiant, "Antecipa adiant.", Codigo, &kSim},
             {coluna::tpAntecip, "Antecipação", Codigo, &kAntecipacao},
             {coluna::codBanco, "Banco"},
             {coluna::codAgencia, "Agência"},
             {coluna::CNPJIPEF, "CNPJ da IPEF", Inscricao},
             {coluna::PIX, "Chave PIX"}}};
}

TDefinicaoDaLista Componentes() {
    return {"Componentes do pagamento",
            {{coluna::tpComp, "Tipo", Codigo, &kComponentes},
             {coluna::vComp, "Valor", Numero},
             {coluna::xComp, "Descrição"}}};
}

TDefinicaoDaLista Parcelas() {
    return {"Parcelas do pagamento",
            {{coluna::nParcela, "Parcela", Numero},
             {coluna::dVenc, "Vencimento", Data},
             {coluna::vParcela, "Valor", Numero}}};
}

TDefinicaoDaLista CIOT() {
    return {"CIOT", {{coluna::CIOT, "CIOT"}, {coluna::CNPJCPF, "CNPJ/CPF do responsável", Inscricao}}};
}

TDefinicaoDaLista Contratantes() {
    return {"Contratantes",
            {{coluna::xNome, "Nome"},
             {coluna::CNPJCPF, "CNPJ/CPF", Inscricao},
             {coluna::idEstrangeiro, "Id. estrangeiro"},
             {coluna::NroContrato, "Nº do contrato"},
             {coluna::vContratoGlobal, "Valor global", Numero}}};
}

TDefinicaoDaLista ValePedagio() {
    return {"Vale-pedágio",
            {{coluna::CNPJForn, "CNPJ do fornecedor", Inscricao},
             {coluna::CNPJPg, "CNPJ/CPF de quem paga", Inscricao},
             {coluna::nCompra, "Nº da compra"},
             {coluna::vValePed, "Valor", Numero},
             {coluna::tpValePed, "Tipo", Codigo, &kTiposDeValePedagio}}};
}

}  // namespace

TGruposDoRodoviario::TGruposDoRodoviario(banco::TDM1& dm, TEditorMDFe& editor, IDialogos& dialogos)
    : ProdutoPredominante(dm, editor, dialogos, dm.TbProdPred, app::ProdutoPredominante()),
      Pagamentos(dm, editor, dialogos, dm.TbPagamentos, app::Pagamentos()),
      Componentes(dm, editor, dialogos, dm.TbComponentes, app::Componentes()),
      Parcelas(dm, editor, dialogos, dm.TbParcelas, app::Parcelas()),
      CIOT(dm, editor, dialogos, dm.TbCIOT, app::CIOT()),
      Contratantes(dm, editor, dialogos, dm.TbContratantes, app::Contratantes()),
      ValePedagio(dm, editor, dialogos, dm.TbValePed, app::ValePedagio()) {
    Pagamentos.DetalhadaPor({&dm.TbComponentes, &dm.TbParcelas});
    Componentes.DetalheDe(dm.TbPagamentos, "Pagamentos");
    Parcelas.DetalheDe(dm.TbPagamentos, "Pagamentos");
}

}  // namespace lumo::app
