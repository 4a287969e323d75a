#pragma once

// Anexação de um protocolo de autorização ao manifesto em mãos: resumo conferido,
// campos copiados e, quando autorizado, o processado (mdfeProc) gerado e gravado.

#include <string>

#include "core/DataHora.h"
#include "document/TiposDFe.h"

namespace lumo {

class TManifesto;
class TLumoMDFe;

struct TProtocoloRecebido {
    TkmrTipoAmbiente tpAmb{};
    std::string verAplic, chMDFe;
    TDataHora dhRecbto;
    std::string nProt, digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string XML;  // o protMDFe como veio
};

struct TProcMDFe;

// Os campos do protocolo no procMDFe do modelo.
void PreencherProtocolo(TProcMDFe& destino, const TProtocoloRecebido& protocolo);
// Confere o resumo (com ValidarDigest) e copia o protocolo para o modelo. Resumo
// diferente lança ELumoMDFeException.
void CopiarProtocolo(TLumoMDFe& motor, TManifesto& item, const TProtocoloRecebido& protocolo);
// O mdfeProc do manifesto (sem a declaração) com o protMDFe como veio.
std::string MontarProcessado(const std::string& xmlManifesto, const std::string& xmlProtocolo,
                             const std::string& versao);
// Gera o mdfeProc do XML assinado com o protocolo e o grava conforme a configuração.
void GerarProcessado(TLumoMDFe& motor, TManifesto& item, const TProtocoloRecebido& protocolo,
                     const std::string& versao);

}  // namespace lumo
