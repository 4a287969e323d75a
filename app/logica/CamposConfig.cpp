#include "app/logica/CamposConfig.h"

#include <stdexcept>

namespace lumo::app {

namespace {

using enum TAjuste;

std::vector<TCampoConfig> Montar() {
    return {
        {SSLLib, "cbSSLLib", "SSLLib", "Certificado"},
        {CryptLib, "cbCryptLib", "CryptLib", "Certificado"},
        {HttpLib, "cbHttpLib", "HttpLib", "Certificado"},
        {XmlSignLib, "cbXmlSignLib", "XMLSignLib", "Certificado"},
        {CertificadoCaminho, "edtCaminho", "Caminho", "Certificado"},
        {CertificadoSenha, "edtSenha", "Senha", "Certificado"},
        {CertificadoNumSerie, "edtNumSerie", "Número de Série", "Certificado"},
        {ModuloPKCS11, "edtModuloPKCS11", "Módulo PKCS#11 do token (vazio: os do sistema)", "Certificado"},
        {AtualizarXML, "ckAtualizarXML", "Atualizar XML", "Geral"},
        {ExibirErroSchema, "ckExibirErroSchema", "Exibir Erro Schema", "Geral"},
        {FormatoAlerta, "edtFormatoAlerta", "Formato Alerta", "Geral"},
        {FormaEmissao, "cbFormaEmissao", "Forma de Emissão", "Geral"},
        {VersaoDF, "cbVersaoDF", "Versão Documento Fiscal", "Geral"},
        {RetirarAcentos, "ckRetirarAcentos", "Retirar Acentos dos XMLs enviados", "Geral"},
        {SalvarEnvioEResposta, "ckSalvar", "Salvar Arquivos de Envio e Resposta", "Geral"},
        {PathSalvar, "edtPathLogs", "", "Geral"},
        {PathSchemas, "edtPathSchemas", "Diretórios com os arquivos XSD(Schemas)", "Geral"},
        {UF, "cbUF", "Selecione UF do Emitente:", "WebService"},
        {Ambiente, "rgTipoAmb", "Selecione o Ambiente de Destino", "WebService"},
        {Visualizar, "cbxVisualizar", "Visualizar Mensagem", "WebService"},
        {SalvarSOAP, "cbxSalvarSOAP", "Salvar envelope SOAP", "WebService"},
        {AjustarAguardar, "cbxAjustarAut", "Ajustar Automaticamente prop. \"Aguardar\"", "WebService"},
        {Aguardar, "edtAguardar", "Aguardar", "WebService",
         "Aguardar quantos segundos para primeira consulta de retorno de envio"},
        {Tentativas, "edtTentativas", "Tentativas", "WebService"},
        {Intervalo, "edtIntervalo", "Intervalo", "WebService"},
        {TimeOut, "seTimeOut", "TimeOut", "WebService"},
        {SSLType, "cbSSLType", "SSLType", "WebService", "Depende de configuração de  SSL.HttpLib"},
        {ArquivoServicos, "edtArquivoServicos", "Endereços dos serviços:", "WebService",
         "Arquivo com os endereços dos serviços. Vazio: os da autoridade. Para o simulador local ou um "
         "servidor de treino, o arquivo dele."},
        {ArquivoCA, "edtArquivoCA", "AC confiável (PEM):", "WebService",
         "Arquivo PEM com as autoridades certificadoras em que o programa confia para falar com o "
         "serviço. Vazio: as do sistema."},
        {ProxyHost, "edtProxyHost", "Host", "Proxy"},
        {ProxyPorta, "edtProxyPorta", "Porta", "Proxy"},
        {ProxyUsuario, "edtProxyUser", "Usuário", "Proxy"},
        {ProxySenha, "edtProxySenha", "Senha", "Proxy"},
        {SalvarEmPastas, "cbxSalvarArqs", "Salvar Arquivos em Pastas Separadas", "Arquivos"},
        {PastaMensal, "cbxPastaMensal", "Criar Pastas Mensalmente", "Arquivos"},
        {AdicionarLiteral, "cbxAdicionaLiteral", "Adicionar Literal no nome das pastas", "Arquivos"},
        {EmissaoPathMDFe, "cbxEmissaoPathMDFe", "Salvar Documento pelo campo Data de Emissão", "Arquivos"},
        {SalvarPathEvento, "cbxSalvaPathEvento", "Salvar Arquivos de Eventos", "Arquivos"},
        {SepararPorCNPJ, "cbxSepararPorCNPJ", "Separar Arqs pelo CNPJ do Certificado", "Arquivos"},
        {SepararPorModelo, "cbxSepararPorModelo", "Separar Arqs pelo Modelo do Documento", "Arquivos"},
        {PathMDFe, "edtPathMDFe", "Pasta Arquivos MDFe", "Arquivos"},
        {PathEvento, "edtPathEvento", "Pasta Arquivos Evento", "Arquivos"},
        {EmitenteCNPJ, "edtEmitCNPJ", "CNPJ", "Emitente"},
        {EmitenteIE, "edtEmitIE", "Insc.Est.", "Emitente"},
        {EmitenteRazao, "edtEmitRazao", "Razão Social", "Emitente"},
        {EmitenteFantasia, "edtEmitFantasia", "Fantasia", "Emitente"},
        {EmitenteFone, "edtEmitFone", "Fone", "Emitente"},
        {EmitenteCEP, "edtEmitCEP", "CEP", "Emitente"},
        {EmitenteLogradouro, "edtEmitLogradouro", "Logradouro", "Emitente"},
        {EmitenteNumero, "edtEmitNumero", "Número", "Emitente"},
        {EmitenteComplemento, "edtEmitComp", "Complemento", "Emitente"},
        {EmitenteBairro, "edtEmitBairro", "Bairro", "Emitente"},
        {EmitenteCodCidade, "edtEmitCodCidade", "Cód. Cidade ", "Emitente"},
        {EmitenteCidade, "edtEmitCidade", "Cidade", "Emitente"},
        {EmitenteUF, "edtEmitUF", "UF", "Emitente"},
        {SmtpHost, "edtSmtpHost", "Servidor SMTP", "Email"},
        {SmtpPorta, "edtSmtpPort", "Porta", "Email"},
        {SmtpUsuario, "edtSmtpUser", "Usuário", "Email"},
        {SmtpSenha, "edtSmtpPass", "Senha", "Email"},
        {EmailAssunto, "edtEmailAssunto", "Assunto do email enviado", "Email"},
        {EmailSSL, "cbEmailSSL", "SMTP exige conexão segura", "Email"},
        {EmailMensagem, "mmEmailMsg", "Mensagem do Email", "Email"},
        {TipoDAMDFE, "rgTipoDAMDFe", "DAMDFE", "DAMDFE"},
        {LogoMarca, "edtLogoMarca", "Logo Marca", "DAMDFE"},
    };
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
