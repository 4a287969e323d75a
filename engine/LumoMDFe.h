#pragma once

// Motor do MDF-e: nomes, códigos de situação e schemas do modelo, os manifestos e o
// evento em mãos, os serviços e as operações que a aplicação chama.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "document/TiposMDFe.h"
#include "engine/LumoDFe.h"
#include "engine/Resultados.h"

namespace lumo {

class TManifesto;
class TManifestos;
class TEventoMDFe;
class TMDFeStatusServico;
class TMDFeConsulta;
class TMDFeRecepcao;
class TMDFeRetRecepcao;
class TMDFeRecibo;
class TMDFeEnvioWebService;
class TMDFeEnvEvento;
class TMDFeConsultaMDFeNaoEnc;
class TLumoMDFeDAMDFeClass;
struct TMDFe;
struct TInfEvento;
class TLumoMDFe;

// Um objeto por serviço da autoridade.
struct TWebServices {
    explicit TWebServices(TLumoMDFe& motor);
    TLumoMDFe& LumoMDFe;
    ~TWebServices();
    std::unique_ptr<TMDFeStatusServico> StatusServico;
    std::unique_ptr<TMDFeRecepcao> Enviar;
    std::unique_ptr<TMDFeRetRecepcao> Retorno;
    std::unique_ptr<TMDFeRecibo> Recibo;
    std::unique_ptr<TMDFeConsulta> Consulta;
    std::unique_ptr<TMDFeConsultaMDFeNaoEnc> ConsMDFeNaoEnc;
    std::unique_ptr<TMDFeEnvEvento> EnvEvento;
    std::unique_ptr<TMDFeEnvioWebService> EnvioWebService;

    // Recepção e, em lote, a espera do recibo; sem assinar, validar nem imprimir.
    bool Envia(const std::string& lote, bool sincrono = false);
    bool Envia(std::int64_t lote, bool sincrono = false) { return Envia(std::to_string(lote), sincrono); }

    // Consulta dos não encerrados do CNPJ/CPF; o resultado da chamada.
    bool ConsultaMDFeNaoEnc(const std::string& CNPJCPF);
};

class TLumoMDFe : public TLumoDFe {
  public:
    TLumoMDFe();
    ~TLumoMDFe() override;

    TManifestos& Manifestos() const { return *FManifestos; }
    TEventoMDFe& EventoMDFe() const { return *FEventoMDFe; }
    TWebServices& WebServices() const { return *FWebServices; }
    // Relatório ligado; ligar aponta o relatório de volta para este motor.
    TLumoMDFeDAMDFeClass* DAMDFE() const { return FDAMDFE; }
    void SetDAMDFE(TLumoMDFeDAMDFeClass* relatorio);
    void SetRelogio(const TRelogio& relogio) override;

    TConfiguracoesMDFe& Configuracoes() const { return static_cast<TConfiguracoesMDFe&>(TLumoDFe::Configuracoes()); }
    std::string GetNomeModeloDFe() const override { return "MDFe"; }
    std::string GetNameSpaceURI() const override { return kNameSpaceMDFe; }
    std::string SchemaDoServico(const std::string& servico) const override;

    using TLumoDFe::LerServicoDeParams;
    using TLumoDFe::LerVersaoDeParams;
    // Versão pedida de Geral.VersaoDF, UF e ambiente da configuração.
    void LerServicoDeParams(TLayOutMDFe layout, double& versao, std::string& url);
    std::string LerVersaoDeParams(TLayOutMDFe layout);
    // Texto do QR Code do manifesto (em contingência com a assinatura da chave).
    std::string GetURLQRCode(int cUF, TkmrTipoAmbiente ambiente, TkmrTipoEmissao emissao, const std::string& chaveMDFe,
                             double versao = 0);
    std::string GetURLConsulta(int cUF, TkmrTipoAmbiente ambiente, double versao = 0);

    // Assina, valida, envia e, com Imprimir e relatório ligado, imprime os confirmados. O
    // protocolo é o que o manifesto recebeu (vazio sem autorização).
    TResultadoEnvio Enviar(const std::string& lote, bool imprimir = false, bool sincrono = false);
    TResultadoEnvio Enviar(std::int64_t lote, bool imprimir = false, bool sincrono = false) {
        return Enviar(std::to_string(lote), imprimir, sincrono);
    }
    // A resposta de um recibo de lote, sem mexer nos manifestos em mãos.
    TResultadoEnvio ConsultarRecibo(const std::string& recibo);
    TResultadoStatus StatusServico();
    // A resposta do último serviço que um verbo chamou, também quando ele falhou: o que a
    // autoridade disse fica à vista de quem mostra o erro. Cada verbo começa com ela vazia,
    // e uma falha antes do serviço não mostra a resposta de outro.
    const TRespostaDaAutoridade& UltimaResposta() const { return FUltimaResposta; }
    // A hora de agora como os documentos a escrevem: na UF configurada, no fuso escolhido.
    TDataHora Agora() const;
    // O único evento da lista (esvaziada antes): tipo, chave, protocolo e a hora de agora.
    // O CNPJ/CPF e a sequência ficam para quem chama (ou para o envio completar).
    TInfEvento& NovoEvento(TkmrTpEvento tipo, const std::string& chMDFe, const std::string& nProt);
    // O encerramento da viagem no município (código IBGE) da UF, com a data de hoje do relógio
    // do motor: o mesmo evento saia da tela, do console ou da linha de comando.
    TInfEvento& NovoEncerramento(const std::string& chMDFe, const std::string& nProt, int cUF, int cMun);
    // Completa o evento em EventoMDFe com o manifesto em mãos e o envia; uma recusa lança.
    TResultadoEvento EnviarEvento(std::int64_t idLote);
    // Um cancelamento para cada manifesto em mãos, com o protocolo da consulta; o do último.
    TResultadoEvento Cancelamento(const std::string& justificativa, std::int64_t lote = 0);
    // Situação pela chave (a lista de manifestos é esvaziada) ou, sem chave, de cada
    // manifesto em mãos, que recebe o protocolo; a do último. Falhas lançam.
    TResultadoConsulta Consultar(const std::string& chave = "", bool extrairEventos = false);
    // Falha da consulta passa por GerarException com a mensagem do serviço.
    TResultadoNaoEncerrados ConsultarMDFeNaoEnc(const std::string& CNPJCPF);
    // A maior sequência do tipo que a autoridade registrou para a chave (0 quando nenhuma),
    // pela consulta da situação; a lista de manifestos não muda.
    int UltimaSequenciaRegistrada(const std::string& chave, TkmrTpEvento tipo);

    static bool cStatConfirmado(int cStat);
    static bool cStatProcessado(int cStat);
    static bool cStatCancelado(int cStat);

    static TSchemaMDFe IdentificaSchema(const std::string& xml);
    static TSchemaMDFe IdentificaSchemaModal(const std::string& xml);
    static TSchemaMDFe IdentificaSchemaEvento(const std::string& xml);
    // Vazio quando o schema não é achado na pasta.
    std::string GerarNomeArqSchema(TLayOutMDFe layout, double versaoServico);
    // Montados sem busca: pasta + nome + "_v" + versão + ".xsd"; vazio com versão 0.
    std::string GerarNomeArqSchemaModal(const std::string& xml, double versaoServico);
    std::string GerarNomeArqSchemaEvento(TSchemaMDFe schemaEvento, double versaoServico);

    // Status de e-mail durante o envio, ocioso depois (também em falha).
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                     const std::vector<std::string>& sCC, const std::vector<std::string>& anexos,
                     std::istream* streamMDFe, const std::string& nomeArq, const std::vector<std::string>& sReplyTo,
                     const std::vector<std::string>& sBCC) override;
    // O evento (XML e PDF) por e-mail.
    void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                           const std::vector<std::string>& sCC, const std::vector<std::string>& anexos,
                           const std::vector<std::string>& sReplyTo);
    // O XML do evento; gera antes quando ainda não há.
    void GravarStream(std::ostream& saida);
    void ImprimirEvento();
    void ImprimirEventoPDF();
    std::string GerarChaveContingencia(const TMDFe&) const { return {}; }
    bool DistribuicaoDFePorChaveMDFe();

    TStatusLumoMDFe Status() const { return FStatus; }
    // Dispara OnStatusChange só quando o valor muda.
    void SetStatus(TStatusLumoMDFe status);
    std::function<void(TLumoMDFe&)> OnStatusChange;
    // Um protocolo acaba de ser anexado ao manifesto, antes de qualquer gravação: quem
    // usa o motor guarda ou mostra a autorização sem depender do que vem depois.
    std::function<void(const TManifesto&)> OnProtocoloRecebido;

  private:
    // Corre o verbo e guarda a resposta de quem respondeu, também quando ele lança.
    template <class TVerbo, class TResposta>
    auto Anotado(TVerbo verbo, TResposta resposta) -> decltype(verbo());
    void CompletarEvento(TInfEvento& evento);
    // A situação de uma chave; com `exigirSituacao`, uma resposta sem ela lança com a
    // mensagem do serviço.
    TResultadoConsulta ConsultarChave(const std::string& chave, bool exigirSituacao = false);

    TStatusLumoMDFe FStatus = TStatusLumoMDFe::stMDFeIdle;
    TLumoMDFeDAMDFeClass* FDAMDFE = nullptr;
    std::unique_ptr<TManifestos> FManifestos;
    std::unique_ptr<TEventoMDFe> FEventoMDFe;
    std::unique_ptr<TWebServices> FWebServices;
    TRespostaDaAutoridade FUltimaResposta;
};

}  // namespace lumo
