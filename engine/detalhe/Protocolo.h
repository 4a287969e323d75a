#pragma once

// Anexação de um protocolo de autorização ao manifesto em mãos: resumo conferido,
// campos copiados e, quando autorizado, o processado (mdfeProc) gerado e gravado.

#include <string>

#include "engine/Resultados.h"

namespace lumo {

class TManifesto;
class TLumoMDFe;

struct TProcMDFe;

// Vazio quando o protocolo de autorização é do manifesto: a chave é a dele, o número tem a forma
// do schema (15 dígitos) e o resumo é o da assinatura dele. Senão, a recusa (a do resumo com o
// texto de sempre, "DigestValue do documento ... não confere.").
std::string RecusaDoProtocolo(const std::string& chaveDoManifesto, const std::string& digestDoManifesto,
                              const std::string& chMDFe, const std::string& nProt, const std::string& digVal);

// Os campos do protocolo no procMDFe do modelo.
void PreencherProtocolo(TProcMDFe& destino, const TProtocolo& protocolo);
// Confere o protocolo (uma autorização que não é do manifesto lança EDocumentoRecusado; de outro
// código, o resumo com ValidarDigest), copia-o para o modelo e avisa OnProtocoloRecebido.
void CopiarProtocolo(TLumoMDFe& motor, TManifesto& item, const TProtocolo& protocolo);
// Autorização (ou outro código de processado) sem número de protocolo: a resposta veio
// incompleta e não vale como autorização.
bool SemNumeroDeProtocolo(const TProtocolo& protocolo);
// Depois de uma resposta que não vale: a situação na autoridade decide. A consulta anexa o
// protocolo ao manifesto quando o tem; verdadeiro quando o manifesto ficou autorizado.
bool ProtocoloPelaSituacao(TLumoMDFe& motor, TManifesto& item);
// O mdfeProc do manifesto (sem a declaração) com o protMDFe como veio.
std::string MontarProcessado(const std::string& xmlManifesto, const std::string& xmlProtocolo,
                             const std::string& versao);
// Gera o mdfeProc do XML assinado com o protocolo e o grava conforme a configuração.
void GerarProcessado(TLumoMDFe& motor, TManifesto& item, const TProtocolo& protocolo, const std::string& versao);

}  // namespace lumo
