#pragma once

// O serviço de autorização simulado: recebe o envelope SOAP 1.2, valida o pedido contra
// os schemas oficiais (quando tem a pasta) e responde como o serviço real. Atende pedidos
// em paralelo (TConcorrencia::paralela). Para os
// testes do transporte pode também responder devagar, com falha SOAP 500, com
// redirecionamento ou derrubando a conexão.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Estado.h"
#include "ServidorTls.h"
#include "core/DataHora.h"

namespace lumo::sim {

enum class TModoSimulador { normal, lento, falha500, redirecionar, derrubar };

struct TOpcoesSimulador {
    std::string pastaSchemas;  // vazio: não valida
    int tMed = 1;
    TModoSimulador modo = TModoSimulador::normal;
    int atrasoMs = 0;         // modo lento
    std::string destino;      // modo redirecionar
    int emProcessamento = 0;  // consultas de recibo respondidas com 105 antes do 104
    int cStatSincrono = 100;  // situação geral da resposta síncrona que autoriza
    // Diferente de 0: a resposta síncrona traz a situação geral 100 e o protocolo recusado com
    // este código (como 302), sem registrar nada: a recusa que não pode passar por autorização.
    int recusaNoProtocolo = 0;
    bool digestErrado = false;   // protocolos com outro resumo (falha do serviço)
    int derrubarRespostas = 0;   // as próximas N: processa o pedido e fecha a conexão sem responder
    int protocoloSemNumero = 0;  // as próximas N autorizações: registradas, mas com nProt vazio na resposta
    // A recepção por lote foi desativada (NT 2024.001): responde 996. Verdadeiro: o serviço
    // antigo (recibo e consulta do recibo), para quem ainda precisa dele.
    bool lotesAtivos = false;
    // O dia das regras da autoridade (vigência e idade das chaves); sem ele, hoje em Brasília.
    std::optional<TDataHora> hoje;
    // Até este instante a autoridade está paralisada: a consulta de situação responde 108 e os
    // demais serviços fecham a conexão sem resposta; depois, volta ao normal.
    std::chrono::steady_clock::time_point paralisadoAte{};
};

class TSimuladorSefaz {
  public:
    explicit TSimuladorSefaz(TOpcoesSimulador opcoes) : FOpcoes(std::move(opcoes)) {}
    TRespostaHttp Atender(const TPedidoHttp& pedido);
    TEstadoSefaz& Estado() { return FEstado; }
    // Para mudar o comportamento entre dois pedidos de um teste.
    TOpcoesSimulador& Opcoes() { return FOpcoes; }

  private:
    TRespostaHttp Tratar(const TPedidoHttp& pedido);
    // Tira um de um contador das opções (respostas derrubadas...); falso quando já é zero.
    bool Consumir(int TOpcoesSimulador::*contador);
    TDataHora Hoje() const;
    TRespostaHttp Responder(const std::string& servico, const std::string& resultado, const std::string& corpo) const;
    // Vazio quando válido (ou sem pasta de schemas); senão a mensagem do validador.
    std::string Validar(const std::string& xml, const std::string& schema) const;
    TRespostaHttp StatusServico(const std::string& pedido, const std::string& cUF, bool paralisado) const;
    // `cnpjCliente`: o do certificado da conexão (vazio: sem certificado de cliente).
    TRespostaHttp RecepcaoLote(const std::string& pedido, const std::string& cUF, const std::string& cnpjCliente);
    TRespostaHttp RecepcaoSincrona(const std::string& pedido, const std::string& cUF, const std::string& cnpjCliente);
    TRespostaHttp ConsultaRecibo(const std::string& pedido, const std::string& cUF);
    TRespostaHttp RecepcaoEvento(const std::string& pedido);
    // Vazio quando o evento pode ser registrado; senão o código e o motivo da recusa.
    std::string RecusaDoEvento(const std::string& pedido, int& cStat) const;
    // Autoriza o manifesto ou diz por que não: o protMDFe, com o código e o motivo.
    std::string Autorizar(const std::string& mdfe, const std::string& tpAmb, const std::string& cnpjCliente, int& cStat,
                          std::string& xMotivo);
    TRespostaHttp ConsultaSituacao(const std::string& pedido, const std::string& cUF) const;
    TRespostaHttp ConsultaNaoEncerrados(const std::string& pedido, const std::string& cUF) const;

    TOpcoesSimulador FOpcoes;
    std::mutex FTravaOpcoes;  // os contadores das opções, com pedidos em paralelo
    TEstadoSefaz FEstado;
    struct TLote {
        std::string protocolos;
        int emProcessamento = 0;
    };
    std::mutex FTravaLotes;
    std::map<std::string, TLote> FLotes;
};

// Falha SOAP 1.2 com o texto dado.
std::string FalhaSoap(const std::string& texto);

}  // namespace lumo::sim
