#include "app/ConsoleServicos.h"

#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "app/Conectar.h"

namespace lumo::app {

namespace {

// Cores de XML: marcas, nomes de atributo e valores.
class TRealceXml : public QSyntaxHighlighter {
  public:
    explicit TRealceXml(QTextDocument* documento) : QSyntaxHighlighter(documento) {
        FMarca.setForeground(QColor(20, 70, 160));
        FMarca.setFontWeight(QFont::Bold);
        FAtributo.setForeground(QColor(140, 60, 0));
        FValor.setForeground(QColor(0, 120, 40));
    }

  protected:
    void highlightBlock(const QString& texto) override {
        static const QRegularExpression marca(R"(</?[\w:.-]+|/?>)"), atributo(R"([\w:.-]+(?==))"), valor(R"("[^"]*")");
        for (const auto& [expressao, formato] :
             {std::pair{&marca, &FMarca}, {&atributo, &FAtributo}, {&valor, &FValor}})
            for (auto i = expressao->globalMatch(texto); i.hasNext();) {
                const auto achado = i.next();
                setFormat(static_cast<int>(achado.capturedStart()), static_cast<int>(achado.capturedLength()),
                          *formato);
            }
    }

  private:
    QTextCharFormat FMarca, FAtributo, FValor;
};

// O XML com recuo, para ler; o texto como veio quando não é XML.
QString Recuado(const QString& xml) {
    QXmlStreamReader leitor(xml);
    leitor.setNamespaceProcessing(false);  // os nomes e xmlns como vieram, sem prefixos inventados
    QString saida;
    QXmlStreamWriter escritor(&saida);
    escritor.setAutoFormatting(true);
    escritor.setAutoFormattingIndent(2);
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.tokenType() != QXmlStreamReader::StartDocument) escritor.writeCurrentToken(leitor);
    }
    return leitor.hasError() ? xml : saida;
}

QPlainTextEdit* Texto(QWidget* pai, const char* nome) {
    auto* texto = new QPlainTextEdit(pai);
    texto->setObjectName(nome);
    texto->setReadOnly(true);
    return texto;
}

void Mostrar(QPlainTextEdit* texto, const QString& valor) {
    if (texto->toPlainText() != valor) texto->setPlainText(valor);
}

}  // namespace

TConsoleServicos::TConsoleServicos(TConsole& console, TFluxos& fluxos, IDialogos& dialogos, QWidget* pai)
    : QWidget(pai), FConsole(console), FFluxos(fluxos), FDialogos(dialogos) {
    setObjectName("ConsoleServicos");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grade = new QGridLayout;
    MontarBotoes(grade);
    layout->addLayout(grade);
    FNaoEncerrados = new QTableWidget(0, 3, this);
    FNaoEncerrados->setObjectName("gradeNaoEncerrados");
    FNaoEncerrados->setHorizontalHeaderLabels({"Chave", "Protocolo", ""});
    FNaoEncerrados->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    FNaoEncerrados->verticalHeader()->hide();
    FNaoEncerrados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FNaoEncerrados->setMaximumHeight(120);
    FNaoEncerrados->hide();
    layout->addWidget(FNaoEncerrados);
    MontarRespostas();
    layout->addWidget(FAbas, 1);
    Atualizar();
}

void TConsoleServicos::MontarBotoes(QGridLayout* grade) {
    TConsole& c = FConsole;
    TFluxos& f = FFluxos;
    const std::tuple<const char*, const char*, std::function<void()>> botoes[] = {
        {"btnStatusServ", "Status Serviço", [&c] { c.StatusServico(); }},
        {"btnGerarMDFe", "Gerar MDFe", [&c] { c.GerarMDFe(); }},
        {"btnValidarXML", "Validar XML", [&c] { c.ValidarXML(); }},
        {"btnCriarEnviar", "Criar e Enviar", [&f] { f.CriarEEnviar(); }},
        {"btnConsultarRecibo", "Consultar Recibo Lote", [&c] { c.ConsultarRecibo(); }},
        {"btnConsultar", "Consultar carregando XML", [&c] { c.ConsultarXML(); }},
        {"btnConsultarChave", "Consultar pela Chave", [&c] { c.ConsultarChave(); }},
        {"btnEncerramento", "Encerramento", [&f] { f.Encerramento(); }},
        {"btnCancelamento", "Cancelamento", [&f] { f.Cancelamento(); }},
        {"btnImprimir", "Imprimir DAMDFe", [&c] { c.ImprimirDAMDFe(); }},
        {"btnGerarPDF", "Gerar PDF", [&c] { c.GerarPDF(); }},
        {"btnEnviarMDFeEmail", "Enviar MDF-e Email", [&c] { c.EnviarMDFeEmail(); }},
        {"btnImprimirEvento", "Imprimir Evento", [&c] { c.ImprimirEvento(); }},
        {"btnGerarPDFEvento", "Gerar PDF Evento", [&c] { c.GerarPDFEvento(); }},
        {"btnEnviarEventoEmail", "Enviar Evento Email", [&c] { c.EnviarEventoEmail(); }},
        {"btnAdicionarProtocolo", "Adicionar Protocolo ao XML", [&f] { f.AdicionarProtocolo(); }},
        {"Button1", "Consultar Não Encerrados", [&c] { c.ConsultarNaoEncerrados(); }},
    };
    int i = 0;
    for (const auto& [nome, texto, acao] : botoes) {
        auto* botao = new QPushButton(texto, this);
        botao->setObjectName(nome);
        botao->setAutoDefault(false);
        Conectar(botao, &QPushButton::clicked, this, FDialogos, [this, acao] {
            acao();
            Atualizar();
        });
        grade->addWidget(botao, i / 3, i % 3);
        ++i;
    }
}

void TConsoleServicos::MontarRespostas() {
    FAbas = new QTabWidget(this);
    FAbas->setObjectName("pgRespostas");
    FResp = Texto(FAbas, "MemoResp");
    FXml = Texto(FAbas, "WBResposta");
    FXml->setLineWrapMode(QPlainTextEdit::NoWrap);
    new TRealceXml(FXml->document());  // filho do documento
    FLog = Texto(FAbas, "memoLog");
    auto* arvore = new QTreeWidget(FAbas);  // "MDFe": a aba fica, com a árvore vazia
    arvore->setObjectName("trvwMDFe");
    arvore->setHeaderHidden(true);
    FRespWS = Texto(FAbas, "memoRespWS");
    FDados = Texto(FAbas, "MemoDados");
    FAbas->addTab(FResp, "Respostas");
    FAbas->addTab(FXml, "XML Resposta");
    FAbas->addTab(FLog, "Log");
    FAbas->addTab(arvore, "MDFe");
    FAbas->addTab(FRespWS, "Retorno Completo WS");
    FAbas->addTab(FDados, "Dados");
}

void TConsoleServicos::AtualizarNaoEncerrados() {
    const auto& lista = FConsole.NaoEncerrados();
    FNaoEncerrados->setRowCount(static_cast<int>(lista.size()));
    for (int linha = 0; linha < static_cast<int>(lista.size()); ++linha) {
        const std::string chave = lista[static_cast<std::size_t>(linha)].Chave;
        FNaoEncerrados->setItem(linha, 0, new QTableWidgetItem(QString::fromStdString(chave)));
        FNaoEncerrados->setItem(
            linha, 1, new QTableWidgetItem(QString::fromStdString(lista[static_cast<std::size_t>(linha)].nProt)));
        auto* encerrar = new QPushButton("Encerrar", FNaoEncerrados);
        encerrar->setObjectName(QString::fromStdString("encerrar-" + chave));
        Conectar(encerrar, &QPushButton::clicked, this, FDialogos, [this, chave] {
            FConsole.EncerrarNaoEncerrado(chave);
            Atualizar();
        });
        FNaoEncerrados->setCellWidget(linha, 2, encerrar);
    }
    FNaoEncerrados->setVisible(!lista.empty());
}

void TConsoleServicos::Atualizar() {
    const TRespostas& r = FFluxos.Respostas;
    Mostrar(FResp, r.MemoResp);
    Mostrar(FRespWS, r.memoRespWS);
    Mostrar(FLog, r.memoLog.join('\n'));
    Mostrar(FDados, r.MemoDados.join('\n'));
    if (r.XmlResposta != FXmlMostrado) {
        FXmlMostrado = r.XmlResposta;
        QFile arquivo(QString::fromStdString(r.XmlResposta));
        Mostrar(FXml, arquivo.open(QIODevice::ReadOnly) ? Recuado(QString::fromUtf8(arquivo.readAll())) : QString());
    }
    if (FAbas->currentIndex() != r.Aba) FAbas->setCurrentIndex(r.Aba);
    AtualizarNaoEncerrados();
    for (auto* botao : findChildren<QPushButton*>()) botao->setEnabled(!FFluxos.Ocupado());
}

}  // namespace lumo::app
