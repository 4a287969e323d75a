/*
 * Finds the address, version and schema of a service and gives the engines their common log,
 * saving and e-mail steps. A lookup starts in LerServicoDeParams, which moves through the sections
 * of the address table, uses LerServicoChaveDeParams to choose a version inside each one, and ends
 * in LocalizarSchema, whose version wins over the table's. Table and schema list are read on first
 * use and kept: EsquecerParams drops the table, a new PathSchemas the list. Versions are doubles,
 * and 0 stands for none.
 */
#include "engine/LumoDFe.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/Arquivo.h"
#include "core/Excecoes.h"
#include "core/MarcacaoXml.h"
#include "core/Texto.h"
#include "document/UF.h"
#include "engine/Correio.h"

namespace lumo {

namespace {
constexpr const char* kSeparadorVersao = "_v";
}  // namespace

TLumoDFe::TLumoDFe() : TLumoDFe([](TLumoDFe* e) { return std::make_unique<TConfiguracoes>(e); }) {}

TLumoDFe::TLumoDFe(std::function<std::unique_ptr<TConfiguracoes>(TLumoDFe*)> criarConfiguracoes)
    : FSSL(std::make_unique<TDFeSSL>()) {
    // The factory receives an engine still under construction: FSSL exists already, FConfiguracoes
    // is null until it returns, and virtual calls do not reach the derived engine.
    FConfiguracoes = criarConfiguracoes(this);
    FConfiguracoes->EmpurrarParaSSL();
}

TLumoDFe::~TLumoDFe() {
    SetMAIL(nullptr);
}

TLumoMailBase::~TLumoMailBase() {
    // Walks a copy because SetMAIL(nullptr) erases the engine from FMotores, which would
    // invalidate the iterators.
    for (TLumoDFe* motor : std::vector<TLumoDFe*>(FMotores)) motor->SetMAIL(nullptr);
}

// Changes both ends of the link together, so neither object keeps a pointer to the other after one
// is destroyed. The early return keeps an engine from entering FMotores twice.
void TLumoDFe::SetMAIL(TLumoMailBase* mail) {
    if (mail == FMAIL) return;
    if (FMAIL) std::erase(FMAIL->FMotores, this);
    FMAIL = mail;
    if (FMAIL) FMAIL->FMotores.push_back(this);
}

namespace {

// O texto sem as marcações: cada trecho de "<" a ">" some.
std::string SemMarcacoes(const std::string& html) {
    // A ">" outside a marking is kept, and a "<" without its ">" drops the rest: "5 > 3" stays
    // whole, "a < b" leaves "a ".
    std::string texto;
    bool dentro = false;
    for (const char c : html) {
        if (c == '<')
            dentro = true;
        else if (c == '>' && dentro)
            dentro = false;
        else if (!dentro)
            texto += c;
    }
    return texto;
}

}  // namespace

void TLumoDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                           const std::vector<std::string>& sCC, const std::vector<std::string>& anexos,
                           std::istream* streamNFe, const std::string& nomeArq,
                           const std::vector<std::string>& sReplyTo, const std::vector<std::string>& sBCC) {
    if (!FMAIL) throw ELumoDFeException("Componente LumoMail não associado");
    TLumoMailBase& mail = *FMAIL;
    mail.Clear();
    mail.AddAddress(sPara);
    mail.SetSubject(sAssunto);
    if (!sMensagem.empty()) {
        mail.SetBody(sMensagem);
        mail.SetAltBody(SemMarcacoes(sMensagem));
    }
    mail.ClearAttachments();
    if (streamNFe) mail.AddAttachment(*streamNFe, nomeArq);
    for (const auto& anexo : anexos) mail.AddAttachment(anexo);
    for (const auto& cc : sCC) mail.AddCC(cc);
    for (const auto& bcc : sBCC) mail.AddBCC(bcc);
    for (const auto& resposta : sReplyTo) mail.AddReplyTo(resposta);
    mail.Send();
}

void TLumoDFe::FazerLog(const std::string& msg, bool& tratado) {
    tratado = false;
    if (!msg.empty() && OnGerarLog) OnGerarLog(msg, tratado);
}

void TLumoDFe::SetRelogio(const TRelogio& relogio) {
    FRelogio = &relogio;
    FSSL->SetRelogio(relogio);
}

// May return normally: when the log hook sets tratado nothing is thrown and the caller goes on,
// which is why Gravar still has a return false after it.
void TLumoDFe::GerarException(const std::string& msg, const std::exception* causa) {
    const std::string texto = causa ? msg + "\r\n" + causa->what() : msg;
    bool tratado = false;
    FazerLog("ERRO: " + texto, tratado);
    if (!tratado) throw ELumoDFeException(texto);
}

bool TLumoDFe::Gravar(const std::string& nomeArquivo, const std::string& conteudoXML, const std::string& aPath,
                      bool /*conteudoEhUTF8: os textos já são UTF-8*/) {
    namespace fs = std::filesystem;
    try {
        const fs::path nome(nomeArquivo);
        if (nome.filename().empty()) throw ELumoDFeException("Nome de arquivo não informado");
        fs::path pasta = nome.parent_path();
        if (pasta.empty()) pasta = Aparar(aPath).empty() ? Configuracoes().Arquivos().PathSalvar() : aPath;
        fs::create_directories(pasta);
        std::string conteudo = conteudoXML;
        // Searches from the start after each removal, so a marker formed by the two pieces left
        // around an erased one goes too.
        for (std::size_t pos; (pos = conteudo.find("<-><->")) != std::string::npos;) conteudo.erase(pos, 6);
        conteudo = ComDeclaracaoUtf8(conteudo);
        GravarArquivoAtomico(pasta / nome.filename(), conteudo);
        return true;
    } catch (const std::exception& e) {
        GerarException("Erro ao salvar.", &e);
        return false;
    }
}

// For "mdfe_v3.00.xsd" the mark is at 4 and the extension at 10, so 10 - 4 - 2 = 4 characters
// remain, "3.00". Without the mark the result is empty; without the extension it runs to the end.
std::string TLumoDFe::VersaoSchemaDeArquivo(const std::string& arquivo) {
    const auto inicio = arquivo.find(kSeparadorVersao);
    if (inicio == std::string::npos) return {};
    const auto fim = arquivo.find(".xsd", inicio);
    return arquivo.substr(inicio + 2, fim == std::string::npos ? std::string::npos : fim - inicio - 2);
}

std::string TLumoDFe::VersaoParaTexto(double versao) {
    if (versao <= 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", versao);
    return buf;
}

// The number must take up the whole trimmed text: "3.00" gives 3, "3.00a" gives 0. Since 0 also
// means failure, callers accept just values above it.
double TLumoDFe::TextoParaVersao(const std::string& texto) {
    double valor = 0;
    const std::string t = Aparar(texto);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), valor);
    return (r.ec == std::errc() && r.ptr == t.data() + t.size()) ? valor : 0;
}

// Takes versao as the ceiling and returns in it the version found, or 0 with an empty path when
// nothing fits. The folder is joined straight to the file name, so PathSchemas has to end with a
// separator.
std::string TLumoDFe::LocalizarSchema(const std::string& nome, double& versao) {
    const std::string pasta = FConfiguracoes->Arquivos().PathSchemas();
    if (!FSchemasLidos || pasta != FPastaSchemas) {
        FSchemas.clear();
        std::error_code erro;
        // The error code keeps a missing folder from throwing here; the list stays empty and the
        // exception below names the folder.
        for (const auto& item : std::filesystem::directory_iterator(pasta, erro))
            if (item.is_regular_file() && IgualSemCaixa(item.path().extension().string(), ".xsd"))
                FSchemas.push_back(item.path().filename().string());
        std::sort(FSchemas.begin(), FSchemas.end());
        FPastaSchemas = pasta;
        FSchemasLidos = true;
    }
    if (FSchemas.empty()) throw ELumoDFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
    const std::string procurado =
        versao > 0 ? nome + kSeparadorVersao + VersaoParaTexto(versao) + ".xsd" : nome + ".xsd";
    for (const auto& arquivo : FSchemas)
        if (IgualSemCaixa(arquivo, procurado)) return pasta + arquivo;
    if (versao > 0) {
        const std::string prefixo = nome + kSeparadorVersao;
        std::string melhor;
        double melhorVersao = 0;
        for (const auto& arquivo : FSchemas) {
            if (arquivo.rfind(prefixo, 0) != 0) continue;
            const double v = TextoParaVersao(VersaoSchemaDeArquivo(arquivo));
            // Keeps the highest version not above the one asked for: with files 1.00 and 3.00 and
            // a request for 2.00, it settles on 1.00 and versao becomes 1.
            if (v > 0 && v <= versao && v > melhorVersao) {
                melhorVersao = v;
                melhor = arquivo;
            }
        }
        if (!melhor.empty()) {
            versao = melhorVersao;
            return pasta + melhor;
        }
    }
    versao = 0;
    return {};
}

void TLumoDFe::CarregarParams() {
    if (FParamsCarregados) return;
    auto& ws = FConfiguracoes->WebServices();
    if (Aparar(ws.Params).empty()) ws.LerParams();
    FParams = TIniTexto(ws.Params);
    FParamsCarregados = true;
}

void TLumoDFe::EsquecerParams() {
    // Both must go: with the flag alone reset, CarregarParams would parse the old text again.
    FConfiguracoes->WebServices().Params.clear();
    FParamsCarregados = false;
}

// Prefers the key of the exact version, then the highest one below it, then the plain service
// name. Asked for 3.00 with just X_1.00 and X_2.00 in the section, it takes X_2.00 and versao
// becomes 2; with version 0 no suffixed key qualifies. When the section does not exist, url comes
// back empty and versao is left alone.
void TLumoDFe::LerServicoChaveDeParams(const std::string& sessao, const std::string& servico, double& versao,
                                       std::string& url) {
    CarregarParams();
    url.clear();
    if (!FParams.SecaoExiste(sessao)) return;
    const double pedida = versao;
    const std::string prefixo = MaiusculasAscii(servico + "_");
    const std::string chave = prefixo + VersaoParaTexto(pedida);
    std::string escolhida;
    double encontrada = 0;
    if (pedida > 0 && !FParams.LerTexto(sessao, chave).empty()) {
        escolhida = chave;
        encontrada = pedida;
    } else {
        for (const auto& nome : FParams.Chaves(sessao)) {
            const std::string maiusculo = MaiusculasAscii(nome);
            if (maiusculo.rfind(prefixo, 0) != 0) continue;
            const double v = TextoParaVersao(maiusculo.substr(prefixo.size()));
            if (v > encontrada && v <= pedida) {
                encontrada = v;
                escolhida = nome;
            }
        }
    }
    versao = encontrada;
    url = FParams.LerTexto(sessao, encontrada > 0 ? escolhida : servico);
}

void TLumoDFe::LerDeParams(const std::string& sessao, const std::string& servico, double& versao, std::string& valor) {
    LerServicoChaveDeParams(sessao, servico, versao, valor);
}

void TLumoDFe::LerServicoDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                                  const std::string& servico, double& versao, std::string& url) {
    std::string servicoWsdl, soapAction;
    LerServicoDeParams(modelo, UF, ambiente, servico, versao, url, servicoWsdl, soapAction);
}

void TLumoDFe::LerServicoDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                                  const std::string& servico, double& versao, std::string& url,
                                  std::string& servicoWsdl, std::string& soapAction) {
    if (modelo.empty()) throw ELumoDFeException("ModeloDFe não pode ser vazio");
    if (UF.empty()) throw ELumoDFeException("UF não pode ser vazia");
    const double pedida = versao;
    std::string sessao = modelo + "_" + UF + "_" + (ambiente == TkmrTipoAmbiente::taProducao ? "P" : "H");
    double versaoSecao = pedida;
    const auto lerNaSecao = [&] {
        // Starts again from the requested version in each section, so a lower one found in the
        // previous section does not become the ceiling here.
        versaoSecao = pedida;
        LerServicoChaveDeParams(sessao, servico, versaoSecao, url);
        for (auto [chave, destino] : {std::pair{"WSDL", &servicoWsdl}, std::pair{"SoapAction", &soapAction}}) {
            double v = pedida;
            destino->clear();
            if (const std::string secao = FParams.LerTexto(sessao, chave); !secao.empty())
                LerDeParams(secao, servico, v, *destino);
        }
    };
    lerNaSecao();
    const std::string& recurso = FConfiguracoes->WebServices().ResourceName;
    std::string visitadas;
    // Follows Usar until a section gives the address. lerNaSecao reads the namespace and action
    // along with it, so the three come from the same starting section; a section that is missing,
    // or has neither address nor Usar, ends in an exception.
    while (url.empty()) {
        if (visitadas.find(sessao) != std::string::npos)
            throw ELumoDFeException("Redirecionamento circular detectado: Sessão \"" + sessao + "\" no arquivo \"" +
                                    recurso + "\"");
        visitadas += ";" + sessao;
        if (!FParams.SecaoExiste(sessao))
            throw ELumoDFeException("Sessão \"" + sessao + "\", não encontrada no arquivo \"" + recurso + "\"");
        const std::string usar = FParams.LerTexto(sessao, "Usar");
        if (usar.empty())
            throw ELumoDFeException("URL para o serviço \"" + servico + "\" não encontrada na sessão \"" + sessao +
                                    "\" no arquivo \"" + recurso + "\"");
        sessao = usar;
        lerNaSecao();
    }
    // The schema decides first, then the table, then the request: asked for 3.00, with key 1.00 in
    // the table and a 3.00 schema file, versao ends as 3. LocalizarSchema throws when the folder
    // holds no schema at all, so even an address lookup depends on PathSchemas.
    double versaoSchema = pedida;
    if (LocalizarSchema(SchemaDoServico(servico), versaoSchema).empty()) versaoSchema = 0;
    versao = versaoSchema > 0 ? versaoSchema : (versaoSecao > 0 ? versaoSecao : pedida);
}

double TLumoDFe::LerVersaoDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                                   const std::string& servico, double versaoBase) {
    std::string url;
    LerServicoDeParams(modelo, UF, ambiente, servico, versaoBase, url);
    return versaoBase;
}

std::string TLumoDFe::LerURLDeParams(const std::string& modelo, const std::string& UF, TkmrTipoAmbiente ambiente,
                                     const std::string& servico, double versaoBase) {
    std::string url;
    LerServicoDeParams(modelo, UF, ambiente, servico, versaoBase, url);
    return url;
}

}  // namespace lumo
