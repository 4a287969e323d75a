#pragma once

// Os resultados dos verbos lidos dos serviços que responderam: o cabeçalho de cada
// resposta e o protocolo, de qualquer forma que venha, no tipo único.

#include "engine/Resultados.h"

namespace lumo {

class TMDFeStatusServico;
class TMDFeRecepcao;
class TMDFeConsultaRecibo;
class TMDFeConsulta;
class TMDFeEnvEvento;
class TMDFeConsultaMDFeNaoEnc;
struct TProcMDFe;
struct TProtDFeCollectionItem;
struct TRetInfEvento;

TRespostaDaAutoridade RespostaDe(const TMDFeStatusServico& servico);
TRespostaDaAutoridade RespostaDe(const TMDFeRecepcao& servico);
TRespostaDaAutoridade RespostaDe(const TMDFeConsultaRecibo& servico);
TRespostaDaAutoridade RespostaDe(const TMDFeConsulta& servico);
TRespostaDaAutoridade RespostaDe(const TMDFeEnvEvento& servico);
TRespostaDaAutoridade RespostaDe(const TMDFeConsultaMDFeNaoEnc& servico);

// O protocolo anexado a um manifesto, o de um item da resposta do recibo e o registro de um evento.
TProtocolo ProtocoloDe(const TProcMDFe& processado);
TProtocolo ProtocoloDe(const TProtDFeCollectionItem& item);
TProtocolo ProtocoloDe(const TRetInfEvento& registro);

}  // namespace lumo
