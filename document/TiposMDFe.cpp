/*
 * Implements the conversions of version, service and schema for the MDF-e. Service names are
 * searched in a table of pairs in both directions, schema names are taken by position from an
 * array, and a switch links each service to the schema of its request.
 */
#include "document/TiposMDFe.h"

#include <array>

namespace lumo {

namespace {

using enum TLayOutMDFe;

// The names cannot be built from the enumerators: LayMDFeConsulta is "MDFeConsultaProtocolo" and
// LayMDFeEvento is "RecepcaoEvento".
constexpr ParCodigo<TLayOutMDFe> kServicos[] = {
    {LayMDFeRecepcao, "MDFeRecepcao"},          {LayMDFeRetRecepcao, "MDFeRetRecepcao"},
    {LayMDFeConsulta, "MDFeConsultaProtocolo"}, {LayMDFeStatusServico, "MDFeStatusServico"},
    {LayMDFeEvento, "RecepcaoEvento"},          {LayMDFeConsNaoEnc, "MDFeConsNaoEnc"},
    {LayMDFeDistDFeInt, "MDFeDistDFeInt"},      {LayMDFeRecepcaoSinc, "MDFeRecepcaoSinc"},
};

// Na ordem de TSchemaMDFe.
constexpr std::array<std::string_view, 19> kRadicaisSchema = {
    "Erro",
    "MDFe",
    "EventoMDFe",
    "consReciMDFe",
    "consSitMDFe",
    "consStatServMDFe",
    "mdfeModalAereo",
    "mdfeModalAquaviario",
    "mdfeModalFerroviario",
    "mdfeModalRodoviario",
    "evCancMDFe",
    "evEncMDFe",
    "evIncCondutorMDFe",
    "distDFeInt",
    "consMDFeNaoEnc",
    "evInclusaoDFeMDFe",
    "evPagtoOperMDFe",
    "evConfirmaServMDFe",
    "evAlteracaoPagtoServMDFe",
};

}  // namespace

std::string RspSegParaTexto(TRspSegMDFe valor) {
    // Everything other than rsEmitente prints as the service taker.
    return valor == TRspSegMDFe::rsEmitente ? "EMITENTE" : "TOMADOR SERVICO";
}

std::string VersaoMDFeParaTexto(TVersaoMDFe versao) {
    return ParaCodigo(versao);
}

double VersaoMDFeParaNumero(TVersaoMDFe versao) {
    // Anything that is not ve300 becomes 1.0, so a new version has to be added here, in the
    // inverse function below and in the code table.
    return versao == TVersaoMDFe::ve300 ? 3.0 : 1.0;
}

TVersaoMDFe NumeroParaVersaoMDFe(double numero, bool& ok) {
    // Exact comparison works because 1.0 and 3.0 have exact binary representations; a nearby value
    // such as 3.01 is refused.
    ok = numero == 1.0 || numero == 3.0;
    return numero == 3.0 ? TVersaoMDFe::ve300 : TVersaoMDFe::ve100;
}

std::string VersaoModalMDFe(TVersaoMDFe versao, TModalMDFe modal) {
    // With no default, compilers can warn when a new modal is not handled. A value outside the
    // enum falls through to the empty text.
    switch (modal) {
        case TModalMDFe::moRodoviario:
        case TModalMDFe::moAereo:
        case TModalMDFe::moAquaviario:
        case TModalMDFe::moFerroviario:
            return VersaoMDFeParaTexto(versao);
    }
    return {};
}

std::string LayOutParaServico(TLayOutMDFe layout) {
    return EnumParaCodigo(layout, kServicos);
}

TLayOutMDFe ServicoParaLayOut(std::string_view servico, bool& ok) {
    return CodigoParaEnum(ok, servico, kServicos);
}

TSchemaMDFe LayOutParaSchema(TLayOutMDFe layout) {
    switch (layout) {
        // Both forms of reception map to the same document schema.
        case LayMDFeRecepcao:
        case LayMDFeRecepcaoSinc:
            return TSchemaMDFe::schMDFe;
        case LayMDFeRetRecepcao:
            return TSchemaMDFe::schconsReciMDFe;
        case LayMDFeConsulta:
            return TSchemaMDFe::schconsSitMDFe;
        case LayMDFeStatusServico:
            return TSchemaMDFe::schconsStatServMDFe;
        case LayMDFeEvento:
            return TSchemaMDFe::schEventoMDFe;
        case LayMDFeConsNaoEnc:
            return TSchemaMDFe::schconsMDFeNaoEnc;
        case LayMDFeDistDFeInt:
            return TSchemaMDFe::schdistDFeInt;
        case LayMDFeURLQRCode:
        case LayURLConsultaMDFe:
            break;
    }
    // schErro is position 0 and its text is "Erro", not empty, so compare with schErro before
    // using the text as a schema name.
    return TSchemaMDFe::schErro;
}

std::string SchemaMDFeParaTexto(TSchemaMDFe schema) {
    // The enum value is the index: schevCancMDFe is 10 and gives "evCancMDFe". Reordering only one
    // of the two sides would return the wrong name with no error.
    const auto indice = static_cast<std::size_t>(schema);
    return indice < kRadicaisSchema.size() ? std::string(kRadicaisSchema[indice]) : std::string();
}

}  // namespace lumo
