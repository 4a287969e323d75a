#include "app/logica/ConfiguracoesApp.h"

#include <charconv>
#include <filesystem>
#include <fstream>

#include "app/logica/Numeros.h"
#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/Ini.h"
#include "core/Pastas.h"
#include "core/SegredoLocal.h"
#include "core/Texto.h"
#include "security/DFeSSL.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace {

namespace fs = std::filesystem;
using enum TTipoControle;

std::optional<long long> Inteiro(std::string_view texto) {
    long long n = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (texto.empty() || r.ec != std::errc() || r.ptr != texto.data() + texto.size()) return std::nullopt;
    return n;
}

// Como a função de perfil do Windows: número vale (0 falso, outro verdadeiro); texto que
// não é número, o padrão.
bool LerLogico(const TIniTexto& ini, const char* secao, const char* chave, bool padrao) {
    if (!ini.ChaveExiste(secao, chave)) return padrao;
    const auto n = Inteiro(Aparar(ini.LerTexto(secao, chave)));
    return n ? *n != 0 : padrao;
}

// A mensagem em bytes Windows-1252, cada linha terminada por CR LF, dois dígitos
// hexadecimais maiúsculos por byte.
std::string HexDaMensagem(const QString& texto) {
    if (texto.isEmpty()) return {};
    std::string bytes;
    for (const QString& linha : texto.split('\n')) bytes += Utf8ParaWin1252(S(linha)) + "\r\n";
    return CodificarHex(bytes);
}

QString MensagemDoHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned valor = 0;
        const auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, valor, 16);
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) break;
        bytes += static_cast<char>(valor);
    }
    QStringList linhas = QString::fromStdString(Win1252ParaUtf8(bytes)).split("\r\n");
    if (!linhas.isEmpty() && linhas.back().isEmpty()) linhas.removeLast();
    return linhas.join('\n');
}

}  // namespace

TConfiguracoesApp::TConfiguracoesApp(TComponentes& componentes, IDialogos& dialogos, std::string pastaDoPrograma,
                                     std::string pasta, std::string nomeDoPrograma, std::string arquivoChave)
    : FComponentes(componentes),
      FDialogos(dialogos),
      FPastaDoPrograma(QString::fromStdString(ComBarra(pastaDoPrograma))),
      FPasta(std::move(pasta)),
      FNomeDoPrograma(std::move(nomeDoPrograma)),
      FArquivoChave(std::move(arquivoChave)) {
    for (const auto& campo : CamposConfig()) FValores[campo.Controle] = campo.Padrao(*this);
}

QVariant TConfiguracoesApp::Valor(const std::string& controle) const {
    const auto achado = FValores.find(controle);
    if (achado == FValores.end()) throw std::out_of_range("Controle desconhecido nas configurações: " + controle);
    return achado->second;
}

void TConfiguracoesApp::Definir(const std::string& controle, const QVariant& valor) {
    CampoConfig(controle);  // só controles da tabela
    FValores[controle] = valor;
}

QString TConfiguracoesApp::TextoDaLista(const std::string& controle) const {
    const QStringList& itens = *CampoConfig(controle).Itens;
    const int i = Indice(controle);
    return i >= 0 && i < itens.size() ? itens[i] : QString();
}

QString TConfiguracoesApp::PastaDosSchemasPadrao() const {
    const auto versao = FValores.find("cbVersaoDF");
    const int i = versao == FValores.end() ? 1 : versao->second.toInt();
    return QString::fromStdString(PastaDeDados("Schemas")) + "/" + (i == 0 ? "ve100" : "ve300");
}

std::string TConfiguracoesApp::ArquivoIni() const {
    return (fs::path(FPasta) / (FNomeDoPrograma + ".ini")).string();
}

std::string TConfiguracoesApp::Marcador(const char* nome) const {
    return (fs::path(FPasta) / nome).string();
}

TEmitenteConfig TConfiguracoesApp::Emitente() const {
    return {S(Texto("edtEmitUF")), S(Texto("edtEmitCodCidade")), S(Texto("edtEmitCidade"))};
}

void TConfiguracoesApp::Avisar() {
    if (AoMudar) AoMudar();
}

// Os valores dos componentes antes de o arquivo ser aplicado.
void TConfiguracoesApp::ValoresDeProjeto() {
    auto& conf = FComponentes.LumoMDFe().Configuracoes();
    conf.Geral().SetSSLLib(TSSLLib::libWinCrypt);
    conf.Geral().SetFormatoAlerta(S(CampoConfig("edtFormatoAlerta").Padrao(*this).toString()));
    conf.WebServices().SetUF("SP");
    conf.WebServices().AguardarConsultaRet = 0;
    conf.WebServices().QuebradeLinha = "|";
    conf.RespTec().IdCSRT = 0;
    // A pasta padrão dos documentos numa que aceita gravação (a do programa instalado não aceita).
    conf.Arquivos().SetPathSalvar((fs::path(FPasta) / "Docs").string());
    auto& mail = FComponentes.LumoMail();
    mail.Host = "127.0.0.1";
    mail.Port = "25";
    mail.SetSSL = mail.SetTLS = false;
    mail.SetAttempts(3);
    mail.DefaultCharset = "utf-8";
    auto& r = FComponentes.DAMDFE();
    r.Sistema = "New Tarmo - MDFE";
    r.MargemInferior = 8;
    r.MargemSuperior = 8;
    r.MargemEsquerda = 6;
    r.MargemDireita = 5.1;
    r.TipoDAMDFe = TTipoDAMDFe::tiRetrato;
    r.TamanhoPapel = TTamanhoPapel::tpA4;
    r.ImprimeHoraSaida = true;
    r.ImprimeDadosExtras = {TDadoExtraDAMDFe::deValorTotal, TDadoExtraDAMDFe::deRelacaoDFe};
    r.ExibirMunicipioDescarregamento = true;
    r.MostraSetup = true;
}

void TConfiguracoesApp::FormCreate() {
    ValoresDeProjeto();
    FModoEnvio = fs::exists(Marcador(kMarcadorModoEnvio));
    FSemBordas = fs::exists(Marcador(kMarcadorSemBordas));
    if (FSemBordas) FComponentes.DAMDFE().TipoDAMDFe = TTipoDAMDFe::tiSemGeracao;
    for (const auto& campo : CamposConfig())
        if (campo.Tipo == Lista) FValores[campo.Controle] = 0;
    CarregarIni();
}

void TConfiguracoesApp::LerCampo(const TCampoConfig& campo, const TIniTexto& ini) {
    const QVariant padrao = campo.Padrao(*this);
    QVariant& valor = FValores[campo.Controle];
    switch (campo.Tipo) {
        case TTipoControle::Texto:
        case Senha:
            valor = QString::fromStdString(ini.LerTexto(campo.Secao, campo.Chave, S(padrao.toString())));
            break;
        case Logico:
            valor = LerLogico(ini, campo.Secao, campo.Chave, padrao.toBool());
            break;
        case Lista: {
            if (campo.PorTexto) {
                valor = static_cast<int>(campo.Itens->indexOf(
                    QString::fromStdString(ini.LerTexto(campo.Secao, campo.Chave, S(padrao.toString())))));
            } else {
                const long long i = ini.LerInteiro(campo.Secao, campo.Chave, padrao.toInt());
                valor = i >= 0 && i < campo.Itens->size() ? static_cast<int>(i) : -1;
            }
            break;
        }
        case Numero:
            valor = static_cast<int>(std::clamp<long long>(ini.LerInteiro(campo.Secao, campo.Chave, padrao.toInt()),
                                                           campo.Minimo, campo.Maximo));
            break;
        case Memo:
            valor = MensagemDoHex(ini.LerTexto(campo.Secao, campo.Chave));
            break;
    }
}

void TConfiguracoesApp::GravarCampo(const TCampoConfig& campo, TIniTexto& ini) const {
    const QVariant valor = Valor(campo.Controle);
    switch (campo.Tipo) {
        case TTipoControle::Texto:
            ini.EscreverTexto(campo.Secao, campo.Chave, S(valor.toString()));
            break;
        case Senha:
            ini.EscreverTexto(campo.Secao, campo.Chave, ProtegerSegredo(S(valor.toString()), FArquivoChave));
            break;
        case Logico:
            ini.EscreverInteiro(campo.Secao, campo.Chave, valor.toBool() ? 1 : 0);
            break;
        case Lista:
            if (campo.PorTexto)
                ini.EscreverTexto(campo.Secao, campo.Chave, S(TextoDaLista(campo.Controle)));
            else
                ini.EscreverInteiro(campo.Secao, campo.Chave, valor.toInt());
            break;
        case Numero:
            ini.EscreverInteiro(campo.Secao, campo.Chave, valor.toInt());
            break;
        case Memo:
            ini.EscreverTexto(campo.Secao, campo.Chave, HexDaMensagem(valor.toString()));
            break;
    }
}

void TConfiguracoesApp::CarregarIni() {
    const std::string arquivo = ArquivoIni();
    const TIniTexto ini(fs::exists(arquivo) ? LerArquivoLimitado(arquivo) : std::string());
    QStringList ilegiveis;
    for (const auto& campo : CamposConfig()) {
        LerCampo(campo, ini);
        if (campo.Tipo != Senha) continue;
        // Protegida por outro usuário ou noutro computador: fica vazia, e o usuário é avisado.
        const auto revelada = RevelarSegredo(S(Texto(campo.Controle)), FArquivoChave);
        FValores[campo.Controle] = QString::fromStdString(revelada.value_or(std::string()));
        if (!revelada) ilegiveis << QString("[%1] %2").arg(campo.Secao, campo.Chave);
    }
    Avisar();
    if (!ilegiveis.isEmpty())
        FDialogos.Aviso("Senhas guardadas por outro usuário ou em outro computador não podem ser lidas: " +
                        ilegiveis.join(", ") + ". Digite-as de novo e salve as configurações.");
    AplicarConfigMotor();
    AplicarConfigEmail();
}

void TConfiguracoesApp::SalvarIni() {
    const std::string arquivo = ArquivoIni();
    // As outras seções e chaves do arquivo ficam como estão.
    TIniTexto ini(fs::exists(arquivo) ? LerArquivoLimitado(arquivo) : std::string());
    for (const auto& campo : CamposConfig()) GravarCampo(campo, ini);
    GravarArquivoAtomico(arquivo, ini.Texto());
    AplicarConfigMotor();
    AplicarConfigEmail();
}

void TConfiguracoesApp::SalvarConfiguracoes() {
    // Passar a produção pede confirmação: dali em diante, cada manifesto é documento fiscal.
    const bool paraProducao =
        Indice("rgTipoAmb") == kListaAmbiente.indexOf("Produção") &&
        FComponentes.LumoMDFe().Configuracoes().WebServices().Ambiente != TkmrTipoAmbiente::taProducao;
    if (paraProducao &&
        !FDialogos.Confirmar("Ambiente de Produção: os manifestos emitidos a partir de agora são documentos fiscais "
                             "de verdade, enviados à autoridade. Passar para Produção?",
                             true)) {
        Definir("rgTipoAmb", static_cast<int>(kListaAmbiente.indexOf("Homologação")));
        return;
    }
    SalvarIni();
    CarregarIni();
    FDialogos.Informacao(QString("Configurações salvas em %1 (ambiente de %2).")
                             .arg(QString::fromStdString(ArquivoIni()), TextoDaLista("rgTipoAmb")));
}

void TConfiguracoesApp::AplicarConfigMotor() {
    auto& motor = FComponentes.LumoMDFe();
    auto& conf = motor.Configuracoes();
    auto& g = conf.Geral();
    auto& w = conf.WebServices();
    auto& a = conf.Arquivos();

    conf.Certificados().SetArquivoPFX(S(Texto("edtCaminho")));
    conf.Certificados().SetSenha(S(Texto("edtSenha")));
    conf.Certificados().SetNumeroSerie(S(Texto("edtNumSerie")));
    conf.Certificados().SetModuloPKCS11(S(Texto("edtModuloPKCS11")));
    // O serviço e a AC em que se confia (o simulador local, um servidor de treino) valem já.
    a.SetIniServicos(S(Texto("edtArquivoServicos").trimmed()));
    conf.Certificados().SetArquivoCA(S(Texto("edtArquivoCA").trimmed()));
    motor.SSL().DescarregarCertificado();

    // Uma combinação pronta decide as partes; "libCustom" (ou nenhuma) é feita das partes
    // escolhidas, que as listas só trazem de volta do motor depois de aplicadas todas.
    const int combinacao = Indice("cbSSLLib");
    if (combinacao >= 0 && static_cast<TSSLLib>(combinacao) != TSSLLib::libCustom)
        AplicarBiblioteca("cbSSLLib", combinacao);
    else
        for (const char* lista : {"cbCryptLib", "cbHttpLib", "cbXmlSignLib"}) AplicarBiblioteca(lista, Indice(lista));
    SincronizarCombosBibliotecas();
    if (const std::string aviso = BibliotecasQueNaoFuncionam(); !aviso.empty())
        FDialogos.Aviso(QString::fromStdString(aviso));

    g.Salvar = Marcado("ckSalvar");
    g.ExibirErroSchema = Marcado("ckExibirErroSchema");
    g.RetirarAcentos = Marcado("ckRetirarAcentos");
    g.SetFormatoAlerta(S(Texto("edtFormatoAlerta")));
    if (Indice("cbFormaEmissao") >= 0) g.FormaEmissao = static_cast<TkmrTipoEmissao>(Indice("cbFormaEmissao"));
    if (Indice("cbVersaoDF") >= 0) g.VersaoDF = static_cast<TVersaoMDFe>(Indice("cbVersaoDF"));

    w.SetUF(S(TextoDaLista("cbUF")));
    if (Indice("rgTipoAmb") >= 0)
        w.Ambiente = Indice("rgTipoAmb") == 0 ? TkmrTipoAmbiente::taProducao : TkmrTipoAmbiente::taHomologacao;
    w.Visualizar = Marcado("cbxVisualizar");
    w.Salvar = Marcado("cbxSalvarSOAP");
    w.AjustaAguardaConsultaRet = Marcado("cbxAjustarAut");

    // Regra dos segundos: 1000 ou mais já é milissegundo; menos, segundos. Vazio mostra o
    // valor do motor. Um texto que não é inteiro para aqui, com o que veio antes aplicado.
    const auto segundos = [this](const char* controle, unsigned atual, const std::function<void(unsigned)>& aplicar) {
        if (Texto(controle).trimmed().isEmpty()) return Definir(controle, QString::number(atual));
        const long long v = InteiroOuErro(Texto(controle));
        aplicar(static_cast<unsigned>(v >= 1000 ? v : v * 1000));
    };
    segundos("edtAguardar", w.AguardarConsultaRet, [&w](unsigned v) { w.AguardarConsultaRet = v; });
    if (Texto("edtTentativas").trimmed().isEmpty())
        Definir("edtTentativas", QString::number(w.Tentativas()));
    else
        w.SetTentativas(static_cast<int>(InteiroOuErro(Texto("edtTentativas"))));
    segundos("edtIntervalo", w.IntervaloTentativas(), [&w](unsigned v) { w.SetIntervaloTentativas(v); });

    // Datas e horas dos documentos na hora da UF do emitente, seja qual for o fuso da máquina.
    w.TimeZoneConf.Modo = TTimeZoneModoDeteccao::tzKMR;
    w.SetTimeOut(Valor("seTimeOut").toInt());
    w.SetProxyHost(S(Texto("edtProxyHost")));
    w.SetProxyPort(S(Texto("edtProxyPorta")));
    w.SetProxyUser(S(Texto("edtProxyUser")));
    w.SetProxyPass(S(Texto("edtProxySenha")));

    if (Indice("cbSSLType") >= 0) w.SetSSLType(static_cast<TSSLType>(Indice("cbSSLType")));

    a.Salvar = Marcado("cbxSalvarArqs");
    a.SetSepararPorMes(Marcado("cbxPastaMensal"));
    a.AdicionarLiteral = Marcado("cbxAdicionaLiteral");
    a.EmissaoPathMDFe = Marcado("cbxEmissaoPathMDFe");
    a.SepararPorCNPJ = Marcado("cbxSepararPorCNPJ");
    a.SepararPorModelo = Marcado("cbxSepararPorModelo");
    a.SetPathSchemas(S(Texto("edtPathSchemas")));
    a.PathMDFe = S(Texto("edtPathMDFe"));
    a.PathEvento = S(Texto("edtPathEvento"));
    a.OrdenacaoPath.clear();  // as caixas de separar acabaram de mudar: a ordem das pastas é refeita
    a.SetPathSalvar(a.GetPathMDFe(TDataHora(), "", ""));

    if (auto* r = motor.DAMDFE()) {
        // A caixa "Impresso sem bordas e valor" marcada vale sobre retrato/paisagem.
        r->TipoDAMDFe = FSemBordas                    ? TTipoDAMDFe::tiSemGeracao
                        : Indice("rgTipoDAMDFe") == 1 ? TTipoDAMDFe::tiPaisagem
                                                      : TTipoDAMDFe::tiRetrato;
        r->Logo = S(Texto("edtLogoMarca"));
        r->SetPathPDF(a.PathSalvar());
        r->TamanhoPapel = TTamanhoPapel::tpA4;
        r->MargemDireita = 4;
        r->MargemEsquerda = 4;
        r->MargemSuperior = 7;
        r->MargemInferior = 7;
    }
    Avisar();
}

void TConfiguracoesApp::AplicarConfigEmail() {
    auto& mail = FComponentes.LumoMail();
    mail.Host = S(Texto("edtSmtpHost"));
    mail.Port = S(Texto("edtSmtpPort"));
    mail.Username = S(Texto("edtSmtpUser"));
    mail.Password = S(Texto("edtSmtpPass"));
    mail.From = S(Texto("edtSmtpUser"));
    mail.SetSSL = mail.SetTLS = Marcado("cbEmailSSL");
    mail.ReadingConfirmation = false;
    mail.UseThread = false;
    // O cliente vê a transportadora como remetente; sem razão social, o nome do produto.
    const QString razao = Texto("edtEmitRazao").trimmed();
    mail.FromName = razao.isEmpty() ? "Projeto Lumo - LumoMDFe" : S(razao);
}

void TConfiguracoesApp::SincronizarCombosBibliotecas() {
    const auto& g = FComponentes.LumoMDFe().Configuracoes().Geral();
    FValores["cbSSLLib"] = static_cast<int>(g.SSLLib());
    FValores["cbCryptLib"] = static_cast<int>(g.SSLCryptLib());
    FValores["cbHttpLib"] = static_cast<int>(g.SSLHttpLib());
    FValores["cbXmlSignLib"] = static_cast<int>(g.SSLXmlSignLib());
    FSSLTypeHabilitado = g.SSLHttpLib() == TSSLHttpLib::httpWinHttp || g.SSLHttpLib() == TSSLHttpLib::httpOpenSSL;
    Avisar();
}

void TConfiguracoesApp::AplicarBiblioteca(const std::string& lista, int indice) {
    if (indice < 0) return;
    auto& g = FComponentes.LumoMDFe().Configuracoes().Geral();
    if (lista == "cbSSLLib")
        g.SetSSLLib(static_cast<TSSLLib>(indice));
    else if (lista == "cbCryptLib")
        g.SetSSLCryptLib(static_cast<TSSLCryptLib>(indice));
    else if (lista == "cbHttpLib")
        g.SetSSLHttpLib(static_cast<TSSLHttpLib>(indice));
    else if (lista == "cbXmlSignLib")
        g.SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(indice));
    else
        throw std::out_of_range("Lista de bibliotecas desconhecida: " + lista);
}

void TConfiguracoesApp::EscolherBiblioteca(const std::string& lista, int indice) {
    AplicarBiblioteca(lista, indice);
    SincronizarCombosBibliotecas();
}

namespace {

struct TListaDeBibliotecas {
    const char* controle;
    const char* rotulo;
    const QStringList& itens;
    bool (*funciona)(int indice);
    const char* sugestao;
};

const TListaDeBibliotecas kBibliotecas[] = {
    {"cbSSLLib", "SSLLib", kListaSSLLib, [](int i) { return FuncionaAqui(static_cast<TSSLLib>(i)); }, "libOpenSSL"},
    {"cbCryptLib", "CryptLib", kListaCryptLib, [](int i) { return FuncionaAqui(static_cast<TSSLCryptLib>(i)); },
     "cryOpenSSL"},
    {"cbHttpLib", "HttpLib", kListaHttpLib, [](int i) { return FuncionaAqui(static_cast<TSSLHttpLib>(i)); },
     "httpOpenSSL"},
    {"cbXmlSignLib", "XMLSignLib", kListaXmlSignLib, [](int i) { return FuncionaAqui(static_cast<TSSLXmlSignLib>(i)); },
     "xsLibXml2"},
};

}  // namespace

bool TConfiguracoesApp::ItemDisponivel(const std::string& lista, int indice) {
    for (const auto& b : kBibliotecas)
        if (lista == b.controle) return b.funciona(indice);
    return true;
}

// A combinação (SSLLib) é dita pelas suas partes: cada uma com o que escolher no lugar.
std::string TConfiguracoesApp::BibliotecasQueNaoFuncionam() const {
    std::string partes;
    for (const auto& b : kBibliotecas) {
        const int indice = Indice(b.controle);
        if (std::string_view(b.controle) == "cbSSLLib" || indice < 0 || indice >= b.itens.size() || b.funciona(indice))
            continue;
        partes += std::string("\n- ") + b.rotulo + " \"" + S(b.itens[indice]) + "\": escolha \"" + b.sugestao + "\"";
    }
    if (partes.empty()) return partes;
    return "As bibliotecas escolhidas na aba Certificado das Configurações não funcionam neste sistema:" + partes +
           "\nDepois clique em \"Salvar Configurações\".";
}

std::optional<TPendenciaDeConfiguracao> TConfiguracoesApp::PendenciaParaEmitir() const {
    const auto vazio = [this](const char* controle) { return Texto(controle).trimmed().isEmpty(); };
    QStringList faltas;
    QString aba;
    if (vazio("edtCaminho") && vazio("edtNumSerie")) {
        faltas << "- o certificado digital (aba Certificado): o arquivo PFX em \"Caminho\" e a sua senha, ou o "
                  "\"Número de Série\" do certificado no token";
        aba = "Certificado";
    }
    if (vazio("edtEmitCNPJ") || vazio("edtEmitRazao")) {
        faltas << "- o emitente (aba Emitente): CNPJ, razão social, inscrição estadual e endereço";
        if (aba.isEmpty()) aba = "Emitente";
    }
    if (faltas.isEmpty()) return std::nullopt;
    return TPendenciaDeConfiguracao{aba, "Antes de emitir um MDF-e, preencha nas configurações:\n" + faltas.join("\n") +
                                             "\nDepois clique em \"Salvar Configurações\". As configurações abrem "
                                             "agora na aba " +
                                             aba + "."};
}

void TConfiguracoesApp::EscolherSSLType(int indice) {
    if (indice < 0) return;
    FValores["cbSSLType"] = indice;
    FComponentes.LumoMDFe().Configuracoes().WebServices().SetSSLType(static_cast<TSSLType>(indice));
}

void TConfiguracoesApp::MarcarModoEnvio(bool marcado) {
    FModoEnvio = marcado;
    if (marcado)
        GravarArquivoAtomico(Marcador(kMarcadorModoEnvio), "");
    else
        fs::remove(Marcador(kMarcadorModoEnvio));
}

void TConfiguracoesApp::MarcarSemBordas(bool marcado) {
    FSemBordas = marcado;
    auto& r = FComponentes.DAMDFE();
    if (marcado) {
        r.TipoDAMDFe = TTipoDAMDFe::tiSemGeracao;
        GravarArquivoAtomico(Marcador(kMarcadorSemBordas), "");
        return;
    }
    std::error_code ignorado;
    fs::remove(Marcador(kMarcadorSemBordas), ignorado);
    r.TipoDAMDFe = TTipoDAMDFe::tiRetrato;
}

void TConfiguracoesApp::EscolherCertificado() {
    if (const auto arquivo =
            FDialogos.AbrirArquivo({"Selecione o Certificado", "pfx",
                                    "Arquivos PFX (*.pfx)|*.pfx|Todos os Arquivos (*.*)|*.*", FPastaDoPrograma})) {
        Definir("edtCaminho", *arquivo);
        Avisar();
    }
}

// Os certificados com chave dos tokens presentes, na janela de escolha; cancelar mantém o
// número que estava.
void TConfiguracoesApp::EscolherCertificadoDaLoja() {
    auto& ssl = FComponentes.LumoMDFe().SSL();
    ssl.EscolherCertificado = [this](const TListaCertificados& lista) {
        std::vector<TOpcaoCertificado> opcoes;
        for (int i = 0; i < lista.Count(); ++i) {
            const TDadosCertificado& c = lista.Items(i);
            opcoes.push_back({QString::fromStdString(c.NumeroSerie), QString::fromStdString(c.RazaoSocial),
                              QString::fromStdString(c.CNPJ), QString::fromStdString(c.DataVenc.Formatar("dd/mm/yyyy")),
                              QString::fromStdString(c.Certificadora)});
        }
        return FDialogos.EscolherCertificado(opcoes).value_or(QString()).toStdString();
    };
    const std::string serie = ssl.SelecionarCertificado();
    if (serie.empty()) return;
    Definir("edtNumSerie", QString::fromStdString(serie));
    Avisar();
}

void TConfiguracoesApp::EscolherLogo() {
    if (const auto arquivo = FDialogos.AbrirArquivo(
            {"Selecione o Logo", "bmp", "Arquivos BMP (*.bmp)|*.bmp|Todos os Arquivos (*.*)|*.*", FPastaDoPrograma})) {
        Definir("edtLogoMarca", *arquivo);
        Avisar();
    }
}

void TConfiguracoesApp::EscolherPasta(const std::string& controle) {
    const QString atual = Texto(controle).trimmed();
    if (const auto pasta = FDialogos.EscolherPasta("Selecione a pasta", atual.isEmpty() ? FPastaDoPrograma : atual)) {
        Definir(controle, *pasta);
        Avisar();
    }
}

}  // namespace lumo::app
