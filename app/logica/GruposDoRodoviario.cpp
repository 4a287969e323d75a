#include "app/logica/GruposDoRodoviario.h"

namespace lumo::app {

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
            {{"tpCarga", "Tipo de carga", Codigo, &kTiposDeCarga},
             {"xProd", "Produto"},
             {"cEAN", "GTIN (EAN)"},
             {"NCM", "NCM"},
             {"CEPCarrega", "CEP carregamento"},
             {"LatCarrega", "Latitude carreg."},
             {"LonCarrega", "Longitude carreg."},
             {"CEPDescarrega", "CEP descarregamento"},
             {"LatDescarrega", "Latitude descarreg."},
             {"LonDescarrega", "Longitude descarreg."}},
            1};
}

TDefinicaoDaLista Pagamentos() {
    return {"Pagamentos",
            {{"xNome", "Responsável pelo pagamento"},
             {"CNPJCPF", "CNPJ/CPF", Inscricao},
             {"idEstrangeiro", "Id. estrangeiro"},
             {"vContrato", "Valor do contrato", Numero},
             {"indAltoDesemp", "Alto desempenho", Codigo, &kSim},
             {"indPag", "Forma", Codigo, &kFormasDePagamento},
             {"vAdiant", "Adiantamento", Numero},
             {"indAntecipaAdiant", "Antecipa adiant.", Codigo, &kSim},
             {"tpAntecip", "Antecipação", Codigo, &kAntecipacao},
             {"codBanco", "Banco"},
             {"codAgencia", "Agência"},
             {"CNPJIPEF", "CNPJ da IPEF", Inscricao},
             {"PIX", "Chave PIX"}}};
}

TDefinicaoDaLista Componentes() {
    return {"Componentes do pagamento",
            {{"tpComp", "Tipo", Codigo, &kComponentes}, {"vComp", "Valor", Numero}, {"xComp", "Descrição"}}};
}

TDefinicaoDaLista Parcelas() {
    return {"Parcelas do pagamento",
            {{"nParcela", "Parcela", Numero}, {"dVenc", "Vencimento", Data}, {"vParcela", "Valor", Numero}}};
}

TDefinicaoDaLista CIOT() {
    return {"CIOT", {{"CIOT", "CIOT"}, {"CNPJCPF", "CNPJ/CPF do responsável", Inscricao}}};
}

TDefinicaoDaLista Contratantes() {
    return {"Contratantes",
            {{"xNome", "Nome"},
             {"CNPJCPF", "CNPJ/CPF", Inscricao},
             {"idEstrangeiro", "Id. estrangeiro"},
             {"NroContrato", "Nº do contrato"},
             {"vContratoGlobal", "Valor global", Numero}}};
}

TDefinicaoDaLista ValePedagio() {
    return {"Vale-pedágio",
            {{"CNPJForn", "CNPJ do fornecedor", Inscricao},
             {"CNPJPg", "CNPJ/CPF de quem paga", Inscricao},
             {"nCompra", "Nº da compra"},
             {"vValePed", "Valor", Numero},
             {"tpValePed", "Tipo", Codigo, &kTiposDeValePedagio}}};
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
