#include "app/logica/CamposConfig.h"

#include <stdexcept>

#include "app/logica/ConfiguracoesApp.h"

namespace lumo::app {

const QStringList kListaSSLLib{"libNone", "libOpenSSL", "libCapicom", "libCapicomSoap", "libWinCrypt", "libCustom"};
const QStringList kListaCryptLib{"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt"};
const QStringList kListaHttpLib{"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL", "httpIndy"};
const QStringList kListaXmlSignLib{"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"};
const QStringList kListaSSLType{"LT_all",     "LT_SSLv2",   "LT_SSLv3",   "LT_TLSv1",
                                "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
const QStringList kListaFormaEmissao{"teNormal", "teContingencia", "teSCAN",  "teDPEC",   "teFSDA",
                                     "teSVCAN",  "teSVCRS",        "teSVCSP", "teOffLine"};
const QStringList kListaVersaoDF{"ve100", "ve300"};
const QStringList kListaUF{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
const QStringList kListaAmbiente{"Produção", "Homologação"};
const QStringList kListaDAMDFE{"Retrato", "Paisagem"};

namespace {

using enum TTipoControle;

std::function<QVariant(const TConfiguracoesApp&)> Fixo(QVariant valor) {
    return [valor](const TConfiguracoesApp&) { return valor; };
}
const auto kVazio = Fixo(QString());
const auto kFalso = Fixo(false);
const auto kVerdadeiro = Fixo(true);
const auto kPrimeiro = Fixo(0);

TCampoConfig T(const char* secao, const char* chave, const char* controle, const char* rotulo, const char* aba,
               TTipoControle tipo = Texto) {
    return {secao, chave, tipo, controle, rotulo, aba, nullptr, false, tipo == Logico ? kFalso : kVazio};
}

TCampoConfig L(const char* secao, const char* chave, const char* controle, const char* rotulo, const char* aba,
               const QStringList& itens) {
    return {secao, chave, Lista, controle, rotulo, aba, &itens, false, kPrimeiro};
}

std::vector<TCampoConfig> Montar() {
    std::vector<TCampoConfig> c = {
        L("Certificado", "SSLLib", "cbSSLLib", "SSLLib", "Certificado", kListaSSLLib),
        L("Certificado", "CryptLib", "cbCryptLib", "CryptLib", "Certificado", kListaCryptLib),
        L("Certificado", "HttpLib", "cbHttpLib", "HttpLib", "Certificado", kListaHttpLib),
        L("Certificado", "XmlSignLib", "cbXmlSignLib", "XMLSignLib", "Certificado", kListaXmlSignLib),
        T("Certificado", "Caminho", "edtCaminho", "Caminho", "Certificado"),
        T("Certificado", "Senha", "edtSenha", "Senha", "Certificado", Senha),
        T("Certificado", "NumSerie", "edtNumSerie", "Número de Série", "Certificado"),
        T("Certificado", "ModuloPKCS11", "edtModuloPKCS11", "Módulo PKCS#11 do token (vazio: os do sistema)",
          "Certificado"),
        T("Geral", "AtualizarXML", "ckAtualizarXML", "Atualizar XML", "Geral", Logico),
        T("Geral", "ExibirErroSchema", "ckExibirErroSchema", "Exibir Erro Schema", "Geral", Logico),
        T("Geral", "FormatoAlerta", "edtFormatoAlerta", "Formato Alerta", "Geral"),
        L("Geral", "FormaEmissao", "cbFormaEmissao", "Forma de Emissão", "Geral", kListaFormaEmissao),
        L("Geral", "VersaoDF", "cbVersaoDF", "Versão Documento Fiscal", "Geral", kListaVersaoDF),
        T("Geral", "RetirarAcentos", "ckRetirarAcentos", "Retirar Acentos dos XMLs enviados", "Geral", Logico),
        T("Geral", "Salvar", "ckSalvar", "Salvar Arquivos de Envio e Resposta", "Geral", Logico),
        T("Geral", "PathSalvar", "edtPathLogs", "", "Geral"),
        T("Geral", "PathSchemas", "edtPathSchemas", "Diretórios com os arquivos XSD(Schemas)", "Geral"),
        L("WebService", "UF", "cbUF", "Selecione UF do Emitente:", "WebService", kListaUF),
        L("WebService", "Ambiente", "rgTipoAmb", "Selecione o Ambiente de Destino", "WebService", kListaAmbiente),
        T("WebService", "Visualizar", "cbxVisualizar", "Visualizar Mensagem", "WebService", Logico),
        T("WebService", "SalvarSOAP", "cbxSalvarSOAP", "Salvar envelope SOAP", "WebService", Logico),
        T("WebService", "AjustarAut", "cbxAjustarAut", "Ajustar Automaticamente prop. \"Aguardar\"", "WebService",
          Logico),
        T("WebService", "Aguardar", "edtAguardar", "Aguardar", "WebService"),
        T("WebService", "Tentativas", "edtTentativas", "Tentativas", "WebService"),
        T("WebService", "Intervalo", "edtIntervalo", "Intervalo", "WebService"),
        {"WebService", "TimeOut", Numero, "seTimeOut", "TimeOut", "WebService", nullptr, false, Fixo(5000), nullptr,
         1000, 999999, 10},
        L("WebService", "SSLType", "cbSSLType", "SSLType", "WebService", kListaSSLType),
        T("WebService", "ArquivoServicos", "edtArquivoServicos", "Endereços dos serviços:", "WebService"),
        T("WebService", "ArquivoCA", "edtArquivoCA", "AC confiável (PEM):", "WebService"),
        T("Proxy", "Host", "edtProxyHost", "Host", "Proxy"),
        T("Proxy", "Porta", "edtProxyPorta", "Porta", "Proxy"),
        T("Proxy", "User", "edtProxyUser", "Usuário", "Proxy"),
        T("Proxy", "Pass", "edtProxySenha", "Senha", "Proxy", Senha),
        T("Arquivos", "Salvar", "cbxSalvarArqs", "Salvar Arquivos em Pastas Separadas", "Arquivos", Logico),
        T("Arquivos", "PastaMensal", "cbxPastaMensal", "Criar Pastas Mensalmente", "Arquivos", Logico),
        T("Arquivos", "AddLiteral", "cbxAdicionaLiteral", "Adicionar Literal no nome das pastas", "Arquivos", Logico),
        T("Arquivos", "EmissaoPathMDFe", "cbxEmissaoPathMDFe", "Salvar Documento pelo campo Data de Emissão",
          "Arquivos", Logico),
        T("Arquivos", "SalvarPathEvento", "cbxSalvaPathEvento", "Salvar Arquivos de Eventos", "Arquivos", Logico),
        T("Arquivos", "SepararPorCNPJ", "cbxSepararPorCNPJ", "Separar Arqs pelo CNPJ do Certificado", "Arquivos",
          Logico),
        T("Arquivos", "SepararPorModelo", "cbxSepararPorModelo", "Separar Arqs pelo Modelo do Documento", "Arquivos",
          Logico),
        T("Arquivos", "PathMDFe", "edtPathMDFe", "Pasta Arquivos MDFe", "Arquivos"),
        T("Arquivos", "PathEvento", "edtPathEvento", "Pasta Arquivos Evento", "Arquivos"),
        T("Emitente", "CNPJ", "edtEmitCNPJ", "CNPJ", "Emitente"),
        T("Emitente", "IE", "edtEmitIE", "Insc.Est.", "Emitente"),
        T("Emitente", "RazaoSocial", "edtEmitRazao", "Razão Social", "Emitente"),
        T("Emitente", "Fantasia", "edtEmitFantasia", "Fantasia", "Emitente"),
        T("Emitente", "Fone", "edtEmitFone", "Fone", "Emitente"),
        T("Emitente", "CEP", "edtEmitCEP", "CEP", "Emitente"),
        T("Emitente", "Logradouro", "edtEmitLogradouro", "Logradouro", "Emitente"),
        T("Emitente", "Numero", "edtEmitNumero", "Número", "Emitente"),
        T("Emitente", "Complemento", "edtEmitComp", "Complemento", "Emitente"),
        T("Emitente", "Bairro", "edtEmitBairro", "Bairro", "Emitente"),
        T("Emitente", "CodCidade", "edtEmitCodCidade", "Cód. Cidade ", "Emitente"),
        T("Emitente", "Cidade", "edtEmitCidade", "Cidade", "Emitente"),
        T("Emitente", "UF", "edtEmitUF", "UF", "Emitente"),
        T("Email", "Host", "edtSmtpHost", "Servidor SMTP", "Email"),
        T("Email", "Port", "edtSmtpPort", "Porta", "Email"),
        T("Email", "User", "edtSmtpUser", "Usuário", "Email"),
        T("Email", "Pass", "edtSmtpPass", "Senha", "Email", Senha),
        T("Email", "Assunto", "edtEmailAssunto", "Assunto do email enviado", "Email"),
        T("Email", "SSL", "cbEmailSSL", "SMTP exige conexão segura", "Email", Logico),
        T("Email", "Mensagem", "mmEmailMsg", "Mensagem do Email", "Email", Memo),
        L("DAMDFE", "Tipo", "rgTipoDAMDFe", "DAMDFE", "DAMDFE", kListaDAMDFE),
        T("DAMDFE", "LogoMarca", "edtLogoMarca", "Logo Marca", "DAMDFE"),
    };
    const auto ajustar = [&c](const char* controle, auto mudanca) {
        for (auto& campo : c)
            if (std::string_view(campo.Controle) == controle) mudanca(campo);
    };
    for (const char* marcado : {"ckAtualizarXML", "ckExibirErroSchema", "ckRetirarAcentos", "ckSalvar"})
        ajustar(marcado, [](TCampoConfig& campo) { campo.Padrao = kVerdadeiro; });
    ajustar("edtFormatoAlerta", [](TCampoConfig& campo) {
        campo.Padrao = Fixo(QString("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    });
    // Sem a chave (primeira partida), a versão que a autoridade aceita hoje: 3.00.
    ajustar("cbVersaoDF", [](TCampoConfig& campo) { campo.Padrao = Fixo(1); });
    // Na primeira partida, as bibliotecas que existem nesta plataforma (OpenSSL e xmlsec) e o
    // ambiente de testes: um manifesto emitido por engano em produção é documento fiscal.
    ajustar("cbSSLLib",
            [](TCampoConfig& campo) { campo.Padrao = Fixo(static_cast<int>(kListaSSLLib.indexOf("libOpenSSL"))); });
    ajustar("cbCryptLib",
            [](TCampoConfig& campo) { campo.Padrao = Fixo(static_cast<int>(kListaCryptLib.indexOf("cryOpenSSL"))); });
    ajustar("cbHttpLib",
            [](TCampoConfig& campo) { campo.Padrao = Fixo(static_cast<int>(kListaHttpLib.indexOf("httpOpenSSL"))); });
    ajustar("cbXmlSignLib",
            [](TCampoConfig& campo) { campo.Padrao = Fixo(static_cast<int>(kListaXmlSignLib.indexOf("xsXmlSec"))); });
    ajustar("rgTipoAmb",
            [](TCampoConfig& campo) { campo.Padrao = Fixo(static_cast<int>(kListaAmbiente.indexOf("Homologação"))); });
    ajustar("edtPathLogs", [](TCampoConfig& campo) {
        campo.Padrao = [](const TConfiguracoesApp& a) { return QVariant(a.PastaDoPrograma() + "Logs"); };
    });
    ajustar("edtPathSchemas", [](TCampoConfig& campo) {
        campo.Padrao = [](const TConfiguracoesApp& a) { return QVariant(a.PastaDosSchemasPadrao()); };
    });
    ajustar("cbUF", [](TCampoConfig& campo) {
        campo.PorTexto = true;
        campo.Padrao = Fixo(QString("SP"));
    });
    ajustar("edtAguardar", [](TCampoConfig& campo) {
        campo.Padrao = Fixo(QString("0"));
        campo.Dica = "Aguardar quantos segundos para primeira consulta de retorno de envio";
    });
    ajustar("edtTentativas", [](TCampoConfig& campo) { campo.Padrao = Fixo(QString("5")); });
    ajustar("edtIntervalo", [](TCampoConfig& campo) { campo.Padrao = Fixo(QString("0")); });
    ajustar("cbSSLType", [](TCampoConfig& campo) { campo.Dica = "Depende de configuração de  SSL.HttpLib"; });
    ajustar("edtArquivoServicos", [](TCampoConfig& campo) {
        campo.Dica =
            "Arquivo com os endereços dos serviços. Vazio: os da autoridade. Para o simulador local ou um "
            "servidor de treino, o arquivo dele.";
    });
    ajustar("edtArquivoCA", [](TCampoConfig& campo) {
        campo.Dica =
            "Arquivo PEM com as autoridades certificadoras em que o programa confia para falar com o "
            "serviço. Vazio: as do sistema.";
    });
    return c;
}

}  // namespace

const std::vector<TCampoConfig>& CamposConfig() {
    static const std::vector<TCampoConfig> campos = Montar();
    return campos;
}

const TCampoConfig& CampoConfig(const std::string& controle) {
    for (const auto& campo : CamposConfig())
        if (controle == campo.Controle) return campo;
    throw std::out_of_range("Controle desconhecido nas configurações: " + controle);
}

}  // namespace lumo::app
