#include "app/logica/ConfiguracoesApp.h"

#include <filesystem>

#include "app/logica/Numeros.h"
#include "core/Texto.h"
#include "security/DFeSSL.h"
#include "store/TextoQt.h"

namespace lumo::app {

namespace fs = std::filesystem;
using enum TAjuste;

TConfiguracoesApp::TConfiguracoesApp(TComponentes& componentes, IDialogos& dialogos, TAjustes& ajustes)
    : FComponentes(componentes), FDialogos(dialogos), FAjustes(ajustes) {}

QVariant TConfiguracoesApp::Valor(const std::string& controle) const {
    return FAjustes.Valor(CampoConfig(controle).Id);
}

void TConfiguracoesApp::Definir(const std::string& controle, const QVariant& valor) {
    FAjustes.Definir(CampoConfig(controle).Id, valor);
}

QString TConfiguracoesApp::TextoDaLista(const std::string& controle) const {
    return FAjustes.TextoDaLista(CampoConfig(controle).Id);
}

void TConfiguracoesApp::Avisar() {
    if (AoMudar) AoMudar();
}

// Os valores dos componentes antes de o arquivo ser aplicado.
void TConfiguracoesApp::ValoresDeProjeto() {
    auto& conf = FComponentes.LumoMDFe().Configuracoes();
    conf.Geral().SetSSLLib(TSSLLib::libWinCrypt);
    conf.Geral().SetFormatoAlerta(S(Declaracao(FormatoAlerta).Padrao(FAjustes).toString()));
    conf.WebServices().SetUF("SP");
    conf.WebServices().AguardarConsultaRet = 0;
    conf.WebServices().QuebradeLinha = "|";
    conf.RespTec().IdCSRT = 0;
    // A pasta padrão dos documentos numa que aceita gravação (a do programa instalado não aceita).
    conf.Arquivos().SetPathSalvar((fs::path(FAjustes.Pasta()) / "Docs").string());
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
    CarregarIni();
}

void TConfiguracoesApp::CarregarIni() {
    const QStringList ilegiveis = FAjustes.Carregar();
    Avisar();
    if (!ilegiveis.isEmpty())
        FDialogos.Aviso("Senhas guardadas por outro usuário ou em outro computador não podem ser lidas: " +
                        ilegiveis.join(", ") + ". Digite-as de novo e salve as configurações.");
    AplicarConfigMotor();
    AplicarConfigEmail();
}

void TConfiguracoesApp::SalvarIni() {
    FAjustes.Salvar();
    AplicarConfigMotor();
    AplicarConfigEmail();
}

void TConfiguracoesApp::SalvarConfiguracoes() {
    // Passar a produção pede confirmação: dali em diante, cada manifesto é documento fiscal.
    const bool paraProducao =
        FAjustes.Ambiente() == TkmrTipoAmbiente::taProducao &&
        FComponentes.LumoMDFe().Configuracoes().WebServices().Ambiente != TkmrTipoAmbiente::taProducao;
    if (paraProducao &&
        !FDialogos.Confirmar("Ambiente de Produção: os manifestos emitidos a partir de agora são documentos fiscais "
                             "de verdade, enviados à autoridade. Passar para Produção?",
                             true)) {
        FAjustes.Definir(Ambiente, static_cast<int>(kListaAmbiente.indexOf("Homologação")));
        return;
    }
    SalvarIni();
    CarregarIni();
    FDialogos.Informacao(QString("Configurações salvas em %1 (ambiente de %2).")
                             .arg(QString::fromStdString(FAjustes.ArquivoIni()), FAjustes.TextoDaLista(Ambiente)));
}

void TConfiguracoesApp::AplicarConfigMotor() {
    auto& motor = FComponentes.LumoMDFe();
    auto& conf = motor.Configuracoes();
    auto& g = conf.Geral();
    auto& w = conf.WebServices();
    auto& a = conf.Arquivos();

    conf.Certificados().SetArquivoPFX(S(FAjustes.Texto(CertificadoCaminho)));
    conf.Certificados().SetSenha(S(FAjustes.Texto(CertificadoSenha)));
    conf.Certificados().SetNumeroSerie(S(FAjustes.Texto(CertificadoNumSerie)));
    conf.Certificados().SetModuloPKCS11(S(FAjustes.Texto(ModuloPKCS11)));
    // O serviço e a AC em que se confia (o simulador local, um servidor de treino) valem já.
    a.SetIniServicos(S(FAjustes.Texto(ArquivoServicos).trimmed()));
    conf.Certificados().SetArquivoCA(S(FAjustes.Texto(ArquivoCA).trimmed()));
    motor.SSL().DescarregarCertificado();

    // Uma combinação pronta decide as partes; "libCustom" (ou nenhuma) é feita das partes
    // escolhidas, que as listas só trazem de volta do motor depois de aplicadas todas.
    const int combinacao = FAjustes.Indice(SSLLib);
    if (combinacao >= 0 && static_cast<TSSLLib>(combinacao) != TSSLLib::libCustom)
        AplicarBiblioteca(SSLLib, combinacao);
    else
        for (const TAjuste lista : {CryptLib, HttpLib, XmlSignLib}) AplicarBiblioteca(lista, FAjustes.Indice(lista));
    SincronizarCombosBibliotecas();
    if (const std::string aviso = BibliotecasQueNaoFuncionam(); !aviso.empty())
        FDialogos.Aviso(QString::fromStdString(aviso));

    g.Salvar = FAjustes.Marcado(SalvarEnvioEResposta);
    g.ExibirErroSchema = FAjustes.Marcado(ExibirErroSchema);
    g.RetirarAcentos = FAjustes.Marcado(RetirarAcentos);
    g.SetFormatoAlerta(S(FAjustes.Texto(FormatoAlerta)));
    if (FAjustes.Indice(FormaEmissao) >= 0)
        g.FormaEmissao = static_cast<TkmrTipoEmissao>(FAjustes.Indice(FormaEmissao));
    if (FAjustes.Indice(VersaoDF) >= 0) g.VersaoDF = static_cast<TVersaoMDFe>(FAjustes.Indice(VersaoDF));

    w.SetUF(S(FAjustes.TextoDaLista(UF)));
    if (FAjustes.Indice(Ambiente) >= 0) w.Ambiente = FAjustes.Ambiente();
    w.Visualizar = FAjustes.Marcado(Visualizar);
    w.Salvar = FAjustes.Marcado(SalvarSOAP);
    w.AjustaAguardaConsultaRet = FAjustes.Marcado(AjustarAguardar);

    // Regra dos segundos: 1000 ou mais já é milissegundo; menos, segundos. Vazio mostra o
    // valor do motor. Um texto que não é inteiro para aqui, com o que veio antes aplicado.
    const auto segundos = [this](TAjuste ajuste, unsigned atual, const std::function<void(unsigned)>& aplicar) {
        if (FAjustes.Texto(ajuste).trimmed().isEmpty()) return FAjustes.Definir(ajuste, QString::number(atual));
        const long long v = InteiroOuErro(FAjustes.Texto(ajuste));
        aplicar(static_cast<unsigned>(v >= 1000 ? v : v * 1000));
    };
    segundos(Aguardar, w.AguardarConsultaRet, [&w](unsigned v) { w.AguardarConsultaRet = v; });
    if (FAjustes.Texto(Tentativas).trimmed().isEmpty())
        FAjustes.Definir(Tentativas, QString::number(w.Tentativas()));
    else
        w.SetTentativas(static_cast<int>(InteiroOuErro(FAjustes.Texto(Tentativas))));
    segundos(Intervalo, w.IntervaloTentativas(), [&w](unsigned v) { w.SetIntervaloTentativas(v); });

    // Datas e horas dos documentos na hora da UF do emitente, seja qual for o fuso da máquina.
    w.TimeZoneConf.Modo = TTimeZoneModoDeteccao::tzKMR;
    w.SetTimeOut(FAjustes.Valor(TimeOut).toInt());
    w.SetProxyHost(S(FAjustes.Texto(ProxyHost)));
    w.SetProxyPort(S(FAjustes.Texto(ProxyPorta)));
    w.SetProxyUser(S(FAjustes.Texto(ProxyUsuario)));
    w.SetProxyPass(S(FAjustes.Texto(ProxySenha)));

    if (FAjustes.Indice(SSLType) >= 0) w.SetSSLType(static_cast<TSSLType>(FAjustes.Indice(SSLType)));

    a.Salvar = FAjustes.Marcado(SalvarEmPastas);
    a.SetSepararPorMes(FAjustes.Marcado(PastaMensal));
    a.AdicionarLiteral = FAjustes.Marcado(AdicionarLiteral);
    a.EmissaoPathMDFe = FAjustes.Marcado(EmissaoPathMDFe);
    a.SepararPorCNPJ = FAjustes.Marcado(SepararPorCNPJ);
    a.SepararPorModelo = FAjustes.Marcado(SepararPorModelo);
    a.SetPathSchemas(S(FAjustes.Texto(PathSchemas)));
    a.PathMDFe = S(FAjustes.Texto(PathMDFe));
    a.PathEvento = S(FAjustes.Texto(PathEvento));
    a.OrdenacaoPath.clear();  // as caixas de separar acabaram de mudar: a ordem das pastas é refeita
    a.SetPathSalvar(a.GetPathMDFe(TDataHora(), "", ""));

    if (auto* r = motor.DAMDFE()) {
        // A caixa "Impresso sem bordas e valor" marcada vale sobre retrato/paisagem.
        r->TipoDAMDFe = FAjustes.SemBordas()               ? TTipoDAMDFe::tiSemGeracao
                        : FAjustes.Indice(TipoDAMDFE) == 1 ? TTipoDAMDFe::tiPaisagem
                                                           : TTipoDAMDFe::tiRetrato;
        r->Logo = S(FAjustes.Texto(LogoMarca));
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
    const TAjustesEmail email = FAjustes.Email();
    auto& mail = FComponentes.LumoMail();
    mail.Host = email.Host;
    mail.Port = email.Porta;
    mail.Username = email.Usuario;
    mail.Password = email.Senha;
    mail.From = email.Usuario;
    mail.SetSSL = mail.SetTLS = email.SSL;
    mail.ReadingConfirmation = false;
    mail.UseThread = false;
    // O cliente vê a transportadora como remetente; sem razão social, o nome do produto.
    const std::string razao = Aparar(email.NomeRemetente);
    mail.FromName = razao.empty() ? "Projeto Lumo - LumoMDFe" : razao;
}

void TConfiguracoesApp::SincronizarCombosBibliotecas() {
    const auto& g = FComponentes.LumoMDFe().Configuracoes().Geral();
    FAjustes.Definir(SSLLib, static_cast<int>(g.SSLLib()));
    FAjustes.Definir(CryptLib, static_cast<int>(g.SSLCryptLib()));
    FAjustes.Definir(HttpLib, static_cast<int>(g.SSLHttpLib()));
    FAjustes.Definir(XmlSignLib, static_cast<int>(g.SSLXmlSignLib()));
    FSSLTypeHabilitado = g.SSLHttpLib() == TSSLHttpLib::httpWinHttp || g.SSLHttpLib() == TSSLHttpLib::httpOpenSSL;
    Avisar();
}

void TConfiguracoesApp::AplicarBiblioteca(TAjuste lista, int indice) {
    if (indice < 0) return;
    auto& g = FComponentes.LumoMDFe().Configuracoes().Geral();
    switch (lista) {
        case SSLLib:
            return g.SetSSLLib(static_cast<TSSLLib>(indice));
        case CryptLib:
            return g.SetSSLCryptLib(static_cast<TSSLCryptLib>(indice));
        case HttpLib:
            return g.SetSSLHttpLib(static_cast<TSSLHttpLib>(indice));
        case XmlSignLib:
            return g.SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(indice));
        default:
            throw std::out_of_range(std::string("Não é lista de bibliotecas: ") + Declaracao(lista).Chave);
    }
}

void TConfiguracoesApp::EscolherBiblioteca(const std::string& lista, int indice) {
    AplicarBiblioteca(CampoConfig(lista).Id, indice);
    SincronizarCombosBibliotecas();
}

namespace {

struct TListaDeBibliotecas {
    TAjuste ajuste;
    const char* rotulo;
    const QStringList& itens;
    bool (*funciona)(int indice);
    const char* sugestao;
};

const TListaDeBibliotecas kBibliotecas[] = {
    {SSLLib, "SSLLib", kListaSSLLib, [](int i) { return FuncionaAqui(static_cast<TSSLLib>(i)); }, "libOpenSSL"},
    {CryptLib, "CryptLib", kListaCryptLib, [](int i) { return FuncionaAqui(static_cast<TSSLCryptLib>(i)); },
     "cryOpenSSL"},
    {HttpLib, "HttpLib", kListaHttpLib, [](int i) { return FuncionaAqui(static_cast<TSSLHttpLib>(i)); }, "httpOpenSSL"},
    {XmlSignLib, "XMLSignLib", kListaXmlSignLib, [](int i) { return FuncionaAqui(static_cast<TSSLXmlSignLib>(i)); },
     "xsLibXml2"},
};

}  // namespace

bool TConfiguracoesApp::ItemDisponivel(const std::string& lista, int indice) {
    const TAjuste ajuste = CampoConfig(lista).Id;
    for (const auto& b : kBibliotecas)
        if (ajuste == b.ajuste) return b.funciona(indice);
    return true;
}

// A combinação (SSLLib) é dita pelas suas partes: cada uma com o que escolher no lugar.
std::string TConfiguracoesApp::BibliotecasQueNaoFuncionam() const {
    std::string partes;
    for (const auto& b : kBibliotecas) {
        const int indice = FAjustes.Indice(b.ajuste);
        if (b.ajuste == SSLLib || indice < 0 || indice >= b.itens.size() || b.funciona(indice)) continue;
        partes += std::string("\n- ") + b.rotulo + " \"" + S(b.itens[indice]) + "\": escolha \"" + b.sugestao + "\"";
    }
    if (partes.empty()) return partes;
    return "As bibliotecas escolhidas na aba Certificado das Configurações não funcionam neste sistema:" + partes +
           "\nDepois clique em \"Salvar Configurações\".";
}

std::optional<TPendenciaDeConfiguracao> TConfiguracoesApp::PendenciaParaEmitir() const {
    const auto vazio = [this](TAjuste ajuste) { return FAjustes.Texto(ajuste).trimmed().isEmpty(); };
    QStringList faltas;
    QString aba;
    if (vazio(CertificadoCaminho) && vazio(CertificadoNumSerie)) {
        faltas << "- o certificado digital (aba Certificado): o arquivo PFX em \"Caminho\" e a sua senha, ou o "
                  "\"Número de Série\" do certificado no token";
        aba = "Certificado";
    }
    if (vazio(EmitenteCNPJ) || vazio(EmitenteRazao)) {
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
    FAjustes.Definir(SSLType, indice);
    FComponentes.LumoMDFe().Configuracoes().WebServices().SetSSLType(static_cast<TSSLType>(indice));
}

void TConfiguracoesApp::MarcarModoEnvio(bool marcado) {
    FAjustes.MarcarModoEnvio(marcado);
}

void TConfiguracoesApp::MarcarSemBordas(bool marcado) {
    FAjustes.MarcarSemBordas(marcado);
    FComponentes.DAMDFE().TipoDAMDFe = marcado ? TTipoDAMDFe::tiSemGeracao : TTipoDAMDFe::tiRetrato;
}

void TConfiguracoesApp::Escolhido(TAjuste ajuste, const std::optional<QString>& valor) {
    if (!valor) return;
    FAjustes.Definir(ajuste, *valor);
    Avisar();
}

void TConfiguracoesApp::EscolherCertificado() {
    Escolhido(CertificadoCaminho, FDialogos.AbrirArquivo({"Selecione o Certificado", "pfx",
                                                          "Arquivos PFX (*.pfx)|*.pfx|Todos os Arquivos (*.*)|*.*",
                                                          FAjustes.PastaDoPrograma()}));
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
    if (!serie.empty()) Escolhido(CertificadoNumSerie, QString::fromStdString(serie));
}

void TConfiguracoesApp::EscolherLogo() {
    Escolhido(LogoMarca, FDialogos.AbrirArquivo({"Selecione o Logo", "bmp",
                                                 "Arquivos BMP (*.bmp)|*.bmp|Todos os Arquivos (*.*)|*.*",
                                                 FAjustes.PastaDoPrograma()}));
}

void TConfiguracoesApp::EscolherPasta(const std::string& controle) {
    const TAjuste ajuste = CampoConfig(controle).Id;
    const QString atual = FAjustes.Texto(ajuste).trimmed();
    Escolhido(ajuste,
              FDialogos.EscolherPasta("Selecione a pasta", atual.isEmpty() ? FAjustes.PastaDoPrograma() : atual));
}

}  // namespace lumo::app
