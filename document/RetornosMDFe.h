/*
 * Holds the values read from the service replies. The replies read by tags derive from
 * TCabecalhoRetorno, which joins the reader to the header fields: the reply text goes into Leitor,
 * the reading method runs, and the fields are then consulted. TRetConsStatServ does not share that
 * base and takes its text from XmlRetorno. Groups that repeat become object lists, which are
 * emptied and refilled on each successful pass through the root.
 */
#pragma once

// Leitura dos retornos dos serviços: status, lote, recibo, situação e não encerrados.
// Cada LerXml devolve falso quando o elemento raiz não existe ou a leitura falha.

#include <string>

#include "core/DataHora.h"
#include "core/ListaObjetos.h"
#include "document/Leitor.h"
#include "document/MDFe.h"
#include "document/RetEventoMDFe.h"

namespace lumo {

// Lido pelo componente de documento XML; aceita qualquer nome de raiz.
struct TRetConsStatServ {
    explicit TRetConsStatServ(std::string grupoMsg = "MDFe") : FGrupoMsg(std::move(grupoMsg)) {}
    bool LerXml();

    // Input of LerXml, to be filled before the call; the fields below are its output.
    std::string XmlRetorno;
    std::string versao;
    TLumoTipoAmbiente tpAmb{};
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDataHora dhRecbto;
    int tMed = 0;
    TDataHora dhRetorno;
    std::string xObs;

  private:
    std::string FGrupoMsg;
};

// Cabeçalho comum dos retornos lidos pelo leitor de tags.
struct TCabecalhoRetorno {
    // Must hold the reply text before reading. Its current group moves during the reading, so
    // afterwards it no longer necessarily points at the root.
    TLeitor Leitor;
    std::string versao;
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
};

// Filled straight from the retEnviMDFe group, with no extraction of an inner group.
struct TInfREC {
    std::string nRec;
    TDataHora dhRecbto;
    int tMed = 0;
};

struct TretEnvMDFe : TCabecalhoRetorno {
    bool LerXml();

    TInfREC infRec;
};

struct TProtDFeCollectionItem {
    std::string Id;
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic;
    std::string chDFe;
    TDataHora dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    // Whole text of the protocol group, kept even when infProt is absent and the other fields stay
    // at their defaults.
    std::string XMLprotDFe;
    int cMSg = 0;
    std::string xMsg;
};
using TProtDFeCollection = TLumoObjectList<TProtDFeCollectionItem>;

class TRetConsReciDFe : public TCabecalhoRetorno {
  public:
    explicit TRetConsReciDFe(std::string grupoMsg = "MDFe") : FGrupoMsg(std::move(grupoMsg)) {}
    bool LerXML();

    std::string nRec;
    int cMsg = 0;
    std::string xMsg;
    TProtDFeCollection ProtDFe;

  private:
    std::string FGrupoMsg;
};

// Filled only when the protocol group was found and procInfraSA exists at the same level.
struct TProcInfraSA {
    std::string nProtDTe;
    TDataHora dhProt;
};

struct TRetEventoMDFeCollectionItem {
    TRetEventoMDFe RetEventoMDFe;
};
using TRetEventoMDFeCollection = TLumoObjectList<TRetEventoMDFeCollectionItem>;

struct TRetConsSitMDFe : TCabecalhoRetorno {
    bool LerXml();

    // Copied from the protocol's key, not read from the root of the reply.
    std::string chMDFe;
    TProcMDFe protMDFe;
    TRetEventoMDFeCollection procEventoMDFe;
    std::string XMLprotMDFe;
    TProcInfraSA procInfraSA;
};

struct TRetInfMDFeCollectionItem {
    std::string chMDFe;
    std::string nProt;
};
using TRetInfMDFeCollection = TLumoObjectList<TRetInfMDFeCollectionItem>;

struct TRetConsMDFeNaoEnc : TCabecalhoRetorno {
    bool LerXml();

    TRetInfMDFeCollection InfMDFe;
};

}  // namespace lumo
