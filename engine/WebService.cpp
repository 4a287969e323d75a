#include "engine/WebService.h"

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "engine/RespostaSoap.h"

namespace lumo {

std::string DataHoraLog(const TDataHora& valor) {
    return valor.Vazia() ? std::string() : valor.Formatar("dd/mm/yyyy hh:nn:ss");
}

TDFeWebService::TDFeWebService(TLumoDFe& dono) : FDono(dono) {
    FSoapEnvelopeAtributtes =
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";
    TDFeWebService::Clear();
}

void TDFeWebService::Clear() {
    FDadosMsg.clear();
    FRetornoWS.clear();
    FRetWS.clear();
    FMsg.clear();
}

void TDFeWebService::Falhar(const std::string& oque) {
    LevantarExcecao(oque + " não implementado para: " + NomeClasse());
}

void TDFeWebService::RegistrarLog(const std::string& msg, bool exibir) {
    bool tratado = false;
    FDono.FazerLog(msg, tratado);
    if (!tratado && exibir && !msg.empty() && FDono.Configuracoes().WebServices().Visualizar && FDono.OnExibirMensagem)
        FDono.OnExibirMensagem(msg);
}

void TDFeWebService::LevantarExcecao(const std::string& msg, const std::exception* causa) {
    FDono.GerarException(msg, causa);
}

bool TDFeWebService::Executar() {
    RegistrarLog("Inicio " + NomeClasse(), false);
    PrepararServico();
    bool resultado = false;
    try {
        DefinirDadosMsg();
        MontarEnvelopeSoap();
        GravarEnvio();
        resultado = TransmitirETratar();
    } catch (...) {
        ConcluirServico();
        throw;
    }
    ConcluirServico();
    return resultado;
}

bool TDFeWebService::TransmitirETratar() {
    try {
        TransmitirEnvelope();
        bool resultado = false;
        try {
            resultado = TratarResposta();
        } catch (...) {
            RegistrarLog(MontarMsgLog(), true);
            GravarRetorno();
            throw;
        }
        RegistrarLog(MontarMsgLog(), true);
        GravarRetorno();
        return resultado;
    } catch (const std::exception& e) {
        // "Inativo ou inoperante" só quando o serviço não respondeu: senha, certificado, nome
        // do servidor ou resposta ilegível são outra coisa, e a mensagem própria basta.
        if (ServicoIndisponivel()) LevantarExcecao(MontarMsgErro(e), &e);
        LevantarExcecao(e.what());
        return false;
    }
}

bool TDFeWebService::ServicoIndisponivel() const {
    if (FSemResultado) return true;
    switch (FErroInterno) {
        case 12002:  // prazo esgotado
        case 12029:  // conexão recusada
        case 12030:
        case 12031:
            return true;  // conexão derrubada
        default:
            return FErroHttp >= 500;
    }
}

std::string TDFeWebService::MontarMsgErro(const std::exception&) const {
    return "WebService: " + FServico + "\r\n- Inativo ou Inoperante tente novamente.";
}

void TDFeWebService::PrepararServico() {
    Clear();
    FInicio = FDono.Relogio().Agora();
    DefinirURL();
    if (FURL.empty()) LevantarExcecao("URL não definida para: " + NomeClasse());
    DefinirServicoEAction();
    if (FServico.empty()) LevantarExcecao("Servico não definido para: " + NomeClasse());
    if (FSoapAction.empty()) LevantarExcecao("SoapAction não definido para: " + NomeClasse());
    if (FSoapAction == "*") FSoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction() {
    FServico.clear();
    FSoapAction.clear();
    Falhar("DefinirServicoEAction");
}

void TDFeWebService::DefinirURL() {
    Falhar("DefinirURL");
}

void TDFeWebService::DefinirDadosMsg() {
    FDadosMsg.clear();
    Falhar("DefinirDadosMsg");
}

bool TDFeWebService::TratarResposta() {
    Falhar("TratarResposta");
    return false;
}

std::string TDFeWebService::GerarVersaoDadosSoap() {
    Falhar("GerarVersaoDadosSoap");
    return {};
}

std::string TDFeWebService::NameSpaceServico() const {
    return FDono.GetNameSpaceURI() + "/wsdl/";
}

std::string TDFeWebService::MontarCUFSoap() const {
    return "<cUF>" + std::to_string(FDono.Configuracoes().WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::MontarCabecalhoSoap() {
    return MontarCUFSoap() + GerarVersaoDadosSoap();
}

void TDFeWebService::MontarEnvelopeSoap() {
    const std::string& p = FSoapVersion;
    std::string envelope = "<" + p + ":Envelope " + FSoapEnvelopeAtributtes + ">";
    if (!FHeaderElement.empty())
        envelope += "<" + p + ":Header><" + FHeaderElement + " xmlns=\"" + FServico + "\">" + MontarCabecalhoSoap() +
                    "</" + FHeaderElement + "></" + p + ":Header>";
    envelope += "<" + p + ":Body><" + FBodyElement + " xmlns=\"" + FServico + "\">" + FDadosMsg + "</" + FBodyElement +
                "></" + p + ":Body></" + p + ":Envelope>";
    FEnvelopeSoap = std::move(envelope);
}

void TDFeWebService::GravarPar(const std::string& sufixo, const std::string& dados, const std::string& soap) {
    if (sufixo.empty()) return;
    const auto& cfg = FDono.Configuracoes();
    // O prefixo pode vir da resposta (o número do recibo): nunca um caminho.
    const std::string nome = NomeDeArquivoSimples(PrefixoArquivo()) + "-" + sufixo;
    const std::string pasta = cfg.Arquivos().PathSalvar();
    if (cfg.Geral().Salvar) FDono.Gravar(nome + ".xml", dados, pasta);
    if (cfg.WebServices().Salvar) FDono.Gravar(nome + "-soap.xml", soap, pasta);
}

void TDFeWebService::GravarEnvio() {
    GravarPar(FArqEnv, FDadosMsg, FEnvelopeSoap);
}

void TDFeWebService::GravarRetorno() {
    GravarPar(FArqResp, FRetWS, FRetornoWS);
}

void TDFeWebService::VerificarValidadeCertificado() {
    TDFeSSL& ssl = FDono.SSL();
    const bool configurado =
        !ssl.NumeroSerie().empty() || !ssl.DadosPFX().empty() || !ssl.ArquivoPFX().empty() || !ssl.URLPFX().empty();
    if (!configurado || !FDono.Configuracoes().Certificados().VerificarValidade) return;
    const TDataHora vencimento = ssl.CertDataVenc();
    if (FDono.Relogio().Agora() > vencimento)
        throw ELumoDFeException("Data de Validade do Certificado já expirou: " + vencimento.Formatar("dd/mm/yyyy"));
}

void TDFeWebService::TransmitirEnvelope() {
    FRetWS.clear();
    FRetornoWS.clear();
    FErroInterno = FErroHttp = 0;
    FSemResultado = false;
    VerificarValidadeCertificado();
    if ((MimeType.empty() || ContemSemCaixa(MimeType, "xml")) && !FEnvelopeSoap.empty() &&
        !ContemSemCaixa(FEnvelopeSoap, "<signature"))
        FEnvelopeSoap = ComDeclaracaoUtf8(FEnvelopeSoap);
    for (bool retentar = true; retentar;) {
        retentar = false;
        FRetWS.clear();
        FRetornoWS.clear();
        int httpResultCode = 0;
        int internalErrorCode = 0;
        try {
            TransmitirUmaVez(FEnvelopeSoap, httpResultCode, internalErrorCode);
        } catch (const std::exception&) {
            FErroInterno = internalErrorCode;
            FErroHttp = httpResultCode;
            bool tratado = false;
            if (FDono.OnTransmitError)
                FDono.OnTransmitError(httpResultCode, internalErrorCode, FURL, FEnvelopeSoap, FSoapAction, retentar,
                                      tratado);
            if (!retentar && !tratado) throw;
        }
    }
}

void TDFeWebService::TransmitirUmaVez(const std::string& envelope, int& httpResultCode, int& internalErrorCode) {
    if (FDono.OnTransmit) {
        FDono.OnTransmit(envelope, FURL, FSoapAction, MimeType, FRetornoWS, httpResultCode, internalErrorCode);
        if (internalErrorCode != 0) throw ELumoDFeException("Erro ao Transmitir");
        return;
    }
    TDFeSSL& ssl = FDono.SSL();
    struct LerCodigos {
        TDFeSSL& ssl;
        int& http;
        int& interno;
        ~LerCodigos() {
            http = ssl.HTTPResultCode();
            interno = ssl.InternalErrorCode();
        }
    } lerCodigos{ssl, httpResultCode, internalErrorCode};
    FRetornoWS = ssl.Enviar(envelope, FURL, FSoapAction, MimeType, AuthorizationHeader, ValidateReturnCode);
}

void TDFeWebService::ExtrairRetWS(const std::string& elementoResultado) {
    // O resultado pode vir escapado: comentários podem aparecer nas duas camadas.
    FRetWS = TextoDeLeitura(DecodificarEntidades(ExtrairConteudoTag(TextoDeLeitura(FRetornoWS), elementoResultado)));
}

TMDFeWebService::TMDFeWebService(TLumoMDFe& dono) : TDFeWebService(dono), FMotor(dono) {
    FHeaderElement = "mdfeCabecMsg";
    FBodyElement = "mdfeDadosMsg";
    TMDFeWebService::Clear();
}

void TMDFeWebService::Clear() {
    TDFeWebService::Clear();
    FStatus = TStatusLumoMDFe::stMDFeIdle;
    FDono.SSL().UseCertificateHTTP = true;
}

void TMDFeWebService::Identificar(TStatusLumoMDFe status, TLayOutMDFe layout, const char* arqEnv, const char* arqResp) {
    FStatus = status;
    FLayout = layout;
    FArqEnv = arqEnv;
    FArqResp = arqResp;
}

void TMDFeWebService::Predefinir(TCabecalhoRetorno& retorno) const {
    retorno.tpAmb = FMotor.Configuracoes().WebServices().Ambiente;
    retorno.cUF = FMotor.Configuracoes().WebServices().UFCodigo();
}

void TMDFeWebService::PrepararServico() {
    TDFeWebService::PrepararServico();
    FMotor.SetStatus(FStatus);
}

void TMDFeWebService::DefinirURL() {
    double versao = 0;
    FMotor.LerServicoDeParams(FLayout, versao, FURL);
    FVersaoServico = TLumoDFe::VersaoParaTexto(versao);
}

std::string TMDFeWebService::GerarVersaoDadosSoap() {
    if (FVersaoServico.empty()) FVersaoServico = FMotor.LerVersaoDeParams(FLayout);
    return "<versaoDados>" + FVersaoServico + "</versaoDados>";
}

void TMDFeWebService::ConcluirServico() {
    FMotor.SetStatus(TStatusLumoMDFe::stMDFeIdle);
}

}  // namespace lumo
