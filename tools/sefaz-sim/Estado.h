#pragma once

// O que o serviço simulado guarda entre pedidos: os manifestos autorizados, com
// protocolo, resumo e situação, e os eventos registrados para cada um.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumo::sim {

struct TEventoRegistrado {
    std::string tpEvento;  // "110112"
    int nSeqEvento = 1;
    std::string nProt;
    std::string retEventoMDFe;   // a resposta do serviço de eventos
    std::string procEventoMDFe;  // o documento processado, como a consulta o devolve
};

struct TManifestoRegistrado {
    std::string chave, CNPJCPF, tpAmb, nProt, digVal, dhRecbto;
    int situacao = 100;  // 100 autorizado, 101 cancelado, 132 encerrado
    std::string protMDFe;
    std::vector<TEventoRegistrado> eventos;
};

class TEstadoSefaz {
  public:
    // Registra o manifesto assinado como autorizado; devolve o registro.
    TManifestoRegistrado Autorizar(const std::string& xmlMDFe);
    std::optional<TManifestoRegistrado> Buscar(const std::string& chave) const;
    // Registra o evento (pedido como veio) e muda a situação para cancelamento e
    // encerramento; devolve o registro do evento.
    TEventoRegistrado RegistrarEvento(const std::string& xmlEvento, const std::string& cOrgao);
    // Chaves autorizadas e ainda não encerradas nem canceladas do CNPJ/CPF.
    std::vector<TManifestoRegistrado> NaoEncerrados(const std::string& CNPJCPF) const;

    std::string ProximoProtocolo();

  private:
    mutable std::mutex FTrava;
    std::map<std::string, TManifestoRegistrado> FManifestos;
    long long FSequencia = 0;
};

// Hora de Brasília, como os serviços respondem.
std::string AgoraBrasilia();

}  // namespace lumo::sim
