#include "engine/detalhe/Resultados.h"

#include "document/Evento.h"
#include "document/MDFe.h"
#include "document/RetornosMDFe.h"
#include "engine/Consulta.h"
#include "engine/ConsultaNaoEnc.h"
#include "engine/EnvEvento.h"
#include "engine/Recepcao.h"
#include "engine/RetRecepcao.h"
#include "engine/StatusServico.h"

namespace lumo {

namespace {

TRespostaDaAutoridade Resposta(const TDFeWebService& servico, TkmrTipoAmbiente tpAmb, const std::string& verAplic,
                               int cStat, const std::string& xMotivo, int cUF, const std::string& recibo = {}) {
    return {tpAmb, verAplic, cStat, xMotivo, cUF, servico.RetWS(), servico.RetornoWS(), servico.ServicoIndisponivel(),
            recibo};
}

}  // namespace

TRespostaDaAutoridade RespostaDe(const TMDFeStatusServico& s) {
    const auto tpAmb =
        s.tpAmb() == TLumoTipoAmbiente::taProducao ? TkmrTipoAmbiente::taProducao : TkmrTipoAmbiente::taHomologacao;
    return Resposta(s, tpAmb, s.verAplic(), s.cStat(), s.xMotivo(), s.cUF());
}

TRespostaDaAutoridade RespostaDe(const TMDFeRecepcao& s) {
    return Resposta(s, s.TpAmb(), s.verAplic(), s.cStat(), s.xMotivo(), s.cUF(), s.Recibo());
}

TRespostaDaAutoridade RespostaDe(const TMDFeConsultaRecibo& s) {
    return Resposta(s, s.TpAmb(), s.verAplic(), s.cStat(), s.xMotivo(), s.cUF(), s.Recibo);
}

TRespostaDaAutoridade RespostaDe(const TMDFeConsulta& s) {
    return Resposta(s, s.TpAmb(), s.verAplic(), s.cStat(), s.XMotivo(), s.cUF());
}

TRespostaDaAutoridade RespostaDe(const TMDFeEnvEvento& s) {
    const TRetEventoMDFe& r = s.EventoRetorno();
    return Resposta(s, r.tpAmb, r.verAplic, r.cStat, r.xMotivo, r.cOrgao);
}

TRespostaDaAutoridade RespostaDe(const TMDFeConsultaMDFeNaoEnc& s) {
    return Resposta(s, s.tpAmb(), s.verAplic(), s.cStat(), s.xMotivo(), s.cUF());
}

TProtocolo ProtocoloDe(const TProcMDFe& p) {
    return {p.tpAmb, p.verAplic, p.chMDFe, p.dhRecbto, p.nProt, p.digVal, p.cStat, p.xMotivo, p.XML_Prot};
}

TProtocolo ProtocoloDe(const TProtDFeCollectionItem& p) {
    return {p.tpAmb, p.verAplic, p.chDFe, p.dhRecbto, p.nProt, p.digVal, p.cStat, p.xMotivo, p.XMLprotDFe};
}

TProtocolo ProtocoloDe(const TRetInfEvento& r) {
    return {r.tpAmb, r.verAplic, r.chMDFe, r.dhRegEvento, r.nProt, {}, r.cStat, r.xMotivo, r.XML};
}

}  // namespace lumo
