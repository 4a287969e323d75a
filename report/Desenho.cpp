/*
 * Paints prepared pages onto a Qt paged device and uses the same path to write PDF files.
 * GravarPDF sets up a QPdfWriter and hands it to DesenharPaginas, which scales the painter from
 * report pixels to the device and draws the items in their stored order, so later ones cover
 * earlier ones. DesenharPaginas needs a painter already active on the device it is given.
 */
#include "report/Desenho.h"

#include <QPdfWriter>

#include "core/Excecoes.h"

namespace lumo {

namespace {

void DesenharItem(QPainter& pintor, const TItemPagina& item, double dpi) {
    using T = TItemPagina::TTipo;
    switch (item.Tipo) {
        case T::Caixa:
            pintor.setPen(item.Moldura.alpha() ? QPen(item.Moldura, 0.75) : QPen(Qt::NoPen));
            pintor.setBrush(item.Fundo.alpha() ? QBrush(item.Fundo) : QBrush(Qt::NoBrush));
            // A box without width or height stands for a rule: its two corners then share a
            // coordinate, so the diagonal is a straight line.
            if (item.Area.width() == 0 || item.Area.height() == 0)
                pintor.drawLine(item.Area.topLeft(), item.Area.bottomRight());
            else
                pintor.drawRect(item.Area);
            break;
        case T::Imagem:
            pintor.drawImage(item.Area, item.Imagem);
            break;
        case T::Texto:
            if (item.Fundo.alpha()) pintor.fillRect(item.Area, item.Fundo);
            pintor.setPen(item.Cor);
            pintor.setFont(item.Fonte.ParaDispositivo(dpi));
            if (item.Rotacao == 0) {
                pintor.drawText(item.Area, item.Alinhamento, item.Texto);
                break;
            }
            pintor.save();
            // Rotation turns around the painter's origin, so the origin moves to the centre of the
            // area and the rectangle is rebuilt around it: 100 by 20 becomes (-50, -10) to (50,
            // 10). The save and restore keep this away from the next items.
            pintor.translate(item.Area.center());
            pintor.rotate(item.Rotacao);
            pintor.drawText(QRectF(QPointF(-item.Area.width() / 2, -item.Area.height() / 2), item.Area.size()),
                            item.Alinhamento, item.Texto);
            pintor.restore();
            break;
    }
}

QPageLayout::Orientation Orientacao(const TPaginaPreparada& pagina) {
    return pagina.Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QByteArray Xmp(const TMetadadosPDF& m) {
    // The values go inside XML elements, where a raw & or < would break the packet.
    const auto esc = [](const QString& s) { return s.toHtmlEscaped().toUtf8(); };
    return QByteArray(
               "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
               " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">") +
           esc(m.Titulo) + "</rdf:li></rdf:Alt></dc:title>\n<pdf:Keywords>" + esc(m.PalavrasChave) +
           "</pdf:Keywords>\n<xmp:CreatorTool>" + esc(m.Criador) +
           "</xmp:CreatorTool>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

}  // namespace

void DesenharPaginas(QPainter& pintor, QPagedPaintDevice& dispositivo, const TPaginas& paginas,
                     const std::function<void(int)>& aoDesenhar) {
    const double dpi = dispositivo.logicalDpiX();
    pintor.save();
    pintor.scale(dpi / kPixelsPorPolegada, dispositivo.logicalDpiY() / kPixelsPorPolegada);
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        if (aoDesenhar) aoDesenhar(static_cast<int>(i));
        // Cada página na sua orientação (um trabalho pode juntar documentos de várias).
        dispositivo.setPageOrientation(Orientacao(paginas[i]));
        // The painter already stands on the first page, so newPage starts with the second. The
        // orientation is set before it because Qt applies a layout change to the page that
        // follows.
        if (i > 0) dispositivo.newPage();
        for (const auto& item : paginas[i].Itens) DesenharItem(pintor, item, dispositivo.logicalDpiY());
    }
    pintor.restore();
}

void GravarPDF(const TPaginas& paginas, QIODevice& saida, const TMetadadosPDF& metadados) {
    QPdfWriter pdf(&saida);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // The first page opens with begin below, so its orientation must be set here; the change made
    // in DesenharPaginas would come too late for it.
    if (!paginas.empty()) pdf.setPageOrientation(Orientacao(paginas.front()));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    pdf.setTitle(metadados.Titulo);
    pdf.setCreator(metadados.Criador);
    pdf.setDocumentXmpMetadata(Xmp(metadados));
    QPainter pintor;
    if (!pintor.begin(&pdf)) throw ELumoDFeException("Erro ao gerar PDF: " + saida.errorString().toStdString());
    DesenharPaginas(pintor, pdf, paginas);
    pintor.end();
}

}  // namespace lumo
