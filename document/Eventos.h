#pragma once

// Tipos de evento da família DF-e: códigos, textos, pastas e o registro por família
// das conversões de código para tipo.

#include <string>
#include <string_view>

namespace lumo {

enum class TkmrTpEvento {
    teNaoMapeado,
    teCCe,
    teCancelamento,
    teManifDestConfirmacao,
    teManifDestCiencia,
    teManifDestDesconhecimento,
    teManifDestOperNaoRealizada,
    teEncerramento,
    teEPEC,
    teInclusaoCondutor,
    teMultiModal,
    teRegistroPassagem,
    teRegistroPassagemBRId,
    teEPECNFe,
    teRegistroCTe,
    teRegistroPassagemNFeCancelado,
    teRegistroPassagemNFeRFID,
    teCTeCancelado,
    teMDFeCancelado,
    teVistoriaSuframa,
    tePedProrrog1,
    tePedProrrog2,
    teCanPedProrrog1,
    teCanPedProrrog2,
    teEventoFiscoPP1,
    teEventoFiscoPP2,
    teEventoFiscoCPP1,
    teEventoFiscoCPP2,
    teRegistroPassagemNFe,
    teConfInternalizacao,
    teCTeAutorizado,
    teMDFeAutorizado,
    tePrestDesacordo,
    teGTV,
    teMDFeAutorizado2,
    teNaoEmbarque,
    teMDFeCancelado2,
    teMDFeAutorizadoComCTe,
    teRegPasNfeProMDFe,
    teRegPasNfeProMDFeCte,
    teRegPasAutMDFeComCte,
    teCancelamentoMDFeAutComCTe,
    teAverbacaoExportacao,
    teAutCteComplementar,
    teCancCteComplementar,
    teCTeSubstituicao,
    teCTeAnulacao,
    teLiberacaoEPEC,
    teLiberacaoPrazoCanc,
    teAutorizadoRedespacho,
    teautorizadoRedespIntermed,
    teAutorizadoSubcontratacao,
    teautorizadoServMultimodal,
    teCancSubst,
    teAlteracaoPoltrona,
    teComprEntrega,
    teCancComprEntrega,
    teInclusaoDFe,
    teAutorizadoSubstituicao,
    teAutorizadoAjuste,
    teLiberacaoPrazoCancelado,
    tePagamentoOperacao,
    teExcessoBagagem,
    teEncerramentoFisco,
    teComprEntregaNFe,
    teCancComprEntregaNFe,
    teAtorInteressadoNFe,
    teComprEntregaCTe,
    teCancComprEntregaCTe,
    teConfirmaServMDFe,
    teAlteracaoPagtoServMDFe,
    teCancPrestDesacordo,
    teInsucessoEntregaCTe,
    teCancInsucessoEntregaCTe,
    teInsucessoEntregaNFe,
    teCancInsucessoEntregaNFe
};

// Código do evento pela tabela de toda a família (há códigos repetidos entre famílias).
std::string TpEventoParaCodigo(TkmrTpEvento evento);
// Leitura pela tabela do MDF-e: código fora dela dá teNaoMapeado com ok falso.
TkmrTpEvento CodigoParaTpEventoMDFe(bool& ok, std::string_view codigo);

// Texto gravado em descEvento; vazio para tipos fora da tabela do MDF-e.
std::string TpEventoParaDescricao(TkmrTpEvento evento);
// Descrição impressa; "Não Definido" para tipos fora da tabela do MDF-e.
std::string TpEventoParaDescricaoLonga(TkmrTpEvento evento);
// Nome da pasta do evento; vazio quando o tipo não tem pasta própria.
std::string TpEventoParaPasta(TkmrTpEvento evento);

// Registro, para todo o processo, da conversão de código em tipo de cada família de
// documentos (nome em maiúsculas, como "MDFE"). O MDF-e já vem registrado; um nome
// registrado duas vezes mantém o primeiro registro.
using TConversaoEvento = TkmrTpEvento (*)(bool& ok, std::string_view codigo);
void RegistrarConversaoEvento(std::string_view familia, TConversaoEvento conversao);
// Nulo quando a família não foi registrada.
TConversaoEvento ConversaoEvento(std::string_view familia);

}  // namespace lumo
