#include "report/DAMDFeRL.h"

#include <QBuffer>
#include <QFile>
#include <filesystem>
#include <system_error>

#include "core/Excecoes.h"
#include "core/Pastas.h"
#include "core/Texto.h"
#include "document/ChaveAcesso.h"
#include "document/EventoMDFe.h"
#include "document/MDFe.h"
#include "engine/Configuracoes.h"
#include "engine/LumoMDFe.h"
#include "engine/Manifestos.h"
#include "engine/ServicosEmbutidos.h"
#include "report/DAMDFeRetrato.h"
#include "report/Desenho.h"
#include "report/Formatacao.h"
#include "report/MarcaDePrevia.h"
#include "report/detalhe/EventoRetrato.h"
#include "report/detalhe/Impressao.h"

namespace lumo {

namespace fs = std::filesystem;

namespace {

TMetadadosPDF MetadadosDAMDFe(const TMDFe& mdfe, const std::string& sistema) {
    const auto numero = FormatarNumeroNove(mdfe.Ide.nMDF);
    return {QString::fromStdString("DAMDFe - MDFe nº " + numero),
            QString::fromStdString("Número:" + numero + "; Data de emissão: " + mdfe.Ide.dhEmi.Formatar("dd/mm/yyyy") +
                                   "; CNPJ: " + mdfe.emit.CNPJCPF),
            QString::fromStdString(sistema)};
}

TMetadadosPDF MetadadosEvento(const TInfEventoCollectionItem& e, const std::string& sistema) {
    const auto& r = e.RetInfEvento;
    return {QString::fromStdString("DAMDFe EVENTO - MDFe " + r.chMDFe),
            QString::fromStdString("Número: " + FormatarNumeroNove(r.nSeqEvento) + "; Data de emissão: " +
                                   r.dhRegEvento.Formatar("dd/mm/yyyy") + "; CNPJ: " + e.InfEvento.CNPJCPF),
            QString::fromStdString(sistema)};
}

}  // namespace

std::vector<TMDFe*> TLumoMDFeDAMDFeRL::Manifestos(TMDFe* mdfe) const {
    if (mdfe) return {mdfe};
    std::vector<TMDFe*> lista;
    if (LumoMDFe())
        for (int i = 0; i < LumoMDFe()->Manifestos().Count(); ++i)
            lista.push_back(&LumoMDFe()->Manifestos().Items(i).MDFe());
    return lista;
}

std::vector<TLumoMDFeDAMDFeRL::TEventoImpresso> TLumoMDFeDAMDFeRL::Eventos(TMDFe* mdfe) const {
    if (!LumoMDFe()) throw ELumoDFeException("Componente LumoMDFe não associado.");
    const auto carregados = Manifestos(nullptr);
    std::vector<TEventoImpresso> lista;
    for (const auto& evento : LumoMDFe()->EventoMDFe().Evento) {
        const TMDFe* par = mdfe;
        if (!mdfe)
            for (const auto* m : carregados)
                if (LimparChave(m->infMDFe.Id) == LimparChave(evento.InfEvento.chMDFe)) par = m;
        lista.push_back({&evento, par});
    }
    return lista;
}

std::string TLumoMDFeDAMDFeRL::Portal(const TMDFe& mdfe) const {
    if (!EnderecoConsulta.empty()) return EnderecoConsulta;
    std::string url;
    if (LumoMDFe()) {
        try {
            url = LumoMDFe()->GetURLConsulta(mdfe.Ide.cUF, mdfe.Ide.tpAmb, mdfe.infMDFe.versao);
        } catch (const ELumoDFeException&) {
            // motor sem tabela de serviços configurada: vale o portal padrão
        }
    }
    return url.empty() ? kURLConsultaMDFe : url;
}

// Sem protocolo (nem o dado no lugar dele) o manifesto não foi autorizado: o que sai é uma
// prévia. O de contingência vale sem protocolo até ser transmitido.
TPaginas TLumoMDFeDAMDFeRL::PaginasDAMDFe(const TMDFe& mdfe) const {
    TfrlDAMDFeRLRetrato layout(mdfe, *this, Portal(mdfe));
    TPaginas paginas = layout.Relatorio().Preparar();
    if (mdfe.procMDFe.nProt.empty() && Protocolo.empty() && !EmContingenciaSemProtocolo(mdfe))
        MarcarComoPrevia(paginas);
    return paginas;
}

TPaginas TLumoMDFeDAMDFeRL::PaginasEvento(const TEventoImpresso& e) const {
    TfrmMDFeDAEventoRLRetrato layout(*e.Evento, e.MDFe, *this);
    TPaginas paginas = layout.Relatorio().Preparar();
    if (e.Evento->RetInfEvento.nProt.empty()) MarcarComoPrevia(paginas);
    return paginas;
}

void TLumoMDFeDAMDFeRL::Imprimir(const TPaginas& paginas, const TMetadadosPDF& metadados) const {
    TOpcoesImpressao opcoes;
    opcoes.Previa = MostraPreview;
    opcoes.DialogoImpressao = PrintDialog && MostraSetup && !MostraPreview;
    opcoes.Progresso = MostraStatus;
    opcoes.Impressora = QString::fromStdString(Impressora);
    opcoes.Copias = NumCopias;
    opcoes.ArquivoSaida = QString::fromStdString(ArquivoImpressao);
    opcoes.Metadados = metadados;
    if (EscolherArquivoPDF)
        opcoes.EscolherArquivoPDF = [this](const QString& sugestao) {
            return QString::fromStdString(EscolherArquivoPDF(sugestao.toStdString()));
        };
    lumo::Imprimir(paginas, opcoes);
}

void TLumoMDFeDAMDFeRL::ImprimirDAMDFe(TMDFe* mdfe) {
    const auto lista = Manifestos(mdfe);
    if (lista.empty()) throw ELumoDFeException("Nenhum relatorio foi inicializado.");
    TPaginas trabalho;
    for (const auto* m : lista) {
        auto paginas = PaginasDAMDFe(*m);
        std::move(paginas.begin(), paginas.end(), std::back_inserter(trabalho));
    }
    Imprimir(trabalho, MetadadosDAMDFe(*lista.front(), Sistema));
}

std::string TLumoMDFeDAMDFeRL::NomePDF(const std::string& padrao) const {
    std::string pasta = PathPDF();
    if (UsaSeparadorPathPDF && LumoMDFe() && LumoMDFe()->Manifestos().Count() > 0) {
        auto& arquivos = LumoMDFe()->Configuracoes().Arquivos();
        const auto& m = LumoMDFe()->Manifestos().Items(0).MDFe();
        const auto data = arquivos.EmissaoPathMDFe ? m.Ide.dhEmi : AgoraDaImpressao();
        pasta = arquivos.GetPath(pasta, "", m.emit.CNPJCPF, m.emit.IE, data, "MDFe");
    }
    std::string nome = Aparar(NomeDocumento).empty() ? padrao : Aparar(NomeDocumento);
    if (fs::path(nome).extension().empty()) nome += ".pdf";
    if (fs::path(nome).has_parent_path()) return nome;
    return ComBarra(pasta) + nome;
}

std::string TLumoMDFeDAMDFeRL::GravarArquivoPDF(const TPaginas& paginas, const std::string& nome,
                                                const TMetadadosPDF& m) const {
    if (Aparar(nome).empty()) throw ELumoDFeException("Erro ao gerar PDF. Arquivo não informado");
    fs::path caminho(nome);
    if (!caminho.has_parent_path()) caminho = fs::path(PastaDoPrograma()) / caminho;
    std::error_code erro;
    fs::create_directories(caminho.parent_path(), erro);
    if (!fs::is_directory(caminho.parent_path()))
        throw ELumoDFeException("Erro ao gerar PDF. Diretório: " + caminho.parent_path().string() +
                                " não pode ser criado");
    QFile arquivo(QString::fromStdString(caminho.string()));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ELumoDFeException("Erro ao gerar PDF: " + arquivo.errorString().toStdString());
    GravarPDF(paginas, arquivo, m);
    return caminho.string();
}

void TLumoMDFeDAMDFeRL::ImprimirDAMDFePDF(TMDFe* mdfe) {
    FArquivoPDF.clear();
    for (const auto* m : Manifestos(mdfe))
        FArquivoPDF = GravarArquivoPDF(PaginasDAMDFe(*m), NomePDF(LimparChave(m->infMDFe.Id) + "-mdfe.pdf"),
                                       MetadadosDAMDFe(*m, Sistema));
}

void TLumoMDFeDAMDFeRL::ImprimirDAMDFePDF(std::ostream& saida, TMDFe* mdfe) {
    // Cada manifesto substitui o anterior: o fluxo recebe só o último.
    QByteArray ultimo;
    for (const auto* m : Manifestos(mdfe)) {
        ultimo.clear();
        QBuffer buffer(&ultimo);
        buffer.open(QIODevice::WriteOnly);
        GravarPDF(PaginasDAMDFe(*m), buffer, MetadadosDAMDFe(*m, Sistema));
    }
    saida.write(ultimo.constData(), ultimo.size());
    saida.flush();
}

void TLumoMDFeDAMDFeRL::ImprimirEVENTO(TMDFe* mdfe) {
    for (const auto& e : Eventos(mdfe)) Imprimir(PaginasEvento(e), MetadadosEvento(*e.Evento, Sistema));
}

void TLumoMDFeDAMDFeRL::ImprimirEVENTOPDF(TMDFe* mdfe) {
    FArquivoPDF.clear();
    for (const auto& e : Eventos(mdfe)) {
        const auto nome =
            GravarArquivoPDF(PaginasEvento(e), NomePDF(LimparChave(e.Evento->InfEvento.Id) + "-procEventoMDFe.pdf"),
                             MetadadosEvento(*e.Evento, Sistema));
        FArquivoPDF += (FArquivoPDF.empty() ? "" : "\r\n") + nome;
    }
}

}  // namespace lumo
