/*
 * Lays out the printed DAMDFE of one manifest as a set of bands inside a TRelatorio. The
 * constructor settles orientation and margins first, then runs the Montar methods in turn; they
 * add bands holding labels, framed fields, memos and images, placed by coordinates taken from the
 * usable width. What depends on the page being printed, such as first-page bands and the document
 * list, is left to callbacks that run later and reach back into this object and the manifest.
 */
#include "report/DAMDFeRetrato.h"

#include "core/Texto.h"
#include "document/MDFe.h"
#include "engine/DAMDFEClass.h"
#include "report/Formatacao.h"
#include "report/detalhe/Blocos.h"
#include "report/detalhe/CodigosBarras.h"

namespace lumo {

namespace {

const QColor kCinza(220, 220, 220);
const QColor kMarca(150, 150, 150);
constexpr int kCentro = Qt::AlignCenter;
// Shared by the memo in the observation box and by the count of lines that fit in it, so both must
// use this same number. The memo starts at 16 and so ends at 132, just above the print-time line
// at 136.
constexpr double kAlturaObservacao = 116;

// Cinza dos totais.
void CampoCinza(TBanda& banda, QRectF area, const QString& legenda, const QString& valor) {
    Campo(banda, area, legenda, valor, Fonte(9, true), kCentro, kCinza);
}

// Memo de tamanho fixo com uma linha por valor.
void Coluna(TBanda& banda, QRectF area, const QString& titulo, const QStringList& linhas) {
    // O título também encolhe para caber (as colunas estreitas da folha deitada).
    banda.Adicionar<TRotulo>(QRectF(area.x(), area.y(), area.width(), 12), titulo,
                             FonteQueCabe(titulo, area.width(), Fonte(7, true)), kEsquerdaTopo);
    // Uma fonte para a coluna toda, a que faz caber a linha mais larga (o CNPJ
    // alfanumérico é mais largo que o de dígitos).
    TFonte fonte = Fonte(7);
    // Each fitted font becomes the starting point for the next line, so a wide line in the middle
    // of the list still governs the whole column. With no lines the font stays at 7.
    for (const auto& linha : linhas) fonte = FonteQueCabe(linha, area.width(), fonte);
    auto& memo = banda.Adicionar<TMemo>(QRectF(area.x(), area.y() + 13, area.width(), area.height() - 13), fonte);
    memo.Linhas = linhas;
}

// Divide a largura em partes proporcionais aos pesos, a partir de `x`.
std::vector<QRectF> Partes(double x, double y, double largura, double altura, const std::vector<double>& pesos) {
    // Each area gets the width times its weight over the sum, so the weights need no particular
    // total. The weights 0.8, 0.8, 1.4 and 1.4 add up to 4.4; over a width of 312 they give about
    // 56.7, 56.7, 99.3 and 99.3, laid side by side without gaps. An empty list gives no areas,
    // while a non-empty one needs a sum above zero.
    double soma = 0;
    for (const double p : pesos) soma += p;
    std::vector<QRectF> areas;
    for (const double p : pesos) {
        const double w = largura * p / soma;
        areas.emplace_back(x, y, w, altura);
        x += w;
    }
    return areas;
}

// Um grupo do bloco do rodoviário: título, quantas colunas da grade ocupa em pé e deitada
// (deitada, os grupos de muitas colunas de dados ganham largura) e as suas colunas de dados
// (título, linhas, peso na largura).
struct TColunaDoGrupo {
    QString Titulo;
    QStringList Linhas;
    double Peso;
};
struct TGrupoDoRodo {
    QString Titulo;
    double EmPe, Deitada;
    std::vector<TColunaDoGrupo> Colunas;
};

// Os grupos em linhas de `porLinha` colunas, na ordem; devolve quantas linhas usou.
int MontarGrade(TBanda& banda, const std::vector<TGrupoDoRodo>& grupos, bool deitada, double largura) {
    // The tolerance absorbs floating-point rounding in the fractional widths. In landscape the
    // first four road groups take 0.8 + 1 + 1.4 + 0.8, which fills the 4 columns exactly; without
    // the slack a tiny excess could push the last one to a new line.
    const double porLinha = deitada ? 4 : 2, celula = largura / porLinha, folga = 1e-6;
    int linha = 0;
    double coluna = 0;
    for (const auto& g : grupos) {
        const double ocupa = deitada ? g.Deitada : g.EmPe;
        if (coluna + ocupa > porLinha + folga) {
            ++linha;
            coluna = 0;
        }
        // Inner edges give up 2 units each, so neighbours stand 4 apart, while the outer edges of
        // a line stay flush with the band. The tests use the same tolerance, so a group ending at
        // 3.9999999 of 4 counts as touching the border.
        const double x0 = coluna * celula + (coluna > folga ? 2 : 0);
        const double x1 = (coluna + ocupa) * celula - (coluna + ocupa < porLinha - folga ? 2 : 0);
        const double y = 2 + linha * 104;
        banda.Adicionar<TPainel>(QRectF(x0, y, x1 - x0, 100));
        banda.Adicionar<TRotulo>(QRectF(x0 + 4, y + 2, x1 - x0 - 8, 13), g.Titulo,
                                 FonteQueCabe(g.Titulo, x1 - x0 - 8, Fonte(8, true)), kEsquerdaTopo);
        std::vector<double> pesos;
        for (const auto& c : g.Colunas) pesos.push_back(c.Peso);
        const auto areas = Partes(x0 + 4, y + 16, x1 - x0 - 8, 82, pesos);
        for (std::size_t i = 0; i < areas.size(); ++i)
            Coluna(banda, areas[i], g.Colunas[i].Titulo, g.Colunas[i].Linhas);
        coluna += ocupa;
    }
    return grupos.empty() ? 0 : linha + 1;
}

QString TituloModal(TModalMDFe modal) {
    switch (modal) {
        case TModalMDFe::moAereo:
            return "MODAL AÉREO DE CARGA";
        case TModalMDFe::moAquaviario:
            return "MODAL AQUAVIÁRIO DE CARGA";
        case TModalMDFe::moFerroviario:
            return "MODAL FERROVIÁRIO DE CARGA";
        case TModalMDFe::moRodoviario:
            break;
    }
    return "MODAL RODOVIÁRIO DE CARGA";
}

QStringList LinhasEmitente(const TMDFe& mdfe, const TLumoDFeReport& config) {
    const auto& e = mdfe.emit;
    const auto& end = e.enderEmit;
    std::string rua = end.xLgr;
    if (!end.xBairro.empty()) rua += ", " + end.xBairro;
    if (end.nro != "0") rua += ", " + end.nro;
    QStringList linhas{Q(rua)};
    if (!end.xCpl.empty()) linhas << Q(end.xCpl);
    linhas << Q(end.xMun + " - " + end.UF + "   CEP: " + FormatarCEP(end.CEP));
    linhas << Q(RotuloCNPJCPF(e.CNPJCPF) + FormatarCNPJCPF(e.CNPJCPF) + "   IE: " + e.IE);
    linhas << Q("TEL.: " + FormatarFone(end.fone));
    linhas << Q(config.Site + "  " + config.Email);
    return linhas;
}

}  // namespace

// The manifest and the configuration are kept by reference, and the manifest is read again while
// pages are printed, so it must outlive this object. The callbacks also capture this, so the
// object must not be copied or moved once built.
TfrlDAMDFeRLRetrato::TfrlDAMDFeRLRetrato(const TMDFe& mdfe, const TLumoMDFeDAMDFeClass& config,
                                         std::string enderecoConsulta)
    : FMDFe(mdfe), FConfig(config), FEnderecoConsulta(std::move(enderecoConsulta)) {
    FRelatorio.Titulo = "Manifesto Eletrônico de Documentos Fiscais - MDF-e";
    // O mesmo leiaute na folha deitada: os blocos tomam a largura dela, e a lista de
    // documentos segue em mais páginas, com o cabeçalho repetido.
    FRelatorio.Paisagem = config.TipoDAMDFe == TTipoDAMDFe::tiPaisagem;
    // Orientation and margins have to be settled before the first Montar call, because the methods
    // ask LarguraUtil for the width and turn it into fixed coordinates. Changing either afterwards
    // would not move what is already placed.
    CopiarMargens(FRelatorio, config);
    MontarDadosManifesto();
    MontarTotais();
    MontarRodo();
    MontarAereo();
    MontarAquav();
    MontarFerrov();
    MontarDocumentos();
    MontarMarcas();
    MontarObservacao();
    // Runs last, so that it finds the bands and frames already created above.
    if (FConfig.TipoDAMDFe == TTipoDAMDFe::tiSemGeracao) FRelatorio.TirarMolduras();
}

void TfrlDAMDFeRLRetrato::MontarDadosManifesto() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Cabecalho, 187);
    banda.Bordas.Superior = true;
    const double w = FRelatorio.LarguraUtil();

    auto& logo = banda.Adicionar<TImagem>(QRectF(4, 4, 121, 87));
    logo.Centralizar = logo.Proporcional = true;
    // The load is part of the condition and comes before the branch, so the image is also read for
    // the expanded logo. A blank setting skips it.
    const bool temLogo = !Aparar(FConfig.Logo).empty() && logo.Carregar(FConfig.Logo);
    if (FConfig.ExpandeLogoMarca) {
        const auto& c = FConfig.ExpandeLogoMarcaConfig;
        logo.Area = QRectF(2, 3, 317, 163);
        logo.Proporcional = c.Dimensionar;
        logo.Esticar = c.Esticar;
        if (c.Altura > 0 || c.Esquerda > 0 || c.Topo > 0 || c.Largura > 0)
            logo.Area = QRectF(c.Esquerda, c.Topo, c.Largura, c.Altura);
    } else {
        // The issuer's text starts past the logo, which ends at 125, or moves to the left margin
        // when no image was loaded. The expanded logo takes its place entirely.
        MontarEmitente(banda, temLogo ? 130 : 4);
    }

    banda.Adicionar<TRotulo>(QRectF(4, 96, 330, 22), "DAMDFE", Fonte(16, true), kEsquerdaTopo);
    banda.Adicionar<TRotulo>(QRectF(4, 120, w - 180, 14),
                             "Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais", Fonte(8),
                             kEsquerdaTopo);
    const auto qr = Aparar(FMDFe.infMDFeSupl.qrCodMDFe);
    if (!qr.empty()) {
        auto& imagem = banda.Adicionar<TImagem>(QRectF(w - 166, 2, 162, 136));
        imagem.Centralizar = imagem.Proporcional = true;
        imagem.Imagem = ImagemQRCode(qr);
    }

    const auto& ide = FMDFe.Ide;
    const auto caixas = Partes(0, 141, w, 42, {55, 55, 110, 70, 170, 70, 70});
    Campo(banda, caixas[0], "MODELO", Q(ide.modelo));
    Campo(banda, caixas[1], "SÉRIE", Q(PreencherEsquerda(std::to_string(ide.serie), 3)));
    Campo(banda, caixas[2], "NÚMERO", Q(FormatarNumeroNove(ide.nMDF)));
    banda.Adicionar<TInfoPagina>(Quadro(banda, caixas[3], "FOLHA"), QString(), Fonte(9, true), kCentro);
    Campo(banda, caixas[4], "DATA E HORA DE EMISSÃO", Q(FormatarDataHora(ide.dhEmi)));
    Campo(banda, caixas[5], "UF Carrega", Q(ide.UFIni));
    Campo(banda, caixas[6], "UF Descar.", Q(ide.UFFim));
}

void TfrlDAMDFeRLRetrato::MontarEmitente(TBanda& banda, double esquerda) {
    const double largura = FRelatorio.LarguraUtil() - 170 - esquerda;
    banda.Adicionar<TRotulo>(QRectF(esquerda, 4, largura, 20), Q(FMDFe.emit.xNome), Fonte(13, true), kEsquerdaTopo);
    // LinhasEmitente returns five lines, or six when there is an address complement. Six run from
    // 26 to 26 + 6 * 11 = 92 and so stay above the DAMDFE title at 96; a seventh would overlap it.
    double y = 26;
    for (const auto& linha : LinhasEmitente(FMDFe, FConfig)) {
        banda.Adicionar<TRotulo>(QRectF(esquerda, y, largura, 11), linha, Fonte(8), kEsquerdaTopo);
        y += 11;
    }
}

void TfrlDAMDFeRLRetrato::MontarTotais() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Cabecalho, 128);
    banda.Bordas.Superior = true;
    // Header bands come up again on later pages, so the page number is tested at print time and
    // not here, where no page exists yet. The totals are printed on page 1 alone.
    banda.AntesDeImprimir = [this](TBanda&, bool& imprimir) { imprimir = FRelatorio.PaginaAtual() == 1; };
    const double w = FRelatorio.LarguraUtil();
    const double meio = 320;
    const auto& tot = FMDFe.tot;

    banda.Adicionar<TRotulo>(QRectF(4, 2, meio - 8, 16), TituloModal(FMDFe.Ide.modal), Fonte(10, true), kEsquerdaTopo);
    const auto caixas = Partes(4, 22, meio - 8, 40, {0.8, 0.8, 1.4, 1.4});
    CampoCinza(banda, caixas[0], "QTDE CT-e", QString::number(tot.qCTe));
    // The second box has two uses: with 3 MDF-e and 10 NF-e it shows 3 under QTDE MDF-e, and the
    // NF-e count appears when the MDF-e total is zero.
    if (tot.qMDFe > 0)
        CampoCinza(banda, caixas[1], "QTDE MDF-e", QString::number(tot.qMDFe));
    else
        CampoCinza(banda, caixas[1], "QTDE NF-e", QString::number(tot.qNFe));
    // Sem geração (formulário pré-impresso): o valor dos dados extras não sai.
    CampoCinza(banda, caixas[2], "VALOR TOTAL (R$)",
               FConfig.TipoDAMDFe == TTipoDAMDFe::tiSemGeracao ? QString() : Q(FormatarMilhar(tot.vCarga, 2)));
    CampoCinza(banda, caixas[3], tot.cUnid == TUnidMed::uTON ? "PESO TOTAL (Ton)" : "PESO TOTAL (Kg)",
               Q(FormatarMilhar(tot.qCarga, 4)));
    banda.Adicionar<TRotulo>(QRectF(4, 70, meio - 8, 12), "Consulte em:", Fonte(7), kEsquerdaTopo);
    banda.Adicionar<TRotulo>(QRectF(4, 84, meio - 8, 30), Q(FEnderecoConsulta), Fonte(8, true),
                             kEsquerdaTopo | Qt::TextWrapAnywhere);

    const double x = meio + 4, largura = w - meio - 8;
    // The Id carries a four-character prefix before the access key, "MDFe" in the national layout,
    // so 48 characters leave a 44-character key. A shorter Id gives an empty key instead of the
    // exception substr would throw when starting past the end.
    const std::string chave = FMDFe.infMDFe.Id.size() > 4 ? FMDFe.infMDFe.Id.substr(4) : std::string();
    banda.Adicionar<TRotulo>(QRectF(x, 2, largura, 11), "Controle do Fisco", Fonte(6), kEsquerdaTopo);
    banda.Adicionar<TCodigoBarras128>(QRectF(x, 14, largura, 40), chave);
    banda.Adicionar<TRotulo>(QRectF(x, 57, largura, 11), "Chave de acesso", Fonte(6), kEsquerdaTopo);
    const QString chaveFormatada = Q(FormatarChave(chave));
    banda.Adicionar<TRotulo>(QRectF(x, 68, largura, 14), chaveFormatada,
                             FonteQueCabe(chaveFormatada, largura, Fonte(8, true)), kCentro);
    banda.Adicionar<TRotulo>(QRectF(x, 86, largura, 11), "Protocolo de autorização de uso", Fonte(6), kEsquerdaTopo);
    const auto protocolo = LinhaProtocolo(FMDFe, FConfig.Protocolo);
    const QRectF area(x, 98, largura, 28);
    // The black panel is added ahead of the label, whose text then turns white, so the contingency
    // notice reads as reversed print. Adding the panel afterwards would put it over the text.
    if (protocolo.Contingencia) banda.Adicionar<TPainel>(area, Qt::black, Qt::black);
    auto& linha = banda.Adicionar<TRotulo>(area, Q(protocolo.Texto), Fonte(8, true), kCentro | Qt::TextWordWrap);
    if (protocolo.Contingencia) linha.Cor = Qt::white;
}

void TfrlDAMDFeRLRetrato::MontarRodo() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Cabecalho, 208);
    banda.Bordas.Superior = true;
    banda.AntesDeImprimir = [this](TBanda&, bool& imprimir) { imprimir = FRelatorio.PaginaAtual() == 1; };
    if (!SoNoModal(banda, TModalMDFe::moRodoviario)) return;
    // CIOT e averbações ganham uma terceira linha de grupos, só quando existem.
    bool temAverbacao = false;
    for (const auto& s : FMDFe.seg) temAverbacao = temAverbacao || s.aver.Count() > 0;
    // Either one brings in both groups, so a manifest with a CIOT and no endorsement still gets
    // the endorsement frame, with empty columns.
    const bool terceiraLinha = FMDFe.rodo.infANTT.infCIOT.Count() > 0 || temAverbacao;
    const auto& contratantes = FMDFe.rodo.infANTT.infContratante;
    const auto& rodo = FMDFe.rodo;

    // Versão não informada é a do leiaute corrente (3.00), com o RNTRC em infANTT.
    const bool leiaute100 = FMDFe.infMDFe.versao > 0 && FMDFe.infMDFe.versao < 3.00;
    const auto rntrc = [&](const Tprop& prop) {
        // The vehicle owner's registration wins. If it is blank, a version 1.00 manifest falls
        // back to rodo.RNTRC, while version 3.00, or 0 for not informed, falls back to
        // infANTT.RNTRC.
        if (!prop.RNTRC.empty()) return Q(prop.RNTRC);
        return Q(leiaute100 ? rodo.RNTRC : rodo.infANTT.RNTRC);
    };
    QStringList placas{Q(FormatarPlaca(rodo.veicTracao.placa, rodo.veicTracao.UF))};
    QStringList rntrcs{rntrc(rodo.veicTracao.prop)};
    for (const auto& r : rodo.veicReboque) {
        placas << Q(FormatarPlaca(r.placa, r.UF));
        rntrcs << rntrc(r.prop);
    }
    QStringList cpfs, nomes;
    for (const auto& c : rodo.veicTracao.condutor) {
        cpfs << Q(FormatarCNPJCPF(c.CPF));
        nomes << Q(c.xNome);
    }
    for (const auto& c : FConfig.CondutoresIncluidos) {
        cpfs << Q(FormatarCNPJCPF(c.CPF));
        nomes << Q(c.xNome) + " (incluído por evento)";
    }
    const auto& disp = rodo.valePed.disp.Count() > 0 ? rodo.valePed.disp : rodo.infANTT.valePed.disp;
    QStringList pagadores, fornecedores, comprovantes, valores;
    for (const auto& d : disp) {
        pagadores << Q(FormatarCNPJCPF(d.CNPJPg));
        fornecedores << Q(FormatarCNPJCPF(d.CNPJForn));
        comprovantes << Q(d.nCompra);
        valores << Q(FormatarMilhar(d.vValePed, 2));
    }
    QString responsavel;
    QStringList seguradoras, apolices, apolicesDasAverbacoes, averbacoes;
    if (FMDFe.seg.Count() > 0)
        responsavel = FMDFe.seg.Items(0).respSeg == TRspSegMDFe::rsEmitente ? "EMITENTE" : "TOMADOR SERVICO";
    for (const auto& s : FMDFe.seg) {
        seguradoras << Q(s.xSeg);
        apolices << Q(s.nApol);
        for (const auto& a : s.aver) {
            // The policy number is repeated for each endorsement to keep the two lists the same
            // length. Policy A with two endorsements and policy B with none give A, B in apolices
            // but A, A here.
            apolicesDasAverbacoes << Q(s.nApol);
            averbacoes << Q(a.nAver);
        }
    }

    // Order matters, since MontarGrade fills lines in sequence and does not go back to fill a gap.
    // Upright, vehicle and driver share the first line, toll and insurance the second; in
    // landscape all four share one.
    std::vector<TGrupoDoRodo> grupos = {
        {"Veículo", 1, 0.8, {{"Placa", placas, 1}, {"RNTRC", rntrcs, 1}}},
        {"Condutor", 1, 1, {{"CPF", cpfs, 1}, {"Nome", nomes, 2}}},
        {"Vale Pedágio",
         1,
         1.4,
         {{"Responsável CNPJ", pagadores, 1},
          {"Fornecedor CNPJ", fornecedores, 1},
          {"N. Comprovante", comprovantes, 1},
          {"Valor (R$)", valores, 0.8}}},
        {"Responsável pelo Seguro" + (responsavel.isEmpty() ? QString() : " - " + responsavel),
         1,
         0.8,
         {{"Nome da Seguradora", seguradoras, 3}, {"Número da Apólice", apolices, 2}}},
    };
    if (terceiraLinha) {
        QStringList ciots, responsaveis;
        for (const auto& ciot : FMDFe.rodo.infANTT.infCIOT) {
            ciots << Q(ciot.CIOT);
            responsaveis << Q(FormatarCNPJCPF(ciot.CNPJCPF));
        }
        grupos.push_back({"CIOT", 1, 1, {{"CIOT", ciots, 1}, {"Responsável CNPJ/CPF", responsaveis, 1}}});
        grupos.push_back({"Averbações do Seguro",
                          1,
                          1,
                          {{"Número da Apólice", apolicesDasAverbacoes, 1}, {"Número da Averbação", averbacoes, 1}}});
    }
    if (contratantes.Count() > 0) {
        QStringList inscricoes, nomesDosContratantes, contratos, valoresGlobais;
        for (const auto& ct : contratantes) {
            inscricoes << Q(ct.idEstrangeiro.empty() ? FormatarCNPJCPF(ct.CNPJCPF) : ct.idEstrangeiro);
            nomesDosContratantes << Q(ct.xNome);
            contratos << Q(ct.infContrato.NroContrato);
            // A contract without a positive value still adds an empty string; otherwise the values
            // below it would move up to the wrong contractor.
            valoresGlobais << (ct.infContrato.vContratoGlobal > 0 ? Q(FormatarMilhar(ct.infContrato.vContratoGlobal, 2))
                                                                  : QString());
        }
        // Os contratantes, numa linha inteira (metade da folha deitada).
        grupos.push_back({"Contratantes",
                          2,
                          2,
                          {{"CNPJ/CPF/Id. Estrangeiro", inscricoes, 1},
                           {"Nome", nomesDosContratantes, 2},
                           {"Número do Contrato", contratos, 1},
                           {"Valor Global (R$)", valoresGlobais, 0.8}}});
    }
    // Dois grupos por linha em pé, quatro deitada.
    const int linhas = MontarGrade(banda, grupos, FRelatorio.Paisagem, FRelatorio.LarguraUtil());
    // Replaces the initial 208. Each line takes 104, the same step MontarGrade uses for y: a
    // 100-high panel plus a gap of 4. Upright, with CIOT, endorsements and contractors, there are
    // 4 lines and the height is 4 * 104 + 2 = 418; in landscape the same groups need 2 lines and
    // 210.
    banda.Altura = linhas * 104 + (contratantes.Count() > 0 ? 2 : 0);
}

void TfrlDAMDFeRLRetrato::MontarAereo() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Cabecalho, 38);
    banda.Bordas.Superior = true;
    banda.AntesDeImprimir = [this](TBanda&, bool& imprimir) { imprimir = FRelatorio.PaginaAtual() == 1; };
    if (!SoNoModal(banda, TModalMDFe::moAereo)) return;
    const auto& aereo = FMDFe.aereo;
    const auto c = Partes(0, 2, FRelatorio.LarguraUtil(), 34, {1, 1, 1, 1, 1.2, 1.2});
    Campo(banda, c[0], "Nacionalidade da Aeronave", Q(aereo.nac));
    Campo(banda, c[1], "Matrícula da Aeronave", Q(aereo.matr));
    Campo(banda, c[2], "Número do Voo", Q(aereo.nVoo));
    Campo(banda, c[3], "Data do Voo", Q(aereo.dVoo.Formatar("dd/mm/yyyy")));
    Campo(banda, c[4], "Aeródromo de Embarque", Q(aereo.cAerEmb));
    Campo(banda, c[5], "Aeródromo de Destino", Q(aereo.cAerDes));
}

void TfrlDAMDFeRLRetrato::MontarFerrov() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Cabecalho, 136);
    banda.Bordas.Superior = true;
    banda.AntesDeImprimir = [this](TBanda&, bool& imprimir) { imprimir = FRelatorio.PaginaAtual() == 1; };
    if (!SoNoModal(banda, TModalMDFe::moFerroviario)) return;
    const auto& ferrov = FMDFe.ferrov;
    const double w = FRelatorio.LarguraUtil();
    const auto trem = Partes(0, 2, w, 34, {1, 1.4, 1.5, 1.5, 0.8});
    Campo(banda, trem[0], "Prefixo do Trem", Q(ferrov.xPref));
    Campo(banda, trem[1], "Data e Hora de Liberação", Q(FormatarDataHora(ferrov.dhTrem)));
    Campo(banda, trem[2], "Origem do Trem", Q(ferrov.xOri));
    Campo(banda, trem[3], "Destino do Trem", Q(ferrov.xDest));
    Campo(banda, trem[4], "Qtde Vagões", QString::number(ferrov.qVag));
    // One list per column and one entry per wagon, so the seven lists have equal length and the
    // same position in each is the same wagon.
    QStringList series, numeros, sequencias, tipos, pesosBC, pesosR, tus;
    for (const auto& v : ferrov.vag) {
        series << Q(v.serie);
        numeros << QString::number(v.nVag);
        sequencias << QString::number(v.nSeq);
        tipos << Q(v.tpVag);
        pesosBC << Q(FormatarMilhar(v.pesoBC, 3));
        pesosR << Q(FormatarMilhar(v.pesoR, 3));
        tus << Q(FormatarMilhar(v.TU, 2));
    }
    const auto c = Partes(4, 40, w - 8, 94, {1, 1, 1, 1, 1.2, 1.2, 1});
    Coluna(banda, c[0], "Série", series);
    Coluna(banda, c[1], "Número", numeros);
    Coluna(banda, c[2], "Sequência", sequencias);
    Coluna(banda, c[3], "Tipo", tipos);
    Coluna(banda, c[4], "Peso Base Cálculo (t)", pesosBC);
    Coluna(banda, c[5], "Peso Real (t)", pesosR);
    Coluna(banda, c[6], "TU (t)", tus);
}

// Called by the modal builders once their band exists, so the report holds the four modal bands in
// a fixed order with at most one of them enabled. A false return tells the caller to stop before
// adding any fields.
bool TfrlDAMDFeRLRetrato::SoNoModal(TBanda& banda, TModalMDFe modal) const {
    if (FMDFe.Ide.modal == modal) return true;
    banda.Altura = 0;
    banda.Habilitada = false;
    return false;
}

void TfrlDAMDFeRLRetrato::MontarAquav() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Cabecalho, 121);
    banda.Bordas.Superior = true;
    if (!SoNoModal(banda, TModalMDFe::moAquaviario)) return;
    const auto& aquav = FMDFe.aquav;
    const double w = FRelatorio.LarguraUtil(), meio = w / 2;
    Campo(banda, QRectF(0, 2, 160, 32), "Código da Embarcação", Q(aquav.cEmbar));
    Campo(banda, QRectF(164, 2, w - 164, 32), "Nome da Embarcação", Q(aquav.xEmbar));
    QStringList cCarreg, xCarreg, cDescarreg, xDescarreg;
    for (const auto& t : aquav.infTermCarreg) {
        cCarreg << Q(t.cTermCarreg);
        xCarreg << Q(t.xTermCarreg);
    }
    for (const auto& t : aquav.infTermDescarreg) {
        cDescarreg << Q(t.cTermDescarreg);
        xDescarreg << Q(t.xTermDescarreg);
    }
    // Loading terminals go in the left half and unloading terminals in the right, with one quarter
    // for the code and three for the name. The columns end at 38 + 82 = 120, inside the 121-high
    // band.
    auto c = Partes(4, 38, meio - 8, 82, {1, 3});
    Coluna(banda, c[0], "Código", cCarreg);
    Coluna(banda, c[1], "Nome do Terminal de Carregamento", xCarreg);
    c = Partes(meio + 4, 38, meio - 8, 82, {1, 3});
    Coluna(banda, c[0], "Código", cDescarreg);
    Coluna(banda, c[1], "Nome do Terminal de Descarregamento", xDescarreg);
}

void TfrlDAMDFeRLRetrato::MontarDocumentos() {
    using enum TDadoExtraDAMDFe;
    // An emission in contingency still without protocol prints the document list even when the
    // extra-data setting does not ask for it. The heading band and the item band share this flag,
    // so they turn on and off together.
    const bool relacao = FConfig.ImprimeDadosExtras.contains(deRelacaoDFe) || EmContingenciaSemProtocolo(FMDFe);
    const double w = FRelatorio.LarguraUtil(), meio = w / 2;

    auto& titulos = FRelatorio.NovaBanda(TTipoBanda::CabecalhoColuna, 34);
    titulos.Bordas.Superior = true;
    titulos.Habilitada = relacao;
    titulos.Adicionar<TRotulo>(QRectF(4, 2, w - 8, 14), "Relação dos Documentos Fiscais Eletrônicos", Fonte(8, true),
                               kEsquerdaTopo);
    for (const auto& [x, tipo] : {std::pair{4.0, "Tp. Doc."}, std::pair{meio + 4, "Tp Doc."}}) {
        const auto c = Partes(x, 18, meio - 8, 14, {1, 2, 2});
        titulos.Adicionar<TRotulo>(c[0], tipo, Fonte(7, true), kEsquerdaTopo);
        titulos.Adicionar<TRotulo>(c[1], "CNPJ/CPF Emitente", Fonte(7, true), kEsquerdaTopo);
        titulos.Adicionar<TRotulo>(c[2], "Série/Nro. Documento", Fonte(7, true), kEsquerdaTopo);
    }

    auto& itens = FRelatorio.NovaBanda(TTipoBanda::SubDetalhe, 14);
    itens.Habilitada = relacao;
    auto& municipio = itens.Adicionar<TRotulo>(QRectF(4, 0, w - 8, 14), QString(), Fonte(7, true), kEsquerdaTopo);
    municipio.Visivel = FConfig.ExibirMunicipioDescarregamento;
    // O memo termina onde a banda termina: a banda cresce só com as linhas.
    const double topo = municipio.Visivel ? 14 : 0;
    auto& memo = itens.Adicionar<TMemo>(QRectF(4, topo, w - 8, 14 - topo), FonteFixa(6));
    memo.AutoAjuste = true;

    const auto& lista = FMDFe.infDoc.infMunDescarga;
    // Called at print time with a record number counted from 1: number 1 reads item 0, and a
    // number above the count returns false to end the list, so an empty list prints no record. The
    // same label and memo are reused for each municipality, which is why Linhas is cleared before
    // being filled; without that, documents of earlier municipalities would be printed again.
    itens.AoLerRegistro = [&lista, &municipio, &memo, this](int numero) {
        if (numero > lista.Count()) return false;
        const auto& m = lista.Items(numero - 1);
        municipio.Texto = QString("Município de Descarregamento: %1 ").arg(Q(m.xMunDescarga));
        memo.Linhas.clear();
        for (const auto& linha : LinhasDocumentos(m, FMDFe.emit.CNPJCPF)) memo.Linhas << Q(linha);
        return true;
    };
    // FObservacao is still null when this callback is created and gets its value in
    // MontarObservacao, so printing must not start before the constructor has finished. Once the
    // list has moved past page 1, the observation band is switched off.
    itens.DepoisDeImprimir = [this](TBanda&) { FObservacao->Habilitada = FRelatorio.PaginaAtual() == 1; };
}

// As marcas (homologação, não enviado, cancelado...) numa faixa própria, em toda página:
// cada uma na sua linha, clara, sem cobrir texto nenhum.
void TfrlDAMDFeRLRetrato::MontarMarcas() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Rodape, 0);
    const auto marcas = MarcasDAMDFe(FMDFe, FConfig.Cancelada, FConfig.Encerrado);
    const double w = FRelatorio.LarguraUtil();
    auto& memo = banda.Adicionar<TMemo>(QRectF(4, 2, w - 8, 0), Fonte(14, true));
    memo.Alinhamento = Qt::AlignHCenter;
    memo.Cor = kMarca;
    for (const auto& texto : {marcas.Primeira, marcas.Segunda})
        if (!texto.empty()) memo.Linhas << Q(texto);
    // Wrapping needs the memo's width, already set to w - 8, so the height can start at zero and
    // be computed from the result. With two lines of 20 each, altura is 40, the area becomes 41
    // and the band 44, which includes the top offset of 2.
    const double altura = static_cast<double>(memo.LinhasQuebradas().size()) * memo.AlturaLinha();
    memo.Area.setHeight(altura + 1);  // a última linha cabe inteira, sem arredondamento
    banda.Altura = altura > 0 ? altura + 4 : 0;
    banda.Habilitada = altura > 0;
}

void TfrlDAMDFeRLRetrato::MontarObservacao() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Rodape, 152);
    FObservacao = &banda;
    banda.Bordas.Superior = true;
    banda.AntesDeImprimir = [this](TBanda&, bool& imprimir) { imprimir = FRelatorio.PaginaAtual() == 1; };
    const double w = FRelatorio.LarguraUtil();
    banda.Adicionar<TRotulo>(QRectF(4, 2, w - 8, 13), "Observação", Fonte(8, true), kEsquerdaTopo);
    auto& memo = banda.Adicionar<TMemo>(QRectF(4, 16, w - 8, kAlturaObservacao), Fonte(7));
    const auto& adic = FMDFe.infAdic;
    if (!Aparar(adic.infAdFisco).empty()) memo.Linhas << Q("Informações de interesse do Fisco: " + adic.infAdFisco);
    memo.Linhas << Q(TextoObservacao(adic.infCpl)).split('\n');
    // O que não cabe no quadro da primeira página continua depois da relação de documentos.
    const QStringList linhas = memo.LinhasQuebradas();
    // The count is made on wrapped lines, and the division is truncated so that a partly visible
    // line is not counted. With a line height of 11, 116 / 11 gives 10; of 25 wrapped lines, 10
    // stay in the box and 15 go to the continuation.
    const int cabem = static_cast<int>(kAlturaObservacao / memo.AlturaLinha());
    memo.Linhas = linhas.mid(0, cabem);
    if (linhas.size() > cabem) {
        auto& resto = FRelatorio.NovaBanda(TTipoBanda::Resumo, 30);
        resto.Bordas.Superior = true;
        resto.Adicionar<TRotulo>(QRectF(4, 2, w - 8, 13), "Observação (continuação)", Fonte(8, true), kEsquerdaTopo);
        // Uses the same width and font as the first memo, because its lines were already wrapped
        // for those; a narrower area or a larger font would break them again. AutoAjuste lets the
        // area grow beyond its starting 14.
        auto& continuacao = resto.Adicionar<TMemo>(QRectF(4, 16, w - 8, 14), Fonte(7));
        continuacao.Linhas = linhas.mid(cabem);
        continuacao.AutoAjuste = true;
    }

    QString impressao = "DATA / HORA DA IMPRESSÃO: " + Q(FormatarDataHora(FConfig.AgoraDaImpressao()));
    if (!FConfig.Usuario.empty()) impressao += " - " + Q(FConfig.Usuario);
    banda.Adicionar<TRotulo>(QRectF(4, 136, w / 2, 14), impressao, Fonte(7), kEsquerdaTopo);
    banda.Adicionar<TRotulo>(QRectF(w / 2, 136, w / 2 - 4, 14), Q(FConfig.Sistema), Fonte(7),
                             Qt::AlignRight | Qt::AlignTop);
}

}  // namespace lumo
