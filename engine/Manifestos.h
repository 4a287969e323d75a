#pragma once

// Os manifestos que o motor tem em mãos: cada item junta o modelo, o XML gerado e o
// assinado, o arquivo e as últimas mensagens de validação; a coleção aplica as
// operações a todos e carrega itens de arquivo, fluxo, texto ou INI.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "document/MDFe.h"
#include "document/MDFeR.h"
#include "document/MDFeW.h"

namespace lumo {

class TLumoMDFe;

// Quando o modelo de um documento carregado é lido: logo, ou quando alguém o pede (quem só
// confere o texto, como a assinatura, não paga a leitura; um documento que não se lê só
// falha então).
enum class TLeituraDoModelo { imediata, sobDemanda };

class TManifesto {
  public:
    explicit TManifesto(TLumoMDFe& motor);
    ~TManifesto();
    TManifesto(const TManifesto&) = delete;
    TManifesto& operator=(const TManifesto&) = delete;

    // Copia modelo, textos e arquivo de outro item.
    void Assign(const TManifesto& origem);

    TMDFe& MDFe() const;
    const std::string& NomeArq() const { return FNomeArq; }
    void SetNomeArq(const std::string& valor) { FNomeArq = valor; }

    const std::string& XML() const { return FXMLOriginal; }
    void SetXML(std::string valor) { LerXML(std::move(valor)); }
    const std::string& XMLOriginal() const { return FXMLOriginal; }
    // Guarda em UTF-8 com declaração; com assinatura, também vira o XML assinado.
    void SetXMLOriginal(std::string valor);
    // Assina antes quando ainda não há XML assinado.
    const std::string& XMLAssinado();

    bool Confirmado() const;
    bool Processado() const;
    bool Cancelado() const;
    int cStat() const { return MDFe().procMDFe.cStat; }
    const std::string& Msg() const { return MDFe().procMDFe.xMotivo; }
    std::string NumID() const;
    const std::string& Alertas() const { return FAlertas; }
    const std::string& ErroValidacao() const { return FErroValidacao; }
    const std::string& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
    const std::string& ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }

    // O texto gerado, que é o XMLOriginal do item.
    const std::string& GerarXML();
    // Confere o CNPJ do certificado, assina, põe o QR Code e grava conforme a configuração.
    void Assinar();
    // Schema do modal, depois o do documento; falha lança ELumoMDFeException.
    void Validar();
    // A assinatura confere com o conteúdo e o certificado que ela traz é do emitente, valia no
    // momento da emissão, não é autoassinado e, com PastaRaizes, tem a cadeia até as raízes.
    bool VerificarAssinatura();
    // Quem assinou, como VerificarAssinatura o achou (vazio antes dela).
    const std::string& RelatorioDoAssinante() const { return FRelatorioDoAssinante; }
    // As regras em vigor no dia `referencia` (a recepção: hoje, no fuso do emitente).
    bool ValidarRegrasdeNegocios(const TDataHora& referencia);
    bool LerXML(std::string xml, TLeituraDoModelo leitura = TLeituraDoModelo::imediata);
    bool GravarXML(const std::string& nomeArquivo = "", const std::string& pathArquivo = "");
    bool GravarStream(std::ostream& saida);
    // Depois do protocolo: regrava o arquivo de NomeArq, quando existe, e grava com o nome
    // padrão, que passa a ser o NomeArq. Se um autorizado não puder ser gravado, o erro diz
    // onde o processado ficou (o arquivo de NomeArq ou a pasta temporária).
    void GravarProcessado();
    std::string CalcularNomeArquivoCompleto(std::string nomeArquivo = "", const std::string& pathArquivo = "");

    void Imprimir();
    void ImprimirPDF();
    bool ImprimirPDF(std::ostream& saida);
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem, bool enviaPDF,
                     const std::vector<std::string>& sCC = {}, const std::vector<std::string>& anexos = {},
                     const std::vector<std::string>& sReplyTo = {});

    std::string GerarMDFeIni() const;
    // Troca o modelo pelo do INI.
    bool LerArqIni(const std::string& ini);

  private:
    void NovoModelo();
    void LerModelo() const;
    void LerModeloDe(std::string texto) const;
    // Caminho onde ficou o processado, ou por que não ficou em lugar nenhum.
    std::string GuardarNaPastaTemporaria() const;
    void ValidarContra(const std::string& parte, const std::string& arquivoSchema, const std::string& titulo,
                       const char* semParte);
    void PreencherAssinatura(const std::string& assinado);
    // O texto gerado já leva uma assinatura válida do certificado configurado.
    bool AssinaturaVigente();
    double VersaoDoTexto(std::string_view documento) const;
    // O texto e os alertas da última geração do escritor passam a ser os do manifesto.
    void AdotarGerado(std::string gerado);
    class TLumoMDFeDAMDFeClass& ExigirDAMDFE() const;

    TLumoMDFe& FMotor;
    std::unique_ptr<TMDFe> FMDFe;
    std::unique_ptr<TMDFeW> FEscritor;
    std::unique_ptr<TMDFeR> FLeitor;
    // O modelo ainda não foi lido do documento carregado (FXMLOriginal).
    mutable bool FModeloPendente = false;
    std::string FNomeArq;
    std::string FXMLOriginal;
    // O original é o texto assinado (um documento de megabytes não é guardado duas vezes).
    bool FAssinado = false;
    std::string FAlertas, FErroValidacao, FErroValidacaoCompleto, FErroRegrasdeNegocios, FRelatorioDoAssinante;
    std::vector<std::string> FAlertasIni;  // valores do INI que não se converteram
};

class TManifestos {
  public:
    // Lança ELumoMDFeException sem motor.
    explicit TManifestos(TLumoMDFe* motor);

    TLumoMDFe& LumoMDFe() const { return FMotor; }
    int Count() const { return static_cast<int>(FItens.size()); }
    TManifesto& Items(int indice) const;
    // Copia o item dado para dentro do item existente.
    void SetItems(int indice, const TManifesto& item);
    TManifesto& Add();
    TManifesto& Insert(int indice);
    void Delete(int indice);
    void Clear() { FItens.clear(); }

    void GerarMDFe();
    void Assinar();
    void Validar();
    bool VerificarAssinatura(std::string& erros);
    bool ValidarRegrasdeNegocios(std::string& erros, const TDataHora& referencia);
    void Imprimir();
    void ImprimirPDF();
    void ImprimirPDF(std::ostream& saida);
    // Cada item com o nome e a pasta do caminho dado; para no primeiro que falha.
    bool GravarXML(const std::string& pathNomeArquivo = "");

    bool LoadFromFile(const std::string& caminhoArquivo, bool gerarMDFe = true,
                      TLeituraDoModelo leitura = TLeituraDoModelo::imediata);
    bool LoadFromStream(std::istream& entrada, bool gerarMDFe = true);
    // Um item por documento (MDFe, mdfeProc ou procMDFe) do texto.
    bool LoadFromString(std::string xml, bool gerarMDFe = true, TLeituraDoModelo leitura = TLeituraDoModelo::imediata);
    bool LoadFromIni(const std::string& ini);
    // O INI do primeiro manifesto ("" sem nenhum); na saída, sem montar o texto.
    std::string GerarIni() const;
    void GerarIni(std::ostream& saida) const;

  private:
    TLumoMDFe& FMotor;
    std::vector<std::unique_ptr<TManifesto>> FItens;
};

}  // namespace lumo
