#pragma once

// O que cada verbo do motor devolve: a resposta da autoridade, já lida, e o protocolo, de
// um só tipo para a autorização, a consulta e os eventos. Quem chama lê o resultado, não os
// serviços por dentro.

#include <string>
#include <vector>

#include "core/DataHora.h"
#include "document/TiposDFe.h"

namespace lumo {

// O cabeçalho da resposta de qualquer serviço, o retorno e a resposta SOAP inteira.
struct TRespostaDaAutoridade {
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    std::string Xml;           // o retorno do serviço (o corpo da resposta)
    std::string Envelope;      // a resposta SOAP como chegou
    bool SemResposta = false;  // o serviço não respondeu: conexão recusada ou derrubada, prazo esgotado
    std::string Recibo;        // o do lote, nas respostas do envio em lote e da consulta do recibo
};

// O registro da autoridade para um documento ou um evento: o número, quando, e o XML como veio.
struct TProtocolo {
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic, Chave;
    TDataHora dhRecbto;
    std::string nProt, digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string XML;
};

struct TResultadoStatus {
    TRespostaDaAutoridade Resposta;
    TDataHora dhRecbto, dhRetorno;
    int tMed = 0;
    std::string xObs;
};

// O envio (ou a consulta do recibo): o protocolo do manifesto, quando a autoridade o deu.
struct TResultadoEnvio {
    TRespostaDaAutoridade Resposta;
    std::string xMsg;
    TProtocolo Protocolo;
};

// A situação de um manifesto pela chave: a autorização e o registro que dá a situação (o
// último cancelamento ou encerramento; sem eles, a própria autorização).
struct TResultadoConsulta {
    TRespostaDaAutoridade Resposta;
    TProtocolo Protocolo, Situacao;
    bool Cancelado = false, Encerrado = false;
};

// O evento registrado (ou recusado) e onde o processado foi gravado.
struct TResultadoEvento {
    TRespostaDaAutoridade Resposta;
    TProtocolo Registro;
    std::string Arquivo;
};

struct TManifestoNaoEncerrado {
    std::string Chave, nProt;
};

struct TResultadoNaoEncerrados {
    TRespostaDaAutoridade Resposta;
    std::vector<TManifestoNaoEncerrado> Manifestos;
};

}  // namespace lumo
