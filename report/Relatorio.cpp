#include "report/Relatorio.h"

#include <QFile>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "report/detalhe/CodigosBarras.h"

namespace lumo {

namespace {

// Medidas de texto em pixels de relatório, iguais em qualquer saída.
const QPaintDevice& DispositivoDeMedida() {
    static const QImage dispositivo = [] {
        QImage imagem(1, 1, QImage::Format_Mono);
        const int pontosPorMetro = static_cast<int>(std::lround(kPixelsPorPolegada / 0.0254));
        imagem.setDotsPerMeterX(pontosPorMetro);
        imagem.setDotsPerMeterY(pontosPorMetro);
        return imagem;
    }();
    return dispositivo;
}

QFontMetricsF Metricas(const TFonte& fonte) {
    return QFontMetricsF(fonte.ParaDispositivo(), &DispositivoDeMedida());
}

// Quebra gulosa nas palavras; uma palavra maior que a linha é cortada por caractere.
void QuebrarParagrafo(const QString& paragrafo, const QFontMetricsF& m, double largura, QStringList& saida) {
    if (m.horizontalAdvance(paragrafo) <= largura) {
        saida << paragrafo;
        return;
    }
    QString linha;
    for (const QString& palavra : paragrafo.split(' ')) {
        const QString tentativa = linha.isEmpty() ? palavra : linha + ' ' + palavra;
        if (m.horizontalAdvance(tentativa) <= largura) {
            linha = tentativa;
            continue;
        }
        if (!linha.isEmpty()) saida << linha;
        linha = palavra;
        while (m.horizontalAdvance(linha) > largura && linha.size() > 1) {
            int corte = linha.size() - 1;
            while (corte > 1 && m.horizontalAdvance(linha.left(corte)) > largura) --corte;
            saida << linha.left(corte);
            linha = linha.mid(corte);
        }
    }
    saida << linha;
}

}  // namespace

double LarguraTexto(const TFonte& fonte, const QString& texto) {
    return Metricas(fonte).horizontalAdvance(texto);
}

namespace {

TItemPagina Caixa(QRectF area, QColor fundo, QColor moldura) {
    TItemPagina item;
    item.Tipo = TItemPagina::TTipo::Caixa;
    item.Area = area;
    item.Fundo = fundo;
    item.Moldura = moldura;
    return item;
}

}  // namespace

QFont TFonte::ParaDispositivo(double dpi) const {
    QFont fonte(Familia);
    fonte.setStyleHint(QFont::SansSerif);
    fonte.setHintingPreference(QFont::PreferNoHinting);
    // Sem ligaduras: o texto do PDF continua pesquisável e copiável ("fiscal", não "ﬁscal").
    fonte.setStyleStrategy(QFont::PreferNoShaping);
    fonte.setPointSizeF(Pontos * kPixelsPorPolegada / dpi);
    fonte.setBold(Negrito);
    return fonte;
}

// ---- controles ------------------------------------------------------------------

TItemPagina TRotulo::Item(QPointF origem) const {
    TItemPagina item;
    item.Area = Area.translated(origem);
    item.Texto = Texto;
    item.Fonte = Fonte;
    item.Cor = Cor;
    item.Fundo = Fundo;
    item.Alinhamento = Alinhamento;
    return item;
}

void TRotulo::Emitir(TPaginaPreparada& pagina, QPointF origem, int) const {
    pagina.Itens.push_back(Item(origem));
}

void TInfoPagina::Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const {
    auto item = Item(origem);
    item.Texto = QString::number(numeroPagina);
    item.InfoPagina = true;
    pagina.Itens.push_back(std::move(item));
}

double TMemo::AlturaLinha() const {
    return Metricas(Fonte).lineSpacing();
}

QStringList TMemo::LinhasQuebradas() const {
    const auto m = Metricas(Fonte);
    QStringList saida;
    for (const QString& linha : Linhas)
        for (const QString& paragrafo : linha.split('\n')) QuebrarParagrafo(paragrafo, m, Area.width(), saida);
    return saida;
}

void TMemo::EmitirLinhas(TPaginaPreparada& pagina, QPointF origem, const QStringList& linhas, int de, int ate) const {
    const double altura = AlturaLinha();
    for (int i = de; i < ate; ++i) {
        TItemPagina item;
        item.Area = QRectF(origem.x(), origem.y() + (i - de) * altura, Area.width(), altura);
        item.Texto = linhas[i];
        item.Fonte = Fonte;
        item.Cor = Cor;
        item.Alinhamento = Alinhamento | Qt::AlignVCenter;
        pagina.Itens.push_back(std::move(item));
    }
}

void TMemo::Emitir(TPaginaPreparada& pagina, QPointF origem, int) const {
    const auto linhas = LinhasQuebradas();
    const int cabem = AutoAjuste ? static_cast<int>(linhas.size())
                                 : std::min<int>(linhas.size(), static_cast<int>(Area.height() / AlturaLinha()));
    EmitirLinhas(pagina, Area.topLeft() + origem, linhas, 0, cabem);
}

void TImagem::Emitir(TPaginaPreparada& pagina, QPointF origem, int) const {
    if (Imagem.isNull()) return;
    const QRectF area = Area.translated(origem);
    QRectF alvo = area;
    if (Proporcional || !Esticar) {
        const QSizeF tamanho =
            Proporcional ? QSizeF(Imagem.size()).scaled(area.size(), Qt::KeepAspectRatio) : QSizeF(Imagem.size());
        alvo = QRectF(area.topLeft(), tamanho);
        if (Centralizar) alvo.moveCenter(area.center());
    }
    TItemPagina item;
    item.Tipo = TItemPagina::TTipo::Imagem;
    item.Area = alvo;
    item.Imagem = Imagem;
    pagina.Itens.push_back(std::move(item));
}

bool TImagem::Carregar(const std::string& arquivoOuDados) {
    const QString nome = QString::fromStdString(arquivoOuDados);
    QImage imagem;
    // Um nome de arquivo é curto; bytes de imagem não passam por nome.
    if (!arquivoOuDados.empty() && arquivoOuDados.size() < 4096 && QFile::exists(nome))
        imagem.load(nome);
    else
        imagem.loadFromData(QByteArray::fromStdString(arquivoOuDados));
    Imagem = imagem;
    return !Imagem.isNull();
}

void TCodigoBarras128::Emitir(TPaginaPreparada& pagina, QPointF origem, int) const {
    if (Digitos.empty()) return;
    TItemPagina item;
    item.Tipo = TItemPagina::TTipo::Imagem;
    item.Area = Area.translated(origem);
    item.Imagem = ImagemCode128(Digitos);
    pagina.Itens.push_back(std::move(item));
}

void TPainel::Emitir(TPaginaPreparada& pagina, QPointF origem, int) const {
    pagina.Itens.push_back(Caixa(Area.translated(origem), Fundo, Moldura));
}

// ---- bandas -----------------------------------------------------------------------

const TMemo* TBanda::MemoCrescente() const {
    for (const auto& c : FControles)
        if (const auto* memo = dynamic_cast<const TMemo*>(c.get()); memo && memo->Visivel && memo->AutoAjuste)
            return memo;
    return nullptr;
}

double TBanda::AlturaFinal() const {
    const TMemo* memo = MemoCrescente();
    if (!memo) return Altura;
    const double folga = std::max(0.0, Altura - memo->Area.bottom());
    return std::max(Altura, memo->Area.top() + memo->LinhasQuebradas().size() * memo->AlturaLinha() + folga);
}

// ---- relatório ------------------------------------------------------------------------

TBanda& TRelatorio::NovaBanda(TTipoBanda tipo, double altura) {
    FBandas.push_back(std::make_unique<TBanda>(tipo, altura));
    return *FBandas.back();
}

double TRelatorio::LarguraUtil() const {
    return TamanhoDaFolha(Paisagem).width() - MilimetrosParaPixels(MargemEsquerda) -
           MilimetrosParaPixels(MargemDireita);
}

double TRelatorio::Limite() const {
    double rodapes = 0;
    for (const auto& b : FBandas)
        if (b->Tipo == TTipoBanda::Rodape && b->Habilitada) rodapes += b->Altura;
    return TamanhoDaFolha(Paisagem).height() - MilimetrosParaPixels(MargemInferior) - rodapes;
}

bool TRelatorio::Liberar(TBanda& banda) {
    if (!banda.Habilitada) return false;
    bool imprimir = true;
    if (banda.AntesDeImprimir) banda.AntesDeImprimir(banda, imprimir);
    return imprimir && banda.Habilitada;
}

void TRelatorio::Emitir(const TBanda& banda, double altura, bool comMemo) {
    auto& pagina = FPaginas.back();
    const QPointF origem(Esquerda(), FY);
    const TMemo* memo = comMemo ? nullptr : banda.MemoCrescente();
    for (const auto& c : banda.Controles())
        if (c->Visivel && c.get() != memo) c->Emitir(pagina, origem, PaginaAtual());
    EmitirBordas(banda.Bordas, altura);
}

void TRelatorio::TirarMolduras() {
    for (auto& banda : FBandas) {
        banda->Bordas = {};
        for (const auto& controle : banda->Controles()) controle->TirarMoldura();
    }
}

void TRelatorio::EmitirBordas(const TBordas& b, double altura) {
    auto& itens = FPaginas.back().Itens;
    const QPointF origem(Esquerda(), FY);
    const double largura = LarguraUtil();
    const auto linha = [&](QPointF de, QSizeF tamanho) {
        itens.push_back(Caixa({de, tamanho}, Qt::transparent, Qt::black));
    };
    if (b.Superior) linha(origem, QSizeF(largura, 0));
    if (b.Inferior) linha(origem + QPointF(0, altura), QSizeF(largura, 0));
    if (b.Esquerda) linha(origem, QSizeF(0, altura));
    if (b.Direita) linha(origem + QPointF(largura, 0), QSizeF(0, altura));
}

void TRelatorio::AbrirPagina() {
    FPaginas.emplace_back();
    FPaginas.back().Paisagem = Paisagem;
    FY = MilimetrosParaPixels(MargemSuperior);
    for (const auto tipo : {TTipoBanda::Cabecalho, TTipoBanda::CabecalhoColuna})
        for (const auto& b : FBandas) {
            if (b->Tipo != tipo || !Liberar(*b)) continue;
            const double altura = b->AlturaFinal();
            Emitir(*b, altura, true);
            FY += altura;
            if (b->DepoisDeImprimir) b->DepoisDeImprimir(*b);
        }
}

void TRelatorio::FecharPagina() {
    ImprimirBandas(TTipoBanda::RodapeColuna);
    std::vector<TBanda*> rodapes;
    double total = 0;
    for (const auto& b : FBandas)
        if (b->Tipo == TTipoBanda::Rodape && Liberar(*b)) {
            rodapes.push_back(b.get());
            total += b->Altura;
        }
    FY = TamanhoDaFolha(Paisagem).height() - MilimetrosParaPixels(MargemInferior) - total;
    for (auto* b : rodapes) {
        Emitir(*b, b->Altura, true);
        FY += b->Altura;
        if (b->DepoisDeImprimir) b->DepoisDeImprimir(*b);
    }
}

void TRelatorio::ImprimirBandas(TTipoBanda tipo) {
    for (const auto& b : FBandas)
        if (b->Tipo == tipo) ImprimirBanda(*b);
}

void TRelatorio::ImprimirBanda(TBanda& banda) {
    if (!Liberar(banda)) return;
    const double altura = banda.AlturaFinal();
    if (FY + altura > Limite()) {
        if (const TMemo* memo = banda.MemoCrescente()) {
            ImprimirDividida(banda, *memo);
            if (banda.DepoisDeImprimir) banda.DepoisDeImprimir(banda);
            return;
        }
        FecharPagina();
        AbrirPagina();
    }
    Emitir(banda, altura, true);
    FY += altura;
    if (banda.DepoisDeImprimir) banda.DepoisDeImprimir(banda);
}

// Enche o resto da página e continua nas seguintes: a primeira parte leva os controles
// da banda e o início do memo; as outras, só linhas do memo.
void TRelatorio::ImprimirDividida(TBanda& banda, const TMemo& memo) {
    const QStringList linhas = memo.LinhasQuebradas();
    const double alturaLinha = memo.AlturaLinha();
    const double folga = std::max(0.0, banda.Altura - memo.Area.bottom());
    const int total = static_cast<int>(linhas.size());
    int feitas = 0;
    bool primeira = true;
    while (primeira || feitas < total) {
        const double cabeca = primeira ? memo.Area.top() : 0;
        int cabem = static_cast<int>(std::floor((Limite() - FY - cabeca) / alturaLinha));
        if (cabem < 1) {
            const double inicioDaPagina = FY;
            FecharPagina();
            AbrirPagina();
            if (FY < inicioDaPagina) continue;
            cabem = 1;  // nem uma linha cabe numa página nova: segue assim mesmo
        }
        const int parte = std::min(cabem, total - feitas);
        const bool ultima = feitas + parte == total;
        const double altura = cabeca + parte * alturaLinha + (ultima ? folga : 0);
        if (primeira)
            Emitir(banda, altura, false);
        else
            EmitirBordas(banda.Bordas, altura);
        memo.EmitirLinhas(FPaginas.back(), QPointF(Esquerda() + memo.Area.left(), FY + cabeca), linhas, feitas,
                          feitas + parte);
        FY += altura;
        feitas += parte;
        primeira = false;
    }
}

TPaginas TRelatorio::Preparar() {
    FPaginas.clear();
    if (AntesDeImprimir) AntesDeImprimir();
    AbrirPagina();
    ImprimirBandas(TTipoBanda::Titulo);
    for (int r = 1; AoLerRegistro ? AoLerRegistro(r) : r == 1; ++r) {
        ImprimirBandas(TTipoBanda::Detalhe);
        for (const auto& b : FBandas) {
            if (b->Tipo != TTipoBanda::SubDetalhe) continue;
            for (int s = 1; b->AoLerRegistro ? b->AoLerRegistro(s) : s == 1; ++s) ImprimirBanda(*b);
        }
    }
    ImprimirBandas(TTipoBanda::Resumo);
    FecharPagina();
    const QString total = QString::number(PaginaAtual());
    for (auto& pagina : FPaginas)
        for (auto& item : pagina.Itens)
            if (item.InfoPagina) item.Texto += " / " + total;
    return std::move(FPaginas);
}

}  // namespace lumo
