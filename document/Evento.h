#pragma once

// Modelo dos eventos do MDF-e: o pedido (infEvento com seu detalhe) e o registro
// devolvido pela autoridade.

#include <string>

#include "core/DataHora.h"
#include "core/ListaObjetos.h"
#include "document/Eventos.h"
#include "document/MDFe.h"

namespace lumo {

struct TInfDocCollectionItem {
    int cMunDescarga = 0;
    std::string xMunDescarga;
    std::string chNFe;
};
using TInfDocCollection = TLumoObjectList<TInfDocCollectionItem>;

struct TInfViagens {
    int qtdViagens = 0;
    int nroViagem = 0;
};

struct TDetEvento {
    std::string descEvento;
    std::string nProt;
    TDataHora dtEnc;
    int cUF = 0;
    int cMun = 0;
    std::string xJust;
    std::string xNome;
    std::string CPF;
    int cMunCarrega = 0;
    std::string xMunCarrega;
    TInfDocCollection infDoc;
    TInfViagens infViagens;
    TinfPagCollection infPag;
    TIndicador indEncPorTerceiro = TIndicador::tiNao;
};

struct TInfEvento {
    std::string Id;
    int cOrgao = 0;
    TkmrTipoAmbiente tpAmb{};
    std::string CNPJCPF;
    std::string chMDFe;
    TDataHora dhEvento;
    TkmrTpEvento tpEvento{};
    int nSeqEvento = 0;
    std::string versaoEvento;
    TDetEvento detEvento;
    TinfSolicNFF infSolicNFF;
    TinfPAA infPAA;

    // O órgão informado ou, quando 0, a UF da chave.
    int OrgaoDoEvento() const;
    std::string DescEvento() const { return TpEventoParaDescricao(tpEvento); }
    std::string TipoEvento() const { return TpEventoParaCodigo(tpEvento); }
    static std::string DescricaoTipoEvento(TkmrTpEvento tipo) { return TpEventoParaDescricaoLonga(tipo); }
};

struct TRetInfEvento {
    std::string Id;
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chMDFe;
    TkmrTpEvento tpEvento{};
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    TDataHora dhRegEvento;
    std::string nProt;
    std::string XML;
    std::string NomeArquivo;
};

struct TRetInfEventoCollectionItem {
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TLumoObjectList<TRetInfEventoCollectionItem>;

}  // namespace lumo
