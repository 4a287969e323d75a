#pragma once

// Motor: dono da configuração, da fachada de segurança e da tabela de endereços; resolve
// endereços e versões dos serviços, localiza schemas e relata erros por um só caminho.

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/Ini.h"
#include "core/Relogio.h"
#include "document/TiposDFe.h"
#include "document/TiposMDFe.h"
#include "engine/Configuracoes.h"
#include "security/DFeSSL.h"

namespace lumo {

// Recebe cada linha de log; marcar tratado evita a exceção que seguiria um erro.
using TLumoGravarLog = std::function<void(const std::string& linha, bool& tratado)>;
// Substitui o transporte: preenche a resposta e os códigos; erro interno não nulo é falha.
using TLumoDFeOnTransmit = std::function<void(const std::string& dados, const std::string& url,
                                              const std::string& soapAction, const std::string& mimeType,
                                              std::string& resposta, int& httpResultCode, int& internalErrorCode)>;
// Falha de transporte: retentar repete o envio; tratado segue com resposta vazia.
using TLumoDFeOnTransmitError =
    std::function<void(int httpError, int internalError, const std::string& url, const std::string& dadosEnviados,
                       const std::string& soapAction, bool& retentar, bool& tratado)>;
// Mostra uma mensagem ao usuário (caixa de mensagem da aplicação).
using TLumoExibirMensagem = std::function<void(const std::string& mensagem)>;

class TLumoMailBase;

class TLumoDFe {
  public:
    TLumoDFe();
    virtual ~TLumoDFe();
    TLumoDFe(const TLumoDFe&) = delete;
    TLumoDFe& operator=(const TLumoDFe&) = delete;

    TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
    TDFeSSL& SSL() const { return *FSSL; }
    // Componente de e-mail ligado; o vínculo some quando ele é destruído.
    TLumoMailBase* MAIL() const { return FMAIL; }
    void SetMAIL(TLumoMailBase* mail);
    // Assinar sem conferir o CNPJ do certificado fica a cargo de quem define o gancho.
    TDFeSSLAntesDeAssinar& OnAntesDeAssinar() const { return FSSL->AntesDeAssinar; }
    TLumoGravarLog OnGerarLog;
    TLumoDFeOnTransmit OnTransmit;
    TLumoDFeOnTransmitError OnTransmitError;
    TLumoExibirMensagem OnExibirMensagem;

    // Hora e pausas do motor (a espera pelo lote, as novas tentativas); o real por padrão.
    // O relógio dado precisa viver enquanto o motor o usar.
    const TRelogio& Relogio() const { return *FRelogio; }
    // O relógio do motor, da fachada de segurança e do relatório ligado a ele.
    virtual void SetRelogio(const TRelogio& relogio);

    void FazerLog(const std::string& msg, bool& tratado);
    // Registra "ERRO: " + msg no log e lança ELumoDFeException, salvo se o log tratou.
    void GerarException(const std::string& msg, const std::exception* causa = nullptr);

    // Grava o XML em UTF-8 com declaração; pasta: a do nome, senão aPath, senão PathSalvar.
    // Falha passa por GerarException("Erro ao salvar.").
    bool Gravar(const std::string& nomeArquivo, const std::string& conteudoXML, const std::string& aPath = "",
                bool conteudoEhUTF8 = true);

    // Monta a mensagem no componente de e-mail ligado e envia.
    virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                             const std::vector<std::string>& sCC, const std::vector<std::string>& anexos,
                             std::istream* streamNFe, const std::string& nomeArq,
                             const std::vector<std::string>& sReplyTo, const std::vector<std::string>& sBCC);

    virtual std::string GetNomeModeloDFe() const { return {}; }
    virtual std::string GetNameSpaceURI() const { return {}; }
    // Nome do schema que acerta a versão do serviço.
    virtual std::string SchemaDoServico(const std::string& /*servico*/) const { return {}; }

    static std::string VersaoSchemaDeArquivo(const std::string& arquivo);
    static std::string VersaoParaTexto(double versao);
    static double TextoParaVersao(const std::string& texto);

    // Arquivo de schema em PathSchemas (nome com versão, ou a maior versão até a pedida).
    std::string LocalizarSchema(const std::string& nome, double& versao);

    void CarregarParams();
    // A tabela de endereços é lida de novo na próxima chamada (outro arquivo foi escolhido).
    void EsquecerParams();
    void LerServicoChaveDeParams(const std::string& sessao, const std::string& servico, double& versao,
                                 std::string& url);
    void LerServicoDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                            const std::string& servico, double& versao, std::string& url);
    // Também o namespace (Servico) e a ação SOAP, pelas seções nomeadas em "WSDL" e
    // "SoapAction" da seção do serviço.
    void LerServicoDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                            const std::string& servico, double& versao, std::string& url, std::string& servicoWsdl,
                            std::string& soapAction);
    // A mesma busca de LerServicoChaveDeParams, para as seções "WSDL" e "SoapAction".
    void LerDeParams(const std::string& sessao, const std::string& servico, double& versao, std::string& valor);
    double LerVersaoDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                             const std::string& servico, double versaoBase);
    std::string LerURLDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                               const std::string& servico, double versaoBase);

  protected:
    // O motor de cada modelo cria sua configuração.
    explicit TLumoDFe(std::function<std::unique_ptr<TConfiguracoes>(TLumoDFe*)> criarConfiguracoes);

  private:
    TLumoMailBase* FMAIL = nullptr;
    const TRelogio* FRelogio = &TRelogio::Real();
    std::unique_ptr<TDFeSSL> FSSL;
    std::unique_ptr<TConfiguracoes> FConfiguracoes;
    TIniTexto FParams;
    bool FParamsCarregados = false;
    std::vector<std::string> FSchemas;
    std::string FPastaSchemas;
    bool FSchemasLidos = false;
};

}  // namespace lumo
