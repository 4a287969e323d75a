/*
 * Translates fiscal event types into codes, texts and folder names, and reads codes back, from two
 * constant tables searched row by row. The wide table serves codes and folders. The MDF-e table
 * serves descriptions and the reading of codes, since a code in the wide table may belong to two
 * types. Beside them sits a process-wide registry, guarded by a mutex, that leads from a document
 * family's name to its code-reading function. It is built on first use with MDF-e already in it,
 * so that family can be looked up without any earlier call.
 */
#include "document/Eventos.h"

#include <map>
#include <mutex>

#include "core/Texto.h"
#include "document/Codigos.h"

namespace lumo {

namespace {

using enum TkmrTpEvento;

struct LinhaFamilia {
    TkmrTpEvento valor;
    // Not unique: "110112" belongs to both teEncerramento and teCancSubst, and "110115" to
    // teNaoEmbarque and teInclusaoDFe. A search by code would stop at whichever row comes first,
    // so this table is only searched by type.
    std::string_view codigo;
    std::string_view pasta;
};

// Todos os tipos, na ordem da enumeração.
constexpr LinhaFamilia kFamilia[] = {
    {teNaoMapeado, "-99999", "NaoMapeado"},
    {teCCe, "110110", "CCe"},
    {teCancelamento, "110111", "Cancelamento"},
    {teManifDestConfirmacao, "210200", "ManifDestConfirmacao"},
    {teManifDestCiencia, "210210", "ManifDestCiencia"},
    {teManifDestDesconhecimento, "210220", "ManifDestDesconhecimento"},
    {teManifDestOperNaoRealizada, "210240", "ManifDestOperNaoRealizada"},
    {teEncerramento, "110112", "Encerramento"},
    {teEPEC, "110113", "EPEC"},
    {teInclusaoCondutor, "110114", "InclusaoCondutor"},
    {teMultiModal, "110160", "MultiModal"},
    {teRegistroPassagem, "310620", "RegistroPassagem"},
    {teRegistroPassagemBRId, "510620", "RegistroPassagemBRId"},
    {teEPECNFe, "110140", "EPECNFe"},
    {teRegistroCTe, "610600", "RegistroCTe"},
    {teRegistroPassagemNFeCancelado, "610501", "RegistroPassagemNFeCancelado"},
    {teRegistroPassagemNFeRFID, "610550", "RegistroPassagemNFeRFID"},
    {teCTeCancelado, "610601", "CTeCancelado"},
    {teMDFeCancelado, "610611", "MDFeCancelado"},
    {teVistoriaSuframa, "990900", "VistoriaSuframa"},
    {tePedProrrog1, "111500", "PedProrrog1"},
    {tePedProrrog2, "111501", "PedProrrog2"},
    {teCanPedProrrog1, "111502", "CanPedProrrog1"},
    {teCanPedProrrog2, "111503", "CanPedProrrog2"},
    {teEventoFiscoPP1, "411500", "EventoFiscoPP1"},
    {teEventoFiscoPP2, "411501", "EventoFiscoPP2"},
    {teEventoFiscoCPP1, "411502", "EventoFiscoCPP1"},
    {teEventoFiscoCPP2, "411503", "EventoFiscoCPP2"},
    {teRegistroPassagemNFe, "610500", "RegistroPassagemNFe"},
    {teConfInternalizacao, "990910", "ConfInternalizacao"},
    {teCTeAutorizado, "000000", "CTeAutorizado"},
    {teMDFeAutorizado, "610610", "MDFeAutorizado"},
    {tePrestDesacordo, "610110", "PrestDesacordo"},
    {teGTV, "110170", "GTV"},
    {teMDFeAutorizado2, "310610", "MDFeAutorizado2"},
    {teNaoEmbarque, "110115", "NaoEmbarque"},
    {teMDFeCancelado2, "310611", "MDFeCancelado2"},
    {teMDFeAutorizadoComCTe, "610614", "MDFeAutorizadoComCTe"},
    {teRegPasNfeProMDFe, "610510", "RegPasNfeProMDFe"},
    {teRegPasNfeProMDFeCte, "610514", "RegPasNfeProMDFeCte"},
    {teRegPasAutMDFeComCte, "610554", "RegPasAutMDFeComCte"},
    {teCancelamentoMDFeAutComCTe, "610615", "CancelamentoMDFeAutComCTe"},
    {teAverbacaoExportacao, "790700", "AverbacaoExportacao"},
    {teAutCteComplementar, "240130", "AutCteComplementar"},
    {teCancCteComplementar, "240131", "CancCteComplementar"},
    {teCTeSubstituicao, "240140", "CTeSubstituicao"},
    {teCTeAnulacao, "240150", "CTeAnulacao"},
    {teLiberacaoEPEC, "240160", "LiberacaoEPEC"},
    {teLiberacaoPrazoCanc, "240170", "LiberacaoPrazoCanc"},
    {teAutorizadoRedespacho, "440130", "AutorizadoRedespacho"},
    {teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
    {teAutorizadoSubcontratacao, "440150", "AutorizadoSubcontratacao"},
    {teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
    {teCancSubst, "110112", "CancelamentoPorSubstituicao"},
    {teAlteracaoPoltrona, "110116", "AlteracaoPoltrona"},
    {teComprEntrega, "110180", ""},
    {teCancComprEntrega, "110181", ""},
    {teInclusaoDFe, "110115", ""},
    {teAutorizadoSubstituicao, "240140", ""},
    {teAutorizadoAjuste, "240150", ""},
    {teLiberacaoPrazoCancelado, "240170", ""},
    {tePagamentoOperacao, "110116", ""},
    {teExcessoBagagem, "110117", "ExcessoBagagem"},
    {teEncerramentoFisco, "310112", "EncerramentoFisco"},
    {teComprEntregaNFe, "110130", "ComprEntregaNFe"},
    {teCancComprEntregaNFe, "110131", "CancComprEntregaNFe"},
    {teAtorInteressadoNFe, "110150", "AtorInteressadoNFe"},
    {teComprEntregaCTe, "610130", "ComprEntregaCTe"},
    {teCancComprEntregaCTe, "610131", "CancComprEntregaCTe"},
    {teConfirmaServMDFe, "110117", ""},
    {teAlteracaoPagtoServMDFe, "110118", ""},
    {teCancPrestDesacordo, "610111", "CancPrestDesacordo"},
    {teInsucessoEntregaCTe, "110190", "InsucessoEntregaCTe"},
    {teCancInsucessoEntregaCTe, "110191", "CancInsucessoEntregaCTe"},
    {teInsucessoEntregaNFe, "110192", ""},
    {teCancInsucessoEntregaNFe, "110193", ""},
};
// Stops the build when a row is added or dropped without changing the number. It counts rows and
// does not check that each enum value has one, so a new type needs its own row as well as a new
// total here.
static_assert(std::size(kFamilia) == 76);

struct LinhaMDFe {
    TkmrTpEvento valor;
    std::string_view codigo;
    // Empty in the teNaoMapeado row, so that type gives the same empty text as a type with no row
    // at all.
    std::string_view descricao;
    std::string_view descricaoLonga;
};

// Codes are unique within this table, so one code leads to one type: "110116" is
// tePagamentoOperacao here, although teAlteracaoPoltrona carries it too in kFamilia. The
// teNaoMapeado row must stay first, because TpEventoParaDescricaoLonga takes its fallback text
// from index 0.
constexpr LinhaMDFe kMDFe[] = {
    {teNaoMapeado, "-99999", "", "Não Definido"},
    {teCancelamento, "110111", "Cancelamento", "CANCELAMENTO DO MDF-e"},
    {teEncerramento, "110112", "Encerramento", "ENCERRAMENTO"},
    {teInclusaoCondutor, "110114", "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {teInclusaoDFe, "110115", "Inclusao DF-e", "INCLUSAO DF-e"},
    {tePagamentoOperacao, "110116", "Pagamento Operacao MDF-e", "Pagamento Operacao MDF-e"},
    {teConfirmaServMDFe, "110117", "Confirmacao Servico Transporte", "Confirmacao Servico Transporte"},
    {teAlteracaoPagtoServMDFe, "110118", "Alteracao Pagamento Servico MDFe", "Alteracao Pagamento Servico MDFe"},
    {teEncerramentoFisco, "310112", "Encerramento Fisco", "ENCERRAMENTO FISCO"},
    {teRegistroPassagemBRId, "510620", "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"},
};

// The pointer leads into a constant table that lives for the whole run, so callers may keep it and
// must not free it.
const LinhaFamilia* NaFamilia(TkmrTpEvento evento) {
    for (const auto& linha : kFamilia)
        if (linha.valor == evento) return &linha;
    return nullptr;
}

// Null is an ordinary result here, as for teCCe, which has no MDF-e row; both description
// functions test for it before reading the row.
const LinhaMDFe* NoMDFe(TkmrTpEvento evento) {
    for (const auto& linha : kMDFe)
        if (linha.valor == evento) return &linha;
    return nullptr;
}

class TRegistroEventos {
  public:
    // The key goes in without passing through MaiusculasAscii, so the literal must already be
    // upper case or Obter would miss it. No lock is needed, since no other thread reaches the
    // object before its construction ends.
    TRegistroEventos() { FConversoes.emplace("MDFE", &CodigoParaTpEventoMDFe); }

    void Registrar(std::string_view familia, TConversaoEvento conversao) {
        std::lock_guard trava(FTrava);
        // A name already present is left alone: registering "mdfe" folds to "MDFE" and does not
        // displace the built-in conversion.
        FConversoes.try_emplace(MaiusculasAscii(familia), conversao);
    }

    TConversaoEvento Obter(std::string_view familia) {
        std::lock_guard trava(FTrava);
        const auto it = FConversoes.find(MaiusculasAscii(familia));
        // Using find instead of operator[] matters: the latter would insert a null entry for an
        // unknown name, and try_emplace would then ignore the real registration. The function
        // pointer is copied while the lock is still held.
        return it == FConversoes.end() ? nullptr : it->second;
    }

  private:
    std::mutex FTrava;
    std::map<std::string, TConversaoEvento> FConversoes;
};

// A local static is built on the first call, and the language makes that thread-safe. Static
// initialisers in other source files can therefore register a family without depending on the
// order in which files are initialised.
TRegistroEventos& Registro() {
    static TRegistroEventos registro;
    return registro;
}

}  // namespace

std::string TpEventoParaCodigo(TkmrTpEvento evento) {
    return EnumParaCodigo(evento, kFamilia);
}

// The signature matches TConversaoEvento, which lets the registry store this function's address.
// "110110" is a valid code in kFamilia but is not accepted here, since only kMDFe is consulted.
TkmrTpEvento CodigoParaTpEventoMDFe(bool& ok, std::string_view codigo) {
    return CodigoParaEnum(ok, codigo, kMDFe);
}

std::string TpEventoParaDescricao(TkmrTpEvento evento) {
    const auto* linha = NoMDFe(evento);
    return linha ? std::string(linha->descricao) : std::string();
}

std::string TpEventoParaDescricaoLonga(TkmrTpEvento evento) {
    const auto* linha = NoMDFe(evento);
    // teCCe gives "Não Definido" here, while TpEventoParaDescricao gives an empty text for it.
    return std::string(linha ? linha->descricaoLonga : kMDFe[0].descricaoLonga);
}

std::string TpEventoParaPasta(TkmrTpEvento evento) {
    const auto* linha = NaFamilia(evento);
    // A found row can still give an empty name: teInclusaoDFe is in the table with no folder, so
    // callers must test the text itself.
    return linha ? std::string(linha->pasta) : std::string();
}

void RegistrarConversaoEvento(std::string_view familia, TConversaoEvento conversao) {
    Registro().Registrar(familia, conversao);
}

TConversaoEvento ConversaoEvento(std::string_view familia) {
    return Registro().Obter(familia);
}

}  // namespace lumo
