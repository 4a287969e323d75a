#include "engine/Manifestos.h"

#include <filesystem>
#include <iterator>
#include <sstream>
#include <utility>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/Hash.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/Fuso.h"
#include "document/Leitor.h"
#include "document/MDFeIni.h"
#include "engine/DAMDFEClass.h"
#include "engine/LumoMDFe.h"
#include "engine/MensagensDoSchema.h"
#include "engine/RegrasNegocios.h"
#include "engine/RespostaSoap.h"
#include "engine/detalhe/ConferenciaDoAssinante.h"
#include "engine/detalhe/EstruturaDoManifesto.h"
#include "engine/detalhe/ModalMDFe.h"

namespace lumo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMsgSemMDFe = "MDFe não encontrada no XML";

// O elemento MDFe do texto, sempre no namespace do MDF-e, com a declaração do texto. As
// marcas dentro de comentários não contam: o que se valida e confere é o que se lê. Um
// texto que já é só isso é devolvido ele mesmo (um documento grande não é copiado); senão
// a parte é montada em `parte`.
const std::string& ParteMDFe(const std::string& xml, std::string& parte) {
    parte.clear();
    const std::string_view mdfe = ElementoBruto(xml, "MDFe");
    if (mdfe.empty()) return parte;
    const std::string declaracao = Declaracao(xml);
    if (mdfe.starts_with("<MDFe>")) {
        parte = declaracao + "<MDFe xmlns=\"" + kNameSpaceMDFe + "\">" + std::string(mdfe.substr(6));
        return parte;
    }
    if (xml.starts_with(declaracao) && mdfe.data() == xml.data() + declaracao.size() &&
        declaracao.size() + mdfe.size() == xml.size())
        return xml;
    parte = declaracao + std::string(mdfe);
    return parte;
}

// Qualquer elemento de assinatura, com ou sem prefixo de caixa diferente.
bool TemAssinatura(std::string_view xml) {
    return ContemSemCaixa(xml, "<signature");
}

std::string Juntar(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += (texto.empty() ? "" : "\n") + l;
    return texto;
}

// Fim do primeiro documento do texto: o fechamento do processado que envolve o primeiro
// MDFe, ou o do próprio MDFe. Só até o próximo MDFe: procurar além disso tornaria
// quadrática a leitura de um arquivo com muitos documentos.
std::size_t FimDoDocumento(std::string_view texto, std::size_t fimMDFe) {
    const std::string_view ate = texto.substr(0, BuscarMarca(texto, "<MDFe", fimMDFe));
    for (const std::string_view fecha : {"</mdfeProc>", "</procMDFe>"}) {
        const std::size_t pos = BuscarMarca(ate, fecha, fimMDFe);
        if (pos != std::string_view::npos) return pos + fecha.size();
    }
    return fimMDFe + 7;
}

// Um processado cortado depois do MDFe (sem o fechamento do envelope) é lido como o MDFe que
// ele traz inteiro; o protocolo que faltar é acusado depois.
std::string_view SemEnvelopeCortado(std::string_view parte, std::size_t fimMDFeNaParte) {
    if (parte.size() != fimMDFeNaParte + 7) return parte;
    const std::size_t inicio = BuscarMarca(parte, "<MDFe", 0);
    return inicio == 0 || inicio == std::string_view::npos ? parte : parte.substr(inicio);
}

}  // namespace

// ---- Item ---------------------------------------------------------------------------------

TManifesto::TManifesto(TLumoMDFe& motor) : FMotor(motor) {
    NovoModelo();
}

TManifesto::~TManifesto() = default;

void TManifesto::NovoModelo() {
    FAlertasIni.clear();
    FLeitor.reset();
    FEscritor.reset();
    FMDFe = std::make_unique<TMDFe>();
    FEscritor = std::make_unique<TMDFeW>(*FMDFe);
    FLeitor = std::make_unique<TMDFeR>(*FMDFe);
    FModeloPendente = false;
    FMDFe->Ide.verProc = "LumoMDFe";
}

void TManifesto::Assign(const TManifesto& origem) {
    LerArqIni(origem.GerarMDFeIni());
    FNomeArq = origem.FNomeArq;
    FXMLOriginal = origem.FXMLOriginal;
    FAssinado = origem.FAssinado;
    FAlertas = origem.FAlertas;
    FAlertasIni = origem.FAlertasIni;
    FErroValidacao = origem.FErroValidacao;
    FErroValidacaoCompleto = origem.FErroValidacaoCompleto;
    FErroRegrasdeNegocios = origem.FErroRegrasdeNegocios;
}

void TManifesto::SetXMLOriginal(std::string valor) {
    // O modelo pendente é o do texto que sai.
    if (FModeloPendente) LerModelo();
    FXMLOriginal = ComDeclaracaoUtf8(std::move(valor));
    FAssinado = TemAssinatura(FXMLOriginal);
}

const std::string& TManifesto::XMLAssinado() {
    if (!FAssinado) Assinar();
    return FXMLOriginal;
}

bool TManifesto::Confirmado() const {
    return TLumoMDFe::cStatConfirmado(cStat());
}
bool TManifesto::Processado() const {
    return TLumoMDFe::cStatProcessado(cStat());
}
bool TManifesto::Cancelado() const {
    return TLumoMDFe::cStatCancelado(cStat());
}

std::string TManifesto::NumID() const {
    return LimparChave(MDFe().infMDFe.Id);
}

const std::string& TManifesto::GerarXML() {
    const std::string idAnterior = MDFe().infMDFe.Id;
    const auto& conf = FMotor.Configuracoes();
    TMDFeW& w = *FEscritor;
    conf.Geral().AplicarEm(w.Gerador.Opcoes);
    w.Opcoes.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
    w.Opcoes.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
    w.FusoHorario = conf.WebServices().TimeZoneConf;
    w.VersaoDF = conf.Geral().VersaoDF;
    w.ModeloDF = "58";
    w.tpAmb = conf.WebServices().Ambiente;
    // A forma de emissão da configuração vale para o manifesto novo; o emitido em contingência
    // segue em contingência quando é gerado de novo (para assinar ou transmitir depois).
    w.tpEmis = MDFe().Ide.tpEmis != TkmrTipoEmissao::teNormal ? MDFe().Ide.tpEmis : conf.Geral().FormaEmissao;
    w.IdCSRT = conf.RespTec().IdCSRT;
    w.CSRT = conf.RespTec().CSRT;
    w.GerarXml();
    AdotarGerado(std::move(w.Gerador.ArquivoFormatoXML));
    if (!FNomeArq.empty() && idAnterior != MDFe().infMDFe.Id)
        FNomeArq = CalcularNomeArquivoCompleto("", fs::path(FNomeArq).parent_path().string());
    return FXMLOriginal;
}

// O texto gerado passa ao item sem cópia: o escritor não guarda outra.
void TManifesto::AdotarGerado(std::string gerado) {
    SetXMLOriginal(std::move(gerado));
    const TGerador& gerador = FEscritor->Gerador;
    std::vector<std::string> alertas = FAlertasIni;
    alertas.insert(alertas.end(), gerador.ListaDeAlertas.begin(), gerador.ListaDeAlertas.end());
    FAlertas = Juntar(alertas);
}

void TManifesto::PreencherAssinatura(const std::string& assinado) {
    auto& sig = MDFe().signature;
    // Dentro da assinatura: o PAA também tem um SignatureValue, antes dela.
    const std::string assinatura(ElementoBruto(assinado, "Signature"));
    sig.URI = TextoEntre(assinatura, "Reference URI=\"", "\"");
    sig.DigestValue = ExtrairConteudoTag(assinatura, "DigestValue");
    sig.SignatureValue = ExtrairConteudoTag(assinatura, "SignatureValue");
    sig.X509Certificate = ExtrairConteudoTag(assinatura, "X509Certificate");
}

// Um manifesto lido já assinado pelo certificado configurado, e que o modelo gera igual, não
// é assinado de novo: o documento transmitido é o mesmo que foi impresso (o QR Code da
// contingência leva a assinatura dele).
bool TManifesto::AssinaturaVigente() {
    TDFeSSL& ssl = FMotor.SSL();
    if (!FAssinado || ssl.AntesDeAssinar) return false;
    std::string copia;
    const std::string& parte = ParteMDFe(FXMLOriginal, copia);
    ssl.CarregarCertificadoSeNecessario();
    const std::string& configurado = ssl.DadosCertificado().DERBase64;
    std::string msg;
    return !configurado.empty() &&
           DecodificarBase64(ExtrairConteudoTag(parte, "X509Certificate")) == DecodificarBase64(configurado) &&
           ssl.VerificarAssinatura(parte, msg, "infMDFe");
}

void TManifesto::Assinar() {
    TDFeSSL& ssl = FMotor.SSL();
    if (!ssl.AntesDeAssinar) ssl.ValidarCNPJCertificado(MDFe().emit.CNPJCPF);
    GerarXML();
    if (!AssinaturaVigente()) {
        PreencherAssinatura(ssl.AssinarElemento(FXMLOriginal, "MDFe", "infMDFe"));
        const auto& ide = MDFe().Ide;
        MDFe().infMDFeSupl.qrCodMDFe = FMotor.GetURLQRCode(ide.cUF, ide.tpAmb, ide.tpEmis, MDFe().infMDFe.Id);
        // Assinar muda só a assinatura e o QR Code, que vêm depois de infMDFe.
        FEscritor->RefazerCauda(FXMLOriginal);
        AdotarGerado(std::move(FXMLOriginal));
    }

    const auto& arquivos = FMotor.Configuracoes().Arquivos();
    if (arquivos.Salvar && !arquivos.SalvarApenasMDFeProcessados)
        FMotor.Gravar(FNomeArq.empty() ? CalcularNomeArquivoCompleto() : FNomeArq, FXMLOriginal);
}

void TManifesto::ValidarContra(const std::string& parte, const std::string& arquivoSchema, const std::string& titulo,
                               const char* semParte) {
    std::string msg = semParte;
    if (!parte.empty() && FMotor.SSL().Validar(parte, arquivoSchema, msg)) return;
    msg = TraduzirErrosDeSchema(msg);
    FErroValidacao = titulo + std::to_string(MDFe().Ide.nMDF) + (FAlertas.empty() ? "" : "\r\n" + FAlertas);
    FErroValidacaoCompleto = FErroValidacao + "\r\n" + msg;
    throw ELumoMDFeException(FMotor.Configuracoes().Geral().ExibirErroSchema ? FErroValidacaoCompleto : FErroValidacao);
}

// A versão do leiaute no texto (o atributo de infMDFe): validar não precisa do modelo lido.
double TManifesto::VersaoDoTexto(std::string_view documento) const {
    const std::size_t inicio = documento.find("<infMDFe");
    const std::string_view marca = inicio == std::string_view::npos
                                       ? std::string_view()
                                       : documento.substr(inicio, documento.find('>', inicio) - inicio);
    const double versao = LerDecimal(TextoEntre(marca, "versao=\"", "\""));
    return versao > 0 ? versao : MDFe().infMDFe.versao;
}

void TManifesto::Validar() {
    std::string parte;
    const std::string& documento = ParteMDFe(FXMLOriginal, parte);
    const TGrupoModal modal = ExtrairModal(documento);
    const double versao = VersaoDoTexto(documento);
    ValidarContra(modal.xml, FMotor.GerarNomeArqSchemaEvento(modal.schema, versao),
                  "Falha na validação do Modal do Manifesto: ",
                  "Modal (rodo, aereo, aquav ou ferrov) não encontrado em infModal");
    ValidarContra(documento, FMotor.GerarNomeArqSchema(TLayOutMDFe::LayMDFeRecepcao, versao),
                  "Falha na validação dos dados do Manifesto: ", kMsgSemMDFe);
}

bool TManifesto::VerificarAssinatura() {
    // Só o que já está assinado: conferir não deve assinar.
    std::string copia;
    const std::string& parte = FAssinado ? ParteMDFe(FXMLOriginal, copia) : copia;
    std::string msg = kMsgSemMDFe;
    FRelatorioDoAssinante.clear();
    if (!parte.empty() && FMotor.SSL().VerificarAssinatura(parte, msg, "infMDFe")) {
        const TMDFe& m = MDFe();
        const TAssinante assinante =
            LerAssinante(parte, InstanteUtc(m.Ide.dhEmi, FusoDaUF(m.emit.enderEmit.UF, m.Ide.dhEmi)),
                         FMotor.Configuracoes().Certificados().PastaRaizes);
        const TConferenciaDoAssinante conferencia = ConferirAssinante(assinante, m.emit.CNPJCPF, m.Ide.dhEmi);
        FRelatorioDoAssinante = conferencia.Relatorio;
        if (conferencia.Problemas.empty()) return true;
        msg = conferencia.Problemas;
    }
    FErroValidacao = "Falha na validação da assinatura do Manifesto: " + std::to_string(MDFe().Ide.nMDF) + "\r\n" + msg;
    return false;
}

bool TManifesto::ValidarRegrasdeNegocios(const TDataHora& referencia) {
    return lumo::ValidarRegrasdeNegocios(MDFe(), FMotor.Configuracoes(), referencia, FErroRegrasdeNegocios);
}

bool TManifesto::LerXML(std::string xml, TLeituraDoModelo leitura) {
    NovoModelo();
    if (leitura == TLeituraDoModelo::imediata) {
        std::string texto = TextoDoManifestoParaLeitura(xml);
        SetXMLOriginal(std::move(xml));
        LerModeloDe(std::move(texto));
        return true;
    }
    // Conferido já, como na leitura imediata; o texto de leitura só é montado se o modelo for usado.
    ConferirManifestoParaLeitura(xml);
    SetXMLOriginal(std::move(xml));
    FModeloPendente = true;
    return true;
}

TMDFe& TManifesto::MDFe() const {
    if (FModeloPendente) LerModelo();
    return *FMDFe;
}

// O original só muda depois de o modelo pendente ser lido (SetXMLOriginal cuida disso): o
// texto de leitura montado agora é o do documento carregado.
void TManifesto::LerModelo() const {
    FModeloPendente = false;
    LerModeloDe(TextoDoManifestoParaLeitura(FXMLOriginal));
}

// O modelo vem do texto que a assinatura cobre, nunca do texto cru. Uma falha deixa no modelo
// o que já foi lido.
void TManifesto::LerModeloDe(std::string texto) const {
    FLeitor->Leitor.SetArquivo(DecodificarEntidades(std::move(texto)));
    FLeitor->LerXml();
    // O texto lido já está no modelo e no original: a cópia do leitor não fica.
    FLeitor->Leitor.SetArquivo({});
}

std::string TManifesto::CalcularNomeArquivoCompleto(std::string nomeArquivo, const std::string& pathArquivo) {
    if (Aparar(nomeArquivo).empty()) {
        if (NumID().empty()) throw ELumoMDFeException("ID Inválido. Impossível Salvar XML");
        nomeArquivo = NumID() + "-mdfe.xml";
    }
    if (fs::path(nomeArquivo).has_parent_path()) return nomeArquivo;
    if (!Aparar(pathArquivo).empty()) return ComBarra(pathArquivo) + nomeArquivo;
    auto& arquivos = FMotor.Configuracoes().Arquivos();
    const TDataHora data = arquivos.EmissaoPathMDFe ? MDFe().Ide.dhEmi : FMotor.Relogio().Agora();
    return ComBarra(arquivos.GetPathMDFe(data, MDFe().emit.CNPJCPF, MDFe().emit.IE)) + nomeArquivo;
}

bool TManifesto::GravarXML(const std::string& nomeArquivo, const std::string& pathArquivo) {
    if (FXMLOriginal.empty()) GerarXML();
    FNomeArq = CalcularNomeArquivoCompleto(nomeArquivo, pathArquivo);
    return FMotor.Gravar(FNomeArq, FXMLOriginal);
}

void TManifesto::GravarProcessado() {
    std::string guardado;
    try {
        // Primeiro o arquivo de onde o manifesto veio: a pasta padrão pode nem poder ser criada.
        if (!FNomeArq.empty() && fs::exists(FNomeArq) && FMotor.Gravar(FNomeArq, FXMLOriginal)) guardado = FNomeArq;
        const std::string padrao = CalcularNomeArquivoCompleto();
        if (padrao != guardado) FMotor.Gravar(padrao, FXMLOriginal);
        FNomeArq = padrao;
    } catch (const std::exception& e) {
        if (!Confirmado()) throw;
        // Uma autorização nunca fica só na memória: sem as pastas, vai para a temporária.
        if (guardado.empty()) guardado = GuardarNaPastaTemporaria();
        throw ELumoMDFeException(std::string(e.what()) + "\r\nO MDF-e " + NumID() + " está autorizado (protocolo " +
                                 MDFe().procMDFe.nProt + "); o processado foi guardado em " + guardado + ".");
    }
}

std::string TManifesto::GuardarNaPastaTemporaria() const {
    std::error_code erro;
    const fs::path caminho = fs::temp_directory_path(erro) / (NumID() + "-mdfe.xml");
    try {
        GravarArquivoAtomico(caminho, ComDeclaracaoUtf8(FXMLOriginal));
        return caminho.string();
    } catch (const std::exception& e) {
        return "nenhum lugar (" + std::string(e.what()) + ")";
    }
}

bool TManifesto::GravarStream(std::ostream& saida) {
    if (FXMLOriginal.empty()) GerarXML();
    saida << FXMLOriginal;
    return static_cast<bool>(saida);
}

TLumoMDFeDAMDFeClass& TManifesto::ExigirDAMDFE() const {
    if (!FMotor.DAMDFE()) throw ELumoMDFeException("Componente DAMDFE não associado.");
    return *FMotor.DAMDFE();
}

void TManifesto::Imprimir() {
    ExigirDAMDFE().ImprimirDAMDFe(&MDFe());
}

void TManifesto::ImprimirPDF() {
    ExigirDAMDFE().ImprimirDAMDFePDF(&MDFe());
}

bool TManifesto::ImprimirPDF(std::ostream& saida) {
    ExigirDAMDFE().ImprimirDAMDFePDF(saida, &MDFe());
    return true;
}

void TManifesto::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                             bool enviaPDF, const std::vector<std::string>& sCC, const std::vector<std::string>& anexos,
                             const std::vector<std::string>& sReplyTo) {
    if (!FMotor.MAIL()) throw ELumoMDFeException("Componente LumoMail não associado");
    std::vector<std::string> arquivos = anexos;
    std::stringstream xml;
    GravarStream(xml);
    if (enviaPDF && FMotor.DAMDFE()) {
        FMotor.DAMDFE()->ImprimirDAMDFePDF(&MDFe());
        arquivos.push_back(FMotor.DAMDFE()->ArquivoPDF());
    }
    FMotor.EnviarEmail(sPara, sAssunto, sMensagem, sCC, arquivos, &xml, NumID() + "-mdfe.xml", sReplyTo, {});
}

std::string TManifesto::GerarMDFeIni() const {
    return GerarIniMDFe(MDFe());
}

bool TManifesto::LerArqIni(const std::string& ini) {
    NovoModelo();
    FXMLOriginal.clear();
    FAssinado = false;
    FAlertasIni = LerIniMDFe(ini, *FMDFe);
    FAlertas = Juntar(FAlertasIni);
    return true;
}

// ---- Coleção -------------------------------------------------------------------------------

TManifestos::TManifestos(TLumoMDFe* motor)
    : FMotor(motor ? *motor : throw ELumoMDFeException("AOwner deve ser do tipo TLumoMDFe")) {}

TManifesto& TManifestos::Items(int indice) const {
    return *FItens.at(static_cast<std::size_t>(indice));
}

void TManifestos::SetItems(int indice, const TManifesto& item) {
    Items(indice).Assign(item);
}

TManifesto& TManifestos::Add() {
    return *FItens.emplace_back(std::make_unique<TManifesto>(FMotor));
}

TManifesto& TManifestos::Insert(int indice) {
    if (indice < 0 || indice > Count()) throw std::out_of_range("Índice de lista fora dos limites");
    return **FItens.insert(FItens.begin() + indice, std::make_unique<TManifesto>(FMotor));
}

void TManifestos::Delete(int indice) {
    Items(indice);
    FItens.erase(FItens.begin() + indice);
}

void TManifestos::GerarMDFe() {
    for (auto& item : FItens) item->GerarXML();
}

void TManifestos::Assinar() {
    for (auto& item : FItens) item->Assinar();
}

void TManifestos::Validar() {
    for (auto& item : FItens) item->Validar();
}

bool TManifestos::VerificarAssinatura(std::string& erros) {
    erros.clear();
    if (FItens.empty()) {
        erros = "Nenhum MDFe carregado";
        return false;
    }
    for (auto& item : FItens)
        if (!item->VerificarAssinatura()) erros += item->ErroValidacao() + "\r\n";
    return erros.empty();
}

bool TManifestos::ValidarRegrasdeNegocios(std::string& erros, const TDataHora& referencia) {
    erros.clear();
    for (auto& item : FItens)
        if (!item->ValidarRegrasdeNegocios(referencia)) erros += item->ErroRegrasdeNegocios() + "\r\n";
    return erros.empty();
}

void TManifestos::Imprimir() {
    if (!FMotor.DAMDFE()) throw ELumoMDFeException("Componente DAMDFE não associado.");
    FMotor.DAMDFE()->ImprimirDAMDFe();
}

void TManifestos::ImprimirPDF() {
    if (!FMotor.DAMDFE()) throw ELumoMDFeException("Componente DAMDFE não associado.");
    FMotor.DAMDFE()->ImprimirDAMDFePDF();
}

void TManifestos::ImprimirPDF(std::ostream& saida) {
    if (!FMotor.DAMDFE()) throw ELumoMDFeException("Componente DAMDFE não associado.");
    FMotor.DAMDFE()->ImprimirDAMDFePDF(saida);
}

bool TManifestos::GravarXML(const std::string& pathNomeArquivo) {
    const fs::path caminho(pathNomeArquivo);
    for (auto& item : FItens)
        if (!item->GravarXML(caminho.filename().string(), caminho.parent_path().string())) return false;
    return true;
}

bool TManifestos::LoadFromFile(const std::string& caminhoArquivo, bool gerarMDFe, TLeituraDoModelo leitura) {
    std::string texto;
    try {
        texto = LerArquivoLimitado(caminhoArquivo);
    } catch (const ELumoDFeException& e) {
        throw ELumoMDFeException(e.what());
    }
    const std::size_t antes = FItens.size();
    const bool carregou = LoadFromString(std::move(texto), gerarMDFe, leitura);
    // Absoluto: um nome relativo seria regravado na pasta de PathSalvar, não no arquivo dado.
    const std::string caminho = fs::absolute(caminhoArquivo).lexically_normal().string();
    for (std::size_t i = antes; i < FItens.size(); ++i) FItens[i]->SetNomeArq(caminho);
    return carregou;
}

bool TManifestos::LoadFromStream(std::istream& entrada, bool gerarMDFe) {
    entrada.clear();
    entrada.seekg(0);
    return LoadFromString(std::string(std::istreambuf_iterator<char>(entrada), {}), gerarMDFe);
}

bool TManifestos::LoadFromString(std::string xml, bool gerarMDFe, TLeituraDoModelo leitura) {
    // A marca de ordem de bytes que editores do Windows põem na frente não faz parte do XML.
    if (xml.starts_with("\xEF\xBB\xBF")) xml.erase(0, 3);
    // Nenhum XML tem o caractere nulo: é outro tipo de arquivo, ou UTF-16 sem marca.
    if (const auto nulo = xml.find('\0'); nulo != std::string::npos)
        throw ELumoMDFeException("O arquivo tem um byte nulo na posição " + std::to_string(nulo + 1) +
                                 ": não é um documento XML em UTF-8.");
    // Sem declaração o XML é UTF-8; outra codificação declarada é tomada como Windows-1252.
    if (!Declaracao(xml).empty()) {
        if (DeclaracaoUtf8(xml).empty()) xml = Win1252ParaUtf8(xml);
        xml = SemDeclaracao(std::move(xml));
    }
    std::size_t inicio = 0;
    for (std::size_t fimMDFe; (fimMDFe = BuscarMarca(xml, "</MDFe>", inicio)) != std::string::npos;) {
        const std::size_t fim = FimDoDocumento(xml, fimMDFe);
        TManifesto& item = Add();
        const std::string_view parte =
            ApararVista(SemEnvelopeCortado(std::string_view(xml).substr(inicio, fim - inicio), fimMDFe - inicio));
        // Um texto que é um documento só (com brancos em volta) passa adiante sem cópia.
        const std::string_view documento = ApararVista(xml);
        const bool textoInteiro = parte.data() == documento.data() && parte.size() == documento.size();
        if (textoInteiro) {
            const auto antes = static_cast<std::size_t>(parte.data() - xml.data());
            xml.resize(antes + parte.size());
            xml.erase(0, antes);
        }
        item.LerXML(textoInteiro ? std::move(xml) : std::string(parte), leitura);
        if (gerarMDFe) item.GerarXML();
        if (textoInteiro) return true;
        inicio = fim;
    }
    // Um processado cortado depois do MDFe perderia o protocolo sem ninguém saber.
    if (BuscarMarca(xml, "<protMDFe", inicio) != std::string::npos)
        throw ELumoMDFeException(
            "O texto termina no meio do protocolo de autorização (protMDFe): o documento "
            "processado está incompleto e o protocolo não foi lido.");
    return !FItens.empty();
}

bool TManifestos::LoadFromIni(const std::string& ini) {
    return Add().LerArqIni(ini);
}

std::string TManifestos::GerarIni() const {
    return FItens.empty() ? std::string() : FItens.front()->GerarMDFeIni();
}

void TManifestos::GerarIni(std::ostream& saida) const {
    if (!FItens.empty()) GerarIniMDFe(FItens.front()->MDFe(), saida);
}

}  // namespace lumo
