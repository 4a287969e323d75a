#pragma once

// Enumerações do leiaute MDF-e, suas tabelas de códigos e as conversões de versão,
// serviço e schema.

#include <string>
#include <string_view>

#include "document/Codigos.h"

namespace lumo {

// Namespace de destino dos schemas do MDF-e; namespace padrão de todo documento do leiaute.
inline constexpr const char* kNameSpaceMDFe = "http://www.portalfiscal.inf.br/mdfe";

enum class TTpEmitenteMDFe { teTransportadora, teTranspCargaPropria, teTranspCTeGlobalizado };
enum class TTransportadorMDFe { ttNenhum, ttETC, ttTAC, ttCTC };
enum class TModalMDFe { moRodoviario, moAereo, moAquaviario, moFerroviario };
enum class TRspSegMDFe { rsEmitente, rsTomadorServico };
enum class TCarga {
    tcGranelSolido,
    tcGranelLiquido,
    tcFrigorificada,
    tcConteinerizada,
    tcCargaGeral,
    tcNeogranel,
    tcPerigosaGranelSolido,
    tcPerigosaGranelLiquido,
    tcPerigosaCargaFrigorificada,
    tcPerigosaConteinerizada,
    tcPerigosaCargaGeral,
    tcGranelPressurizada
};
enum class TIndPag { ipVista, ipPrazo };
enum class TComp { tcValePedagio, tcImpostos, tcDespesas, tcFrete, tcOutros };
// Cupom e cartão saíram do leiaute; continuam aqui para ler documentos antigos.
enum class TtpValePed { tvpNenhum, tvpTAG, tvpCupom, tvpCartao, tvpLeituraPlaca };
enum class TcategCombVeic {
    tcNenhum,
    tcVeicCom2Eixos,
    tcVeicCom3Eixos,
    tcVeicCom4Eixos,
    tcVeicCom5Eixos,
    tcVeicCom6Eixos,
    tcVeicCom7Eixos,
    tcVeicCom8Eixos,
    tcVeicCom9Eixos,
    tcVeicCom10Eixos,
    tcVeicComAcima10Eixos
};
enum class TtpAntecip { taNenhum, taNaoPermiteAntecipar, taPermiteAntecipar, taPermiteAnteciparComConfirmacao };
enum class TVersaoMDFe { ve100, ve300 };
enum class TSchemaMDFe {
    schErro,
    schMDFe,
    schEventoMDFe,
    schconsReciMDFe,
    schconsSitMDFe,
    schconsStatServMDFe,
    schmdfeModalAereo,
    schmdfeModalAquaviario,
    schmdfeModalFerroviario,
    schmdfeModalRodoviario,
    schevCancMDFe,
    schevEncMDFe,
    schevIncCondutorMDFe,
    schdistDFeInt,
    schconsMDFeNaoEnc,
    schevInclusaoDFeMDFe,
    schevPagtoOperMDFe,
    schevConfirmaServMDFe,
    schevAlteracaoPagtoServMDFe
};
enum class TLayOutMDFe {
    LayMDFeRecepcao,
    LayMDFeRetRecepcao,
    LayMDFeConsulta,
    LayMDFeStatusServico,
    LayMDFeEvento,
    LayMDFeConsNaoEnc,
    LayMDFeDistDFeInt,
    LayMDFeRecepcaoSinc,
    LayMDFeURLQRCode,
    LayURLConsultaMDFe
};
enum class TStatusLumoMDFe {
    stMDFeIdle,
    stMDFeStatusServico,
    stMDFeRecepcao,
    stMDFeRetRecepcao,
    stMDFeConsulta,
    stMDFeRecibo,
    stMDFeEmail,
    stMDFeEvento,
    stMDFeDistDFeInt,
    stMDFeEnvioWebService
};

template <>
struct TabelaCodigos<TTpEmitenteMDFe> {
    using enum TTpEmitenteMDFe;
    static constexpr ParCodigo<TTpEmitenteMDFe> itens[] = {
        {teTransportadora, "1"}, {teTranspCargaPropria, "2"}, {teTranspCTeGlobalizado, "3"}};
};

template <>
struct TabelaCodigos<TTransportadorMDFe> {
    using enum TTransportadorMDFe;
    static constexpr ParCodigo<TTransportadorMDFe> itens[] = {
        {ttNenhum, "0"}, {ttETC, "1"}, {ttTAC, "2"}, {ttCTC, "3"}};
};

template <>
struct TabelaCodigos<TModalMDFe> {
    using enum TModalMDFe;
    static constexpr ParCodigo<TModalMDFe> itens[] = {
        {moRodoviario, "1"}, {moAereo, "2"}, {moAquaviario, "3"}, {moFerroviario, "4"}};
};

template <>
struct TabelaCodigos<TRspSegMDFe> {
    using enum TRspSegMDFe;
    static constexpr ParCodigo<TRspSegMDFe> itens[] = {{rsEmitente, "1"}, {rsTomadorServico, "2"}};
};

template <>
struct TabelaCodigos<TCarga> {
    using enum TCarga;
    static constexpr ParCodigo<TCarga> itens[] = {{tcGranelSolido, "01"},
                                                  {tcGranelLiquido, "02"},
                                                  {tcFrigorificada, "03"},
                                                  {tcConteinerizada, "04"},
                                                  {tcCargaGeral, "05"},
                                                  {tcNeogranel, "06"},
                                                  {tcPerigosaGranelSolido, "07"},
                                                  {tcPerigosaGranelLiquido, "08"},
                                                  {tcPerigosaCargaFrigorificada, "09"},
                                                  {tcPerigosaConteinerizada, "10"},
                                                  {tcPerigosaCargaGeral, "11"},
                                                  {tcGranelPressurizada, "12"}};
};

template <>
struct TabelaCodigos<TIndPag> {
    using enum TIndPag;
    static constexpr ParCodigo<TIndPag> itens[] = {{ipVista, "0"}, {ipPrazo, "1"}};
};

template <>
struct TabelaCodigos<TComp> {
    using enum TComp;
    static constexpr ParCodigo<TComp> itens[] = {
        {tcValePedagio, "01"}, {tcImpostos, "02"}, {tcDespesas, "03"}, {tcFrete, "04"}, {tcOutros, "99"}};
};

template <>
struct TabelaCodigos<TtpValePed> {
    using enum TtpValePed;
    static constexpr ParCodigo<TtpValePed> itens[] = {
        {tvpNenhum, ""}, {tvpTAG, "01"}, {tvpCupom, "02"}, {tvpCartao, "03"}, {tvpLeituraPlaca, "04"}};
};

// Os códigos não são o número de eixos: "02", "04", "06", "07", "08", depois "10" a "14".
template <>
struct TabelaCodigos<TcategCombVeic> {
    using enum TcategCombVeic;
    static constexpr ParCodigo<TcategCombVeic> itens[] = {
        {tcNenhum, ""},          {tcVeicCom2Eixos, "02"},  {tcVeicCom3Eixos, "04"},      {tcVeicCom4Eixos, "06"},
        {tcVeicCom5Eixos, "07"}, {tcVeicCom6Eixos, "08"},  {tcVeicCom7Eixos, "10"},      {tcVeicCom8Eixos, "11"},
        {tcVeicCom9Eixos, "12"}, {tcVeicCom10Eixos, "13"}, {tcVeicComAcima10Eixos, "14"}};
};

template <>
struct TabelaCodigos<TtpAntecip> {
    using enum TtpAntecip;
    static constexpr ParCodigo<TtpAntecip> itens[] = {{taNenhum, ""},
                                                      {taNaoPermiteAntecipar, "0"},
                                                      {taPermiteAntecipar, "1"},
                                                      {taPermiteAnteciparComConfirmacao, "2"}};
};

template <>
struct TabelaCodigos<TVersaoMDFe> {
    using enum TVersaoMDFe;
    static constexpr ParCodigo<TVersaoMDFe> itens[] = {{ve100, "1.00"}, {ve300, "3.00"}};
};

// Texto impresso do responsável pelo seguro.
std::string RspSegParaTexto(TRspSegMDFe valor);

// Versão do leiaute: texto com duas decimais ("3.00") e número (3.0).
std::string VersaoMDFeParaTexto(TVersaoMDFe versao);
double VersaoMDFeParaNumero(TVersaoMDFe versao);
// 1.0 dá ve100, 3.0 dá ve300; outro número dá ve100 com ok falso.
TVersaoMDFe NumeroParaVersaoMDFe(double numero, bool& ok);

// Versão do grupo do modal: a mesma do documento, para qualquer um dos quatro modais.
std::string VersaoModalMDFe(TVersaoMDFe versao, TModalMDFe modal);

// Nome do serviço (chave da tabela de endereços); vazio para os leiautes de URL.
std::string LayOutParaServico(TLayOutMDFe layout);
// Nome fora da tabela dá LayMDFeRecepcao com ok falso.
TLayOutMDFe ServicoParaLayOut(std::string_view servico, bool& ok);
TSchemaMDFe LayOutParaSchema(TLayOutMDFe layout);
// Radical do nome do arquivo de schema: o nome do valor sem "sch" ("evCancMDFe").
std::string SchemaMDFeParaTexto(TSchemaMDFe schema);

}  // namespace lumo
