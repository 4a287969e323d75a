#pragma once

// Relatório em bandas sobre A4 retrato: título, cabeçalhos repetidos por página,
// detalhe, subdetalhe por registro com texto que cresce (e se divide entre páginas),
// rodapés e resumo. Os eventos das bandas podem mudar controles, alturas e tipos em
// tempo de execução; Preparar() devolve as páginas prontas para desenhar.

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/Paginas.h"

namespace lumo {

// Largura do texto numa linha, em pixels de relatório.
double LarguraTexto(const TFonte& fonte, const QString& texto);

class TControle {
  public:
    explicit TControle(QRectF area) : Area(area) {}
    virtual ~TControle() = default;
    TControle(const TControle&) = delete;
    TControle& operator=(const TControle&) = delete;

    QRectF Area;  // relativa à banda
    bool Visivel = true;

    // Acrescenta à página o que o controle desenha, com a banda em `origem`.
    virtual void Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const = 0;
    // Para impressão sem bordas: o controle deixa de desenhar molduras e linhas.
    virtual void TirarMoldura() {}
};

class TRotulo : public TControle {
  public:
    TRotulo(QRectF area, QString texto, TFonte fonte = {}, int alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
        : TControle(area), Texto(std::move(texto)), Fonte(std::move(fonte)), Alinhamento(alinhamento) {}
    QString Texto;
    TFonte Fonte;
    int Alinhamento;
    QColor Cor = Qt::black;
    QColor Fundo = Qt::transparent;
    void Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const override;

  protected:
    TItemPagina Item(QPointF origem) const;
};

// Número da página corrente e total de páginas do relatório: "1 / 3".
class TInfoPagina : public TRotulo {
  public:
    using TRotulo::TRotulo;
    void Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const override;
};

// Texto de várias linhas; com AutoAjuste a banda cresce com ele e pode se dividir entre páginas.
class TMemo : public TControle {
  public:
    TMemo(QRectF area, TFonte fonte = {}) : TControle(area), Fonte(std::move(fonte)) {}
    QStringList Linhas;
    TFonte Fonte;
    int Alinhamento = Qt::AlignLeft;
    QColor Cor = Qt::black;
    bool AutoAjuste = false;

    // As linhas já quebradas na largura do controle.
    QStringList LinhasQuebradas() const;
    double AlturaLinha() const;
    void Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const override;
    // Só as linhas quebradas [de, ate), a partir de `origem` (canto do controle).
    void EmitirLinhas(TPaginaPreparada& pagina, QPointF origem, const QStringList& linhas, int de, int ate) const;
};

class TImagem : public TControle {
  public:
    using TControle::TControle;
    QImage Imagem;
    bool Centralizar = false;
    bool Proporcional = false;  // amplia mantendo a proporção
    bool Esticar = false;       // ocupa toda a área
    void Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const override;
    // Carrega de um arquivo ou, quando não há arquivo com esse nome, dos próprios bytes.
    bool Carregar(const std::string& arquivoOuDados);
};

// Code 128 dos dígitos (subconjunto C), esticado na área.
class TCodigoBarras128 : public TControle {
  public:
    TCodigoBarras128(QRectF area, std::string digitos) : TControle(area), Digitos(std::move(digitos)) {}
    std::string Digitos;
    void Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const override;
};

// Retângulo com fundo e moldura; altura ou largura 0 faz uma linha.
class TPainel : public TControle {
  public:
    TPainel(QRectF area, QColor fundo = Qt::transparent, QColor moldura = Qt::black)
        : TControle(area), Fundo(fundo), Moldura(moldura) {}
    QColor Fundo, Moldura;
    void Emitir(TPaginaPreparada& pagina, QPointF origem, int numeroPagina) const override;
    void TirarMoldura() override { Moldura = Qt::transparent; }
};

enum class TTipoBanda { Titulo, Cabecalho, CabecalhoColuna, Detalhe, SubDetalhe, RodapeColuna, Rodape, Resumo };

struct TBordas {
    bool Superior = false, Inferior = false, Esquerda = false, Direita = false;
};

class TBanda {
  public:
    TBanda(TTipoBanda tipo, double altura) : Tipo(tipo), Altura(altura) {}
    TBanda(const TBanda&) = delete;
    TBanda& operator=(const TBanda&) = delete;

    TTipoBanda Tipo;
    double Altura;
    bool Habilitada = true;
    TBordas Bordas;
    // Antes de imprimir: o evento pode mudar a banda ou suprimi-la por esta vez.
    std::function<void(TBanda&, bool& imprimir)> AntesDeImprimir;
    std::function<void(TBanda&)> DepoisDeImprimir;
    // Subdetalhe: prepara o registro `numero` (de 1) e diz se ele existe; sem evento, um registro.
    std::function<bool(int numero)> AoLerRegistro;

    template <class T, class... Args>
    T& Adicionar(Args&&... args) {
        auto controle = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *controle;
        FControles.push_back(std::move(controle));
        return ref;
    }
    const std::vector<std::unique_ptr<TControle>>& Controles() const { return FControles; }
    // O primeiro memo visível com AutoAjuste, que faz a banda crescer; nulo quando não há.
    const TMemo* MemoCrescente() const;
    // Altura com o memo crescente inteiro.
    double AlturaFinal() const;

  private:
    std::vector<std::unique_ptr<TControle>> FControles;
};

class TRelatorio {
  public:
    QString Titulo;
    double MargemSuperior = 8, MargemInferior = 8, MargemEsquerda = 6, MargemDireita = 5.1;  // mm
    bool Paisagem = false;                                                                   // a folha A4 deitada
    int PrimeiraPagina = 1;
    std::function<void()> AntesDeImprimir;
    // Registros do relatório; sem evento, um registro.
    std::function<bool(int numero)> AoLerRegistro;

    TBanda& NovaBanda(TTipoBanda tipo, double altura);
    // Nenhuma borda de banda nem moldura de controle (impressão em formulário pré-impresso).
    void TirarMolduras();
    double LarguraUtil() const;
    // Número da página em preparação (a primeira é PrimeiraPagina).
    int PaginaAtual() const { return PrimeiraPagina + static_cast<int>(FPaginas.size()) - 1; }

    TPaginas Preparar();

  private:
    void AbrirPagina();
    void FecharPagina();
    void ImprimirBandas(TTipoBanda tipo);
    void ImprimirBanda(TBanda& banda);
    void ImprimirDividida(TBanda& banda, const TMemo& memo);
    bool Liberar(TBanda& banda);
    void Emitir(const TBanda& banda, double altura, bool comMemo);
    void EmitirBordas(const TBordas& bordas, double altura);
    double Limite() const;
    double Esquerda() const { return MilimetrosParaPixels(MargemEsquerda); }

    std::vector<std::unique_ptr<TBanda>> FBandas;
    TPaginas FPaginas;
    double FY = 0;
};

}  // namespace lumo
