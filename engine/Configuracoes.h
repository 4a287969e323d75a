#pragma once

// Configuração do motor: segurança, serviços, certificado, arquivos e responsável
// técnico. Os valores de segurança são empurrados para a fachada do motor dono.

#include <memory>
#include <string>
#include <vector>

#include "core/DataHora.h"
#include "core/Ini.h"
#include "document/Eventos.h"
#include "document/Fuso.h"
#include "document/Gerador.h"
#include "document/TiposDFe.h"
#include "document/TiposMDFe.h"
#include "security/SenhaProtegida.h"
#include "security/TiposSSL.h"

namespace lumo {

class TLumoDFe;
class TDFeSSL;
struct TCampoConfiguracao;

class TGeralConf {
  public:
    explicit TGeralConf(TLumoDFe& dono) : FDono(dono) {}
    virtual ~TGeralConf() = default;

    TSSLLib SSLLib() const { return FSSLLib; }
    // Define as três bibliotecas pela tabela; libCustom não muda nenhuma.
    void SetSSLLib(TSSLLib valor);
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    TkmrTipoEmissao FormaEmissao = TkmrTipoEmissao::teNormal;
    int FormaEmissaoCodigo() const;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    // O texto guardado quando tem ao menos um marcador; senão o formato padrão.
    std::string FormatoAlerta() const;
    void SetFormatoAlerta(const std::string& valor) { FFormatoAlerta = valor; }
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    // Formato de alerta, acentos, espaços e indentação nas opções de um gerador.
    void AplicarEm(TGeradorOpcoes& opcoes) const;

  private:
    void RecalcularSSLLib();
    TLumoDFe& FDono;
    TSSLLib FSSLLib = TSSLLib::libNone;
    TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
    std::string FFormatoAlerta;
    bool FDefinindoSSLLib = false;
};

class TGeralConfMDFe : public TGeralConf {
  public:
    using TGeralConf::TGeralConf;
    TVersaoMDFe VersaoDF = TVersaoMDFe::ve300;
};

class TWebServicesConf {
  public:
    explicit TWebServicesConf(TLumoDFe& dono) : FDono(dono) {}

    const std::string& UF() const { return FUF; }
    // Sigla desconhecida (comparação exata) é ignorada.
    void SetUF(const std::string& valor);
    int UFCodigo() const { return FUFCodigo; }
    TkmrTipoAmbiente Ambiente = TkmrTipoAmbiente::taHomologacao;
    int AmbienteCodigo() const { return Ambiente == TkmrTipoAmbiente::taProducao ? 1 : 2; }
    bool Visualizar = false;
    const std::string& ProxyHost() const { return FProxyHost; }
    void SetProxyHost(const std::string& valor);
    const std::string& ProxyPort() const { return FProxyPort; }
    void SetProxyPort(const std::string& valor);
    const std::string& ProxyUser() const { return FProxyUser; }
    void SetProxyUser(const std::string& valor);
    std::string ProxyPass() const { return FProxyPass.Ler(); }
    void SetProxyPass(const std::string& valor);
    unsigned AguardarConsultaRet = 0;
    int Tentativas() const { return FTentativas; }
    void SetTentativas(int valor) { FTentativas = valor <= 0 ? 5 : valor; }
    unsigned IntervaloTentativas() const { return FIntervalo; }
    void SetIntervaloTentativas(unsigned valor) { FIntervalo = valor < 1000 ? 1000 : valor; }
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    // Texto da tabela de endereços dos serviços.
    std::string Params;
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int valor);
    bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void SetTimeOutPorThread(bool valor);
    std::string QuebradeLinha = "|";
    TTimeZoneConf TimeZoneConf;
    TSSLType SSLType() const { return FSSLType; }
    void SetSSLType(TSSLType valor);
    std::string ResourceName = "LumoServicos";

    // Params do arquivo IniServicos, quando existe, senão do recurso embutido.
    void LerParams();

  private:
    TLumoDFe& FDono;
    std::string FUF = "SP";
    int FUFCodigo = 35;
    std::string FProxyHost, FProxyPort, FProxyUser;
    TSenhaProtegida FProxyPass;
    int FTentativas = 5;
    unsigned FIntervalo = 1000;
    int FTimeOut = kTimeOutPadrao;
    bool FTimeOutPorThread = false;
    TSSLType FSSLType = TSSLType::LT_TLSv1_2;
};

class TCertificadosConf {
  public:
    explicit TCertificadosConf(TLumoDFe& dono) : FDono(dono) {}

    // A fonte do certificado é a da fachada de segurança, como foi definida: aqui não há cópia.
    const std::string& URLPFX() const;
    void SetURLPFX(const std::string& valor);
    const std::string& ArquivoPFX() const;
    void SetArquivoPFX(const std::string& valor);
    const std::string& DadosPFX() const;
    void SetDadosPFX(const std::string& valor);
    const std::string& NumeroSerie() const;
    void SetNumeroSerie(const std::string& valor);
    std::string Senha() const;
    void SetSenha(const std::string& valor);
    bool VerificarValidade = true;
    // Raízes confiáveis além das do sistema, para servidores de AC privada.
    const std::string& ArquivoCA() const;
    void SetArquivoCA(const std::string& valor);
    // Módulo PKCS#11 do fabricante do token (vazio: os que o sistema conhece).
    const std::string& ModuloPKCS11() const;
    void SetModuloPKCS11(const std::string& valor);
    // Pasta com os certificados das raízes da ICP-Brasil: com ela, a conferência de um documento
    // assinado verifica a cadeia do certificado de quem assinou (vazia: não verifica).
    std::string PastaRaizes;

  private:
    TLumoDFe& FDono;
};

enum class TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

struct TDownloadConf {
    std::string PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf {
  public:
    explicit TArquivosConf(TLumoDFe& dono) : FDono(dono) {}
    virtual ~TArquivosConf() = default;

    // Padrões na pasta do programa; devolvidas aparadas e com a barra no fim.
    std::string PathSalvar();
    void SetPathSalvar(const std::string& valor) { FPathSalvar = valor; }
    std::string PathSchemas();
    void SetPathSchemas(const std::string& valor) { FPathSchemas = valor; }
    std::string IniServicos();
    // Outro arquivo de endereços vale na próxima chamada, sem reiniciar o programa.
    void SetIniServicos(const std::string& valor);
    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return FSepararPorMes; }
    void SetSepararPorMes(bool valor);
    bool SepararPorDia() const { return FSepararPorDia; }
    void SetSepararPorDia(bool valor);
    // Ordem das partes da pasta; preenchida pelos indicadores na primeira composição.
    std::vector<TTagOrdenacaoPath> OrdenacaoPath;
    TDownloadConf DownloadDFe;

    // Compõe a pasta e a cria; sem barra no fim.
    std::string GetPath(const std::string& path, const std::string& literal, const std::string& CNPJ,
                        const std::string& IE, const TDataHora& data, const std::string& modeloDescr);
    std::string GetPathDownload(const std::string& xNome, const std::string& CNPJ, const std::string& IE,
                                const TDataHora& data);
    std::string GetPathDownloadEvento(TkmrTpEvento tipo, const std::string& xNome, const std::string& CNPJ,
                                      const std::string& IE, const TDataHora& data);
    void CopiarDe(const TArquivosConf& de);

  protected:
    // Acrescenta a pasta do tipo de evento quando AdicionarLiteral está marcado.
    std::string ComPastaDoEvento(std::string caminho, TkmrTpEvento tipo);
    TLumoDFe& FDono;

  private:
    std::string BaseDownload(const std::string& xNome);
    std::string FPathSalvar, FPathSchemas, FIniServicos;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
};

class TArquivosConfMDFe : public TArquivosConf {
  public:
    using TArquivosConf::TArquivosConf;

    bool EmissaoPathMDFe = false;
    bool SalvarApenasMDFeProcessados = false;
    bool NormatizarMunicipios = false;
    std::string PathMDFe;
    std::string PathEvento;
    std::string PathArquivoMunicipios;

    std::string GetPathMDFe(const TDataHora& data, const std::string& CNPJ, const std::string& IE);
    void CopiarDe(const TArquivosConfMDFe& de);
    std::string GetPathEvento(TkmrTpEvento tipo, const std::string& CNPJ, const std::string& IE, const TDataHora& data);
};

struct TRespTecConf {
    int IdCSRT = 0;
    std::string CSRT;
};

class TConfiguracoes {
  public:
    // Lança ELumoDFeException sem motor dono.
    explicit TConfiguracoes(TLumoDFe* dono);
    virtual ~TConfiguracoes() = default;
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    TGeralConf& Geral() const { return *FGeral; }
    TWebServicesConf& WebServices() const { return *FWebServices; }
    TCertificadosConf& Certificados() const { return *FCertificados; }
    TArquivosConf& Arquivos() const { return *FArquivos; }
    TRespTecConf& RespTec() const { return *FRespTec; }
    std::string SessaoIni;
    std::string ChaveCryptINI;

    // Empurra todos os valores de segurança para a fachada (o motor faz ao ser criado).
    void EmpurrarParaSSL();
    // Copia todos os campos pelos próprios setters (os valores chegam à fachada).
    void Assign(const TConfiguracoes& de);
    // Os campos desta configuração, que guiam Assign, GravarIni e LerIni.
    virtual const std::vector<TCampoConfiguracao>& Campos() const;
    void GravarIni(TIniTexto& ini) const;
    void LerIni(const TIniTexto& ini);
    // Params a partir de um arquivo; lança quando ele não existe.
    void LerParams(const std::string& arquivo);

  protected:
    TConfiguracoes(TLumoDFe* dono, std::unique_ptr<TGeralConf> geral, std::unique_ptr<TArquivosConf> arquivos);
    TLumoDFe& FDono;
    std::unique_ptr<TGeralConf> FGeral;
    std::unique_ptr<TWebServicesConf> FWebServices;
    std::unique_ptr<TCertificadosConf> FCertificados;
    std::unique_ptr<TArquivosConf> FArquivos;
    std::unique_ptr<TRespTecConf> FRespTec;
};

class TConfiguracoesMDFe : public TConfiguracoes {
  public:
    explicit TConfiguracoesMDFe(TLumoDFe* dono);

    TGeralConfMDFe& Geral() const { return static_cast<TGeralConfMDFe&>(*FGeral); }
    TArquivosConfMDFe& Arquivos() const { return static_cast<TArquivosConfMDFe&>(*FArquivos); }
    const std::vector<TCampoConfiguracao>& Campos() const override;
};

}  // namespace lumo
