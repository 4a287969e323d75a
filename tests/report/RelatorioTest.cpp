// O motor de bandas: paginação, cabeçalhos repetidos, bandas só da primeira página,
// texto que cresce e se divide, numeração "página / total".

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "report/Relatorio.h"

namespace lumo {
namespace {

std::vector<QString> Textos(const TPaginaPreparada& pagina) {
    std::vector<QString> textos;
    for (const auto& item : pagina.Itens)
        if (item.Tipo == TItemPagina::TTipo::Texto) textos.push_back(item.Texto);
    return textos;
}

bool Tem(const TPaginaPreparada& pagina, const QString& texto) {
    const auto textos = Textos(pagina);
    return std::find(textos.begin(), textos.end(), texto) != textos.end();
}

TEST(Relatorio, SubdetalheLongoSeDivideComCabecalhosEPrimeiraPagina) {
    TRelatorio relatorio;
    auto& cabecalho = relatorio.NovaBanda(TTipoBanda::Cabecalho, 40);
    cabecalho.Adicionar<TRotulo>(QRectF(0, 0, 200, 20), "CABEÇALHO");
    cabecalho.Adicionar<TInfoPagina>(QRectF(300, 0, 100, 20), QString());
    auto& primeira = relatorio.NovaBanda(TTipoBanda::Cabecalho, 100);
    primeira.Adicionar<TRotulo>(QRectF(0, 0, 200, 20), "SÓ NA PRIMEIRA");
    primeira.AntesDeImprimir = [&](TBanda&, bool& imprimir) { imprimir = relatorio.PaginaAtual() == 1; };
    auto& rodape = relatorio.NovaBanda(TTipoBanda::Rodape, 30);
    rodape.Adicionar<TRotulo>(QRectF(0, 0, 200, 20), "RODAPÉ");

    auto& itens = relatorio.NovaBanda(TTipoBanda::SubDetalhe, 14);
    auto& titulo = itens.Adicionar<TRotulo>(QRectF(0, 0, 200, 14), QString());
    auto& memo = itens.Adicionar<TMemo>(QRectF(0, 14, 300, 0));
    memo.AutoAjuste = true;
    itens.AoLerRegistro = [&](int n) {
        if (n > 2) return false;
        titulo.Texto = QString("GRUPO %1").arg(n);
        memo.Linhas.clear();
        for (int i = 1; i <= 150; ++i) memo.Linhas << QString("G%1 L%2").arg(n).arg(i);
        return true;
    };

    const auto paginas = relatorio.Preparar();
    ASSERT_GE(paginas.size(), 3u);
    const QString total = QString::number(paginas.size());
    QStringList linhas;
    for (std::size_t p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Tem(paginas[p], "CABEÇALHO"));
        EXPECT_TRUE(Tem(paginas[p], QString::number(p + 1) + " / " + total));
        EXPECT_EQ(Tem(paginas[p], "SÓ NA PRIMEIRA"), p == 0);
        EXPECT_TRUE(Tem(paginas[p], "RODAPÉ"));
        for (const auto& texto : Textos(paginas[p]))
            if (QRegularExpression("^G\\d L\\d+$").match(texto).hasMatch()) linhas << texto;
        // Nada passa da margem de baixo.
        for (const auto& item : paginas[p].Itens)
            EXPECT_LE(item.Area.bottom(), kAlturaA4 - MilimetrosParaPixels(relatorio.MargemInferior) + 0.01);
    }
    // Cada linha uma vez, na ordem, e os títulos dos grupos uma vez.
    ASSERT_EQ(linhas.size(), 300);
    EXPECT_EQ(linhas.front(), "G1 L1");
    EXPECT_EQ(linhas[150], "G2 L1");
    EXPECT_EQ(linhas.back(), "G2 L150");
    int titulos = 0;
    for (const auto& p : paginas) titulos += Tem(p, "GRUPO 1") + Tem(p, "GRUPO 2");
    EXPECT_EQ(titulos, 2);
}

TEST(Relatorio, MemoQuebraNaLarguraSemPerderTexto) {
    TMemo memo(QRectF(0, 0, 120, 0));
    memo.Linhas << "uma frase comprida que não cabe em cento e vinte pixels de largura"
                << ""
                << "Palavragrandedemaisparaumalinhasó";
    const auto linhas = memo.LinhasQuebradas();
    EXPECT_GT(linhas.size(), 4);
    EXPECT_TRUE(linhas.contains(""));
    EXPECT_EQ(linhas.join("").remove(' '),
              QString("umafrasecompridaquenãocabeemcentoevintepixelsdelarguraPalavragrandedemaisparaumalinhasó"));
}

}  // namespace
}  // namespace lumo
