/*
 * Defines the enums shared by the DF-e layouts and pairs them with the text codes used in the XML.
 * Each TabelaCodigos specialisation is chosen by the enum type, so conversions need only the type
 * to find their table. The position of a value in its enum is internal and often differs from its
 * code, so convert through the tables and not by cast. Enums without a table here, such as the
 * field types, only steer the program.
 */
#pragma once

// Enumerações comuns aos leiautes da família DF-e e suas tabelas de códigos.

#include "document/Codigos.h"

namespace lumo {

// taProducao is 0 in memory but "1" in the XML. The next enum repeats these enumerator names, so
// using enum cannot bring both into the same scope.
enum class TkmrTipoAmbiente { taProducao, taHomologacao };
// Mesmos valores e códigos; usado só pelo retorno de status do serviço.
enum class TLumoTipoAmbiente { taProducao, taHomologacao };
// Codes are the position plus one: teNormal is 0 and is written "1", teOffLine is 8 and is written
// "9".
enum class TkmrTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
enum class TkmrProcessoEmissao {
    peAplicativoContribuinte,
    peAvulsaFisco,
    peAvulsaContribuinte,
    peContribuinteAplicativoFisco
};
enum class TzrtTipoRodado { trNaoAplicavel, trTruck, trToco, trCavaloMecanico, trVAN, trUtilitario, trOutros };
enum class TzrtTipoCarroceria { tcNaoAplicavel, tcAberta, tcFechada, tcGraneleira, tcPortaContainer, tcSider };
enum class TzrtProp { tpTACAgregado, tpTACIndependente, tpOutros };
enum class TkmrUnidTransp { utRodoTracao, utRodoReboque, utNavio, utBalsa, utAeronave, utVagao, utOutros };
enum class TkmrUnidCarga { ucContainer, ucULD, ucPallet, ucOutros };
enum class TUnidMed { uM3, uKG, uTON, uUNIDADE, uLITROS, uMMBTU };
enum class TTipoNavegacao { tnInterior, tnCabotagem };
// tiSim comes first, so a value-initialised TIndicador{} means yes, and a cast to bool gives the
// opposite of the name.
enum class TIndicador { tiSim, tiNao };
enum class TkmrTipoImpressao { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
// Has no code table in this header, as it is also the case with the file format, field type and
// paper size enums.
enum class TkmrTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum class TkmrFormatoGravacao { fgXML, fgTXT };
// Says how a field's content is handled. When reading the status reply, for example, tcStr yields
// text, tcInt an integer and tcDatHor a date with time. The decimal types are not contiguous:
// tcDe1 sits near the end and there is no tcDe9.
enum class TkmrTipoCampo {
    tcStr,
    tcInt,
    tcDat,
    tcDatHor,
    tcEsp,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe5,
    tcDe6,
    tcDe7,
    tcDe8,
    tcDe10,
    tcHor,
    tcDatCFe,
    tcHorCFe,
    tcDatVcto,
    tcDatHorCFe,
    tcBoolStr,
    tcStrOrig,
    tcNumStr,
    tcInt64,
    tcDe1,
    tcDatBol
};
enum class TkmrTamanhoPapel { tpA4, tpA4_2vias, tpA5 };

// Casas decimais de um tipo de campo decimal (tcDe1 ... tcDe10); -1 para os demais.
constexpr int CasasDecimais(TkmrTipoCampo tipo) {
    using enum TkmrTipoCampo;
    // Mapped case by case because the position does not give the number. Subtracting 3 works from
    // tcDe2 (5) to tcDe8 (11), but tcDe10 is 12 and would give 9, and tcDe1 is 22 and would give
    // 19.
    switch (tipo) {
        case tcDe1:
            return 1;
        case tcDe2:
            return 2;
        case tcDe3:
            return 3;
        case tcDe4:
            return 4;
        case tcDe5:
            return 5;
        case tcDe6:
            return 6;
        case tcDe7:
            return 7;
        case tcDe8:
            return 8;
        case tcDe10:
            return 10;
        default:
            // Negative, and not 0, so that a field that is not decimal cannot be taken for one
            // with zero places. Test it before using the result as a precision; tcInt also lands
            // here.
            return -1;
    }
}

template <>
struct TabelaCodigos<TkmrTipoAmbiente> {
    using enum TkmrTipoAmbiente;
    static constexpr ParCodigo<TkmrTipoAmbiente> itens[] = {{taProducao, "1"}, {taHomologacao, "2"}};
};

template <>
struct TabelaCodigos<TLumoTipoAmbiente> {
    using enum TLumoTipoAmbiente;
    static constexpr ParCodigo<TLumoTipoAmbiente> itens[] = {{taProducao, "1"}, {taHomologacao, "2"}};
};

template <>
struct TabelaCodigos<TkmrTipoEmissao> {
    using enum TkmrTipoEmissao;
    // A new emission type needs a pair here as well as the enumerator, or it has no code to
    // convert to or from.
    static constexpr ParCodigo<TkmrTipoEmissao> itens[] = {{teNormal, "1"}, {teContingencia, "2"}, {teSCAN, "3"},
                                                           {teDPEC, "4"},   {teFSDA, "5"},         {teSVCAN, "6"},
                                                           {teSVCRS, "7"},  {teSVCSP, "8"},        {teOffLine, "9"}};
};

template <>
struct TabelaCodigos<TkmrProcessoEmissao> {
    using enum TkmrProcessoEmissao;
    // Here the codes start at "0", unlike the environment and emission tables, which start at "1".
    static constexpr ParCodigo<TkmrProcessoEmissao> itens[] = {{peAplicativoContribuinte, "0"},
                                                               {peAvulsaFisco, "1"},
                                                               {peAvulsaContribuinte, "2"},
                                                               {peContribuinteAplicativoFisco, "3"}};
};

template <>
struct TabelaCodigos<TzrtTipoRodado> {
    using enum TzrtTipoRodado;
    // The codes are text with two characters and the leading zero is part of them: trTruck is
    // "01", not "1".
    static constexpr ParCodigo<TzrtTipoRodado> itens[] = {
        {trNaoAplicavel, "00"}, {trTruck, "01"},      {trToco, "02"},  {trCavaloMecanico, "03"},
        {trVAN, "04"},          {trUtilitario, "05"}, {trOutros, "06"}};
};

template <>
struct TabelaCodigos<TzrtTipoCarroceria> {
    using enum TzrtTipoCarroceria;
    // Same two-character form as the wheel type table, from "00" to "05".
    static constexpr ParCodigo<TzrtTipoCarroceria> itens[] = {{tcNaoAplicavel, "00"},   {tcAberta, "01"},
                                                              {tcFechada, "02"},        {tcGraneleira, "03"},
                                                              {tcPortaContainer, "04"}, {tcSider, "05"}};
};

template <>
struct TabelaCodigos<TzrtProp> {
    using enum TzrtProp;
    static constexpr ParCodigo<TzrtProp> itens[] = {{tpTACAgregado, "0"}, {tpTACIndependente, "1"}, {tpOutros, "2"}};
};

template <>
struct TabelaCodigos<TkmrUnidTransp> {
    using enum TkmrUnidTransp;
    // Numbering starts at "1", so "0" matches no transport unit.
    static constexpr ParCodigo<TkmrUnidTransp> itens[] = {{utRodoTracao, "1"}, {utRodoReboque, "2"}, {utNavio, "3"},
                                                          {utBalsa, "4"},      {utAeronave, "5"},    {utVagao, "6"},
                                                          {utOutros, "7"}};
};

template <>
struct TabelaCodigos<TkmrUnidCarga> {
    using enum TkmrUnidCarga;
    static constexpr ParCodigo<TkmrUnidCarga> itens[] = {
        {ucContainer, "1"}, {ucULD, "2"}, {ucPallet, "3"}, {ucOutros, "4"}};
};

template <>
struct TabelaCodigos<TUnidMed> {
    using enum TUnidMed;
    // "00" is a real unit, cubic metres, and does not mean that the unit is absent.
    static constexpr ParCodigo<TUnidMed> itens[] = {{uM3, "00"},      {uKG, "01"},     {uTON, "02"},
                                                    {uUNIDADE, "03"}, {uLITROS, "04"}, {uMMBTU, "05"}};
};

template <>
struct TabelaCodigos<TTipoNavegacao> {
    using enum TTipoNavegacao;
    static constexpr ParCodigo<TTipoNavegacao> itens[] = {{tnInterior, "0"}, {tnCabotagem, "1"}};
};

template <>
struct TabelaCodigos<TIndicador> {
    using enum TIndicador;
    // The codes run against the declaration order: tiSim is position 0 and code "1", tiNao is
    // position 1 and code "0". Casting the enum to a number would swap yes and no.
    static constexpr ParCodigo<TIndicador> itens[] = {{tiSim, "1"}, {tiNao, "0"}};
};

// Tabela do indicador de alto desempenho do pagamento: "não" não é gravado.
inline constexpr ParCodigo<TIndicador> kTabelaIndAltoDesemp[] = {{TIndicador::tiSim, "1"}, {TIndicador::tiNao, ""}};
// Passes its own table explicitly, because the general conversion by type would pick
// TabelaCodigos<TIndicador>, where tiNao is "0".
inline std::string IndAltoDesempParaCodigo(TIndicador valor) {
    return EnumParaCodigo(valor, kTabelaIndAltoDesemp);
}
// Searches the same table used for writing, so what one function writes the other reads back. ok
// reports whether the code was found and should be checked before the value is used.
inline TIndicador CodigoParaIndAltoDesemp(std::string_view codigo, bool& ok) {
    return CodigoParaEnum(ok, codigo, kTabelaIndAltoDesemp);
}

template <>
struct TabelaCodigos<TkmrTipoImpressao> {
    using enum TkmrTipoImpressao;
    // Codes match the positions, from "0" to "5"; inserting a value in the middle of the enum
    // would end that match but not break the table, since each pair names its value.
    static constexpr ParCodigo<TkmrTipoImpressao> itens[] = {{tiSemGeracao, "0"}, {tiRetrato, "1"},
                                                             {tiPaisagem, "2"},   {tiSimplificado, "3"},
                                                             {tiNFCe, "4"},       {tiMsgEletronica, "5"}};
};

}  // namespace lumo
