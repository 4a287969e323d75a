/*
 * Declares the query object whose inputs are the key and ExtrairEventos and whose outputs are read
 * through const accessors after the base class has run the protected steps. Most accessors expose
 * the parsed reply as it came, while protocol, date and the two flags are derived from it.
 */
#pragma once

// Consulta da situação de um manifesto pela chave: protocolo, eventos, marcas de
// cancelado e encerrado. Com o manifesto em mãos, anexa o protocolo e grava o processado.

#include <string>

#include "core/DataHora.h"
#include "document/RetornosMDFe.h"
#include "engine/WebService.h"

namespace lumo {

class TManifesto;

class TMDFeConsulta : public TMDFeWebService {
  public:
    explicit TMDFeConsulta(TLumoMDFe& dono);

    void Clear() override;

    const std::string& MDFeChave() const { return FMDFeChave; }
    // Só os dígitos; lança ELumoMDFeException quando o valor muda para uma chave inválida.
    void SetMDFeChave(const std::string& valor);
    // When true, each event in the reply is also written to its own file. This needs
    // Arquivos().Salvar to be on, whether or not a manifest is loaded.
    bool ExtrairEventos = false;

    // Number of the last cancellation or closing found, or else of the authorisation; protMDFe()
    // gives the authorisation data regardless of events.
    const std::string& Protocolo() const { return FProtocolo; }
    TDataHora DhRecbto() const { return FDhRecbto; }
    const std::string& XMotivo() const { return FRetorno.xMotivo; }
    const std::string& versao() const { return FRetorno.versao; }
    TkmrTipoAmbiente TpAmb() const { return FRetorno.tpAmb; }
    const std::string& verAplic() const { return FRetorno.verAplic; }
    int cStat() const { return FRetorno.cStat; }
    int cUF() const { return FRetorno.cUF; }
    // Manifest and events joined in one XML. It is filled only when a loaded manifest received its
    // protocol and the reply carried events.
    const std::string& RetMDFeDFe() const { return FRetMDFeDFe; }
    const TProcMDFe& protMDFe() const { return FRetorno.protMDFe; }
    const std::string& XMLprotMDFe() const { return FRetorno.XMLprotMDFe; }
    const TRetEventoMDFeCollection& procEventoMDFe() const { return FRetorno.procEventoMDFe; }
    const TProcInfraSA& procInfraSA() const { return FRetorno.procInfraSA; }
    // Cancelado and Encerrado are independent and can both be true.
    bool Cancelado() const { return FCancelado; }
    bool Encerrado() const { return FEncerrado; }

  protected:
    std::string NomeClasse() const override { return "TMDFeConsulta"; }
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string MontarMsgLog() const override;
    std::string MontarCUFSoap() const override;
    std::string PrefixoArquivo() const override { return FMDFeChave; }

  private:
    TkmrTipoAmbiente Ambiente() const;
    void MarcarEventos();
    void AtualizarManifesto(TManifesto& item, const std::string& eventos);
    void GravarEventosExtraidos(std::string eventos);

    // FMDFeChave holds only a cleaned key and is not emptied by Clear.
    std::string FMDFeChave, FProtocolo, FRetMDFeDFe;
    TDataHora FDhRecbto;
    // Raised by MarcarEventos and lowered only by Clear.
    bool FCancelado = false, FEncerrado = false;
    // Replaced at each reply, so references obtained from the accessors show the newest answer
    // rather than a snapshot.
    TRetConsSitMDFe FRetorno;
};

}  // namespace lumo
