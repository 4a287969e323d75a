#include "report/detalhe/EventoRetrato.h"

#include <algorithm>
#include <array>

#include "document/Codigos.h"
#include "document/EventoMDFe.h"
#include "engine/DAMDFEClass.h"
#include "report/Formatacao.h"
#include "report/detalhe/Blocos.h"

namespace lumo {

namespace {

struct TTextosEvento {
    TkmrTpEvento Tipo;
    const char* Titulo;  // faixa do evento
    std::array<const char*, 3> Linhas;
};

// Os tipos com impressão própria; os demais ficam com as linhas do desenho (carta de correção).
const std::array<TTextosEvento, 7> kTextos{{
    {TkmrTpEvento::teCancelamento,
     "CANCELAMENTO",
     {"CANCELAMENTO", "Não possui valor fiscal, simples representação do Cancelamento indicado abaixo.",
      "CONSULTE A AUTENTICIDADE DO CANCELAMENTO NO SITE DA SEFAZ AUTORIZADORA."}},
    {TkmrTpEvento::teEncerramento,
     "ENCERRAMENTO",
     {"ENCERRAMENTO", "Não possui valor fiscal, simples representação do Encerramento indicado abaixo.",
      "CONSULTE A AUTENTICIDADE DO ENCERRAMENTO NO SITE DA SEFAZ AUTORIZADORA."}},
    {TkmrTpEvento::teInclusaoCondutor,
     "INCLUSÃO DE CONDUTOR",
     {"INCLUSÃO DE CONDUTOR", "Não possui valor fiscal, simples representação da Inclusão de Condutor indicada abaixo.",
      "CONSULTE A AUTENTICIDADE DA INCLUSÃO DE CONDUTOR NO SITE DA SEFAZ AUTORIZADORA."}},
    {TkmrTpEvento::teInclusaoDFe,
     "INCLUSÃO DE DF-e",
     {"INCLUSÃO DE DOCUMENTOS FISCAIS ELETRÔNICOS",
      "Não possui valor fiscal, simples representação da Inclusão de DF-e indicada abaixo.",
      "CONSULTE A AUTENTICIDADE DA INCLUSÃO DE DF-e NO SITE DA SEFAZ AUTORIZADORA."}},
    {TkmrTpEvento::tePagamentoOperacao,
     "PAGAMENTO DA OPERAÇÃO DE TRANSPORTE",
     {"PAGAMENTO DA OPERAÇÃO DE TRANSPORTE",
      "Não possui valor fiscal, simples representação do Pagamento da Operação de Transporte indicada abaixo.",
      "CONSULTE A AUTENTICIDADE DO PAGAMENTO DA OPERAÇÃO NO SITE DA SEFAZ AUTORIZADORA."}},
    {TkmrTpEvento::teConfirmaServMDFe,
     "CONFIRMAÇÃO DO SERVIÇO DE TRANSPORTE",
     {"CONFIRMAÇÃO DO SERVIÇO DE TRANSPORTE",
      "Não possui valor fiscal, simples representação da Confirmação do Serviço indicada abaixo.",
      "CONSULTE A AUTENTICIDADE DA CONFIRMAÇÃO DO SERVIÇO NO SITE DA SEFAZ AUTORIZADORA."}},
    {TkmrTpEvento::teAlteracaoPagtoServMDFe,
     "ALTERAÇÃO DO PAGAMENTO DO SERVIÇO",
     {"ALTERAÇÃO DO PAGAMENTO DO SERVIÇO DE TRANSPORTE",
      "Não possui valor fiscal, simples representação da Alteração do Pagamento indicada abaixo.",
      "CONSULTE A AUTENTICIDADE DA ALTERAÇÃO DO PAGAMENTO NO SITE DA SEFAZ AUTORIZADORA."}},
}};

const TTextosEvento kDesenho{
    TkmrTpEvento::teCCe,
    "",
    {"CARTA DE CORREÇÃO ELETRÔNICA", "Não possui valor fiscal, simples representação da CC-e indicada abaixo.",
     "CONSULTE A AUTENTICIDADE DA CARTA DE CORREÇÃO ELETRÔNICA NO SITE DA SEFAZ "
     "AUTORIZADORA."}};

const TTextosEvento* TextosDo(TkmrTpEvento tipo) {
    for (const auto& t : kTextos)
        if (t.Tipo == tipo) return &t;
    return nullptr;
}

void CampoEvento(TBanda& banda, QRectF area, const QString& legenda, const QString& valor) {
    lumo::Campo(banda, area, legenda, valor, Fonte(8, true), Qt::AlignLeft | Qt::AlignVCenter);
}

// Cada pagamento: quem recebe, o valor e a forma, os componentes, as parcelas e onde paga.
QStringList LinhasDePagamento(const TinfPagCollection& pagamentos) {
    QStringList linhas;
    for (const auto& p : pagamentos) {
        const std::string quem = p.idEstrangeiro.empty() ? FormatarCNPJCPF(p.CNPJCPF) : p.idEstrangeiro;
        linhas << Q("Pagamento a " + p.xNome + " (" + quem + "): R$ " + FormatarMilhar(p.vContrato, 2) +
                    (p.indPag == TIndPag::ipPrazo ? " a prazo" : " à vista"));
        for (const auto& c : p.Comp)
            linhas << Q("  Componente " + ParaCodigo(c.tpComp) + ": R$ " + FormatarMilhar(c.vComp, 2) +
                        (c.xComp.empty() ? "" : " - " + c.xComp));
        for (const auto& parcela : p.infPrazo)
            linhas << Q("  Parcela " + std::to_string(parcela.nParcela) + ": " + parcela.dVenc.Formatar("dd/mm/yyyy") +
                        " R$ " + FormatarMilhar(parcela.vParcela, 2));
        const auto& b = p.infBanc;
        linhas << Q(!b.PIX.empty()        ? "  PIX: " + b.PIX
                    : !b.CNPJIPEF.empty() ? "  IPEF: " + FormatarCNPJCPF(b.CNPJIPEF)
                                          : "  Banco: " + b.codBanco + " Agência: " + b.codAgencia);
    }
    return linhas;
}

QStringList LinhasDescricao(const TInfEvento& e) {
    const auto& d = e.detEvento;
    switch (e.tpEvento) {
        case TkmrTpEvento::teCancelamento:
            return {Q("Protocolo do MDFe Cancelado: " + d.nProt), Q("Motivo do Cancelamento     : " + d.xJust)};
        case TkmrTpEvento::teEncerramento:
            return {Q("Protocolo do MDFe Encerrado: " + d.nProt),
                    Q("Data do Encerramento       : " + d.dtEnc.Formatar("dd/mm/yyyy")),
                    Q("Código da UF               : " + std::to_string(d.cUF)),
                    Q("Código do Município        : " + std::to_string(d.cMun))};
        case TkmrTpEvento::teInclusaoCondutor:
            return {"Dados do Motorista", Q("CPF : " + d.CPF), Q("Nome: " + d.xNome)};
        case TkmrTpEvento::teInclusaoDFe: {
            QStringList linhas{Q("Chaves das NF-e - Local de Carregamento: " + d.xMunCarrega)};
            for (const auto& doc : d.infDoc) linhas << Q(doc.chNFe + " - " + doc.xMunDescarga);
            return linhas;
        }
        case TkmrTpEvento::tePagamentoOperacao:
            return QStringList{Q("Protocolo do MDFe Pago: " + d.nProt),
                               Q("Viagens: " + std::to_string(d.infViagens.qtdViagens) + " (esta é a " +
                                 std::to_string(d.infViagens.nroViagem) + "ª)")} +
                   LinhasDePagamento(d.infPag);
        case TkmrTpEvento::teConfirmaServMDFe:
            return {Q("Protocolo do MDFe: " + d.nProt)};
        case TkmrTpEvento::teAlteracaoPagtoServMDFe:
            return QStringList{Q("Protocolo do MDFe: " + d.nProt)} + LinhasDePagamento(d.infPag);
        default:
            return {};
    }
}

}  // namespace

TfrmMDFeDAEventoRLRetrato::TfrmMDFeDAEventoRLRetrato(const TInfEventoCollectionItem& evento, const TMDFe* mdfe,
                                                     const TLumoDFeReport& config)
    : FEvento(evento), FMDFe(mdfe), FConfig(config) {
    FRelatorio.Titulo = "Evento: " + Q(FormatarNumeroNove(evento.RetInfEvento.nSeqEvento));
    CopiarMargens(FRelatorio, config);
    MontarTitulo();
    if (FMDFe) {
        MontarManifesto();
        MontarEmitente();
    }
    MontarEvento();
    MontarDescricao();
    MontarRodape();
}

void TfrmMDFeDAEventoRLRetrato::MontarTitulo() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Titulo, 73);
    banda.Bordas = {true, true, true, true};
    const double w = FRelatorio.LarguraUtil();
    const auto* textos = TextosDo(FEvento.InfEvento.tpEvento);
    const auto& linhas = (textos ? *textos : kDesenho).Linhas;
    banda.Adicionar<TRotulo>(QRectF(4, 6, w - 8, 20), linhas[0], Fonte(12, true), Qt::AlignCenter);
    banda.Adicionar<TRotulo>(QRectF(4, 30, w - 8, 16), linhas[1], Fonte(8), Qt::AlignCenter);
    banda.Adicionar<TRotulo>(QRectF(4, 50, w - 8, 16), linhas[2], Fonte(8, true), Qt::AlignCenter);
}

void TfrmMDFeDAEventoRLRetrato::MontarManifesto() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Detalhe, 90);
    const double w = FRelatorio.LarguraUtil();
    const auto& ide = FMDFe->Ide;
    const std::string chave = FMDFe->infMDFe.Id.size() > 4 ? FMDFe->infMDFe.Id.substr(4) : std::string();
    banda.Adicionar<TRotulo>(QRectF(0, 4, w, 14), "MANIFESTO ELETRÔNICO DE DOCUMENTOS FISCAIS- MDF-e", Fonte(9, true),
                             kEsquerdaTopo);
    const double meio = w / 2;
    CampoEvento(banda, QRectF(0, 20, 60, 30), "MODELO", Q(ide.modelo));
    CampoEvento(banda, QRectF(60, 20, 60, 30), "SÉRIE", QString::number(ide.serie));
    CampoEvento(banda, QRectF(120, 20, 110, 30), "NÚMERO", Q(FormatarNumeroNove(ide.nMDF)));
    CampoEvento(banda, QRectF(230, 20, meio - 230, 30), "DATA E HORA DE EMISSÃO", Q(FormatarDataHora(ide.dhEmi)));
    const QRectF caixa = Quadro(banda, QRectF(0, 52, meio, 34), "Chave de acesso");
    const QString chaveFormatada = Q(FormatarChave(chave));
    banda.Adicionar<TRotulo>(caixa, chaveFormatada, FonteQueCabe(chaveFormatada, caixa.width(), Fonte(8, true)),
                             Qt::AlignLeft | Qt::AlignVCenter);
    banda.Adicionar<TCodigoBarras128>(QRectF(meio + 8, 22, w - meio - 12, 62), chave);
}

void TfrmMDFeDAEventoRLRetrato::MontarEmitente() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Detalhe, 120);
    const double w = FRelatorio.LarguraUtil();
    const auto& e = FMDFe->emit;
    const auto& end = e.enderEmit;
    banda.Adicionar<TRotulo>(QRectF(0, 4, w, 14), "EMITENTE", Fonte(9, true), kEsquerdaTopo);
    CampoEvento(banda, QRectF(0, 20, w * 0.7, 30), "NOME / RAZÃO SOCIAL", Q(e.xNome));
    CampoEvento(banda, QRectF(w * 0.7, 20, w * 0.3, 30), "CNPJ", Q(FormatarCNPJCPF(e.CNPJCPF)));
    CampoEvento(banda, QRectF(0, 52, w * 0.5, 30), "ENDEREÇO", Q(end.xLgr + ", " + end.nro));
    CampoEvento(banda, QRectF(w * 0.5, 52, w * 0.3, 30), "BAIRRO", Q(end.xBairro));
    CampoEvento(banda, QRectF(w * 0.8, 52, w * 0.2, 30), "CEP", Q(FormatarCEP(end.CEP)));
    CampoEvento(banda, QRectF(0, 84, w * 0.5, 30), "MUNICÍPIO", Q(end.xMun + " - " + end.UF));
    CampoEvento(banda, QRectF(w * 0.5, 84, w * 0.25, 30), "FONE / FAX", Q(FormatarFone(end.fone)));
    CampoEvento(banda, QRectF(w * 0.75, 84, w * 0.25, 30), "INSCRIÇÃO ESTADUAL", Q(e.IE));
}

void TfrmMDFeDAEventoRLRetrato::MontarEvento() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Detalhe, 120);
    const double w = FRelatorio.LarguraUtil();
    const auto& e = FEvento.InfEvento;
    const auto& r = FEvento.RetInfEvento;
    const auto* textos = TextosDo(e.tpEvento);
    banda.Adicionar<TRotulo>(QRectF(0, 4, w, 14), textos ? textos->Titulo : "", Fonte(9, true), kEsquerdaTopo);
    CampoEvento(banda, QRectF(0, 20, w * 0.15, 30), "ORGÃO", QString::number(e.cOrgao));
    CampoEvento(banda, QRectF(w * 0.15, 20, w * 0.45, 30), "AMBIENTE",
                e.tpAmb == TkmrTipoAmbiente::taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL");
    CampoEvento(banda, QRectF(w * 0.6, 20, w * 0.4, 30), "DATA E HORA DE EMISSÃO DO EVENTO",
                Q(FormatarDataHora(e.dhEvento)));
    CampoEvento(banda, QRectF(0, 52, w * 0.15, 30), "EVENTO", Q(e.TipoEvento()));
    CampoEvento(banda, QRectF(w * 0.15, 52, w * 0.65, 30), "DESCRIÇÃO DO EVENTO",
                Q(TInfEvento::DescricaoTipoEvento(e.tpEvento)));
    CampoEvento(banda, QRectF(w * 0.8, 52, w * 0.2, 30), "SEQUÊNCIA DO EVENTO", QString::number(e.nSeqEvento));
    // Sem registro devolvido (só o pedido): status e protocolo em branco.
    const bool registrado = r.cStat > 0;
    CampoEvento(banda, QRectF(0, 84, w * 0.6, 30), "STATUS",
                registrado ? Q(std::to_string(r.cStat) + " - " + r.xMotivo) : QString());
    CampoEvento(banda, QRectF(w * 0.6, 84, w * 0.4, 30), "Nº PROTOCOLO",
                registrado ? Q(r.nProt + " " + FormatarDataHora(r.dhRegEvento)) : QString());
}

void TfrmMDFeDAEventoRLRetrato::MontarDescricao() {
    const auto& e = FEvento.InfEvento;
    const bool proprio = TextosDo(e.tpEvento) != nullptr;
    const bool homologacao = e.tpAmb == TkmrTipoAmbiente::taHomologacao;
    if (!proprio && !homologacao) return;
    // O quadro cresce com as linhas (um pagamento com componentes e parcelas tem muitas).
    const QStringList linhas = proprio ? LinhasDescricao(e) : QStringList();
    const double altura = std::max(108.0, 24.0 + 13.0 * static_cast<double>(linhas.size()));
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Detalhe, altura + 4);
    const double w = FRelatorio.LarguraUtil();
    const QRectF area = Quadro(banda, QRectF(0, 2, w, altura), "DESCRIÇÃO");
    if (proprio) banda.Adicionar<TMemo>(area, FonteFixa(8)).Linhas = linhas;
    if (!homologacao) return;
    // A marca logo abaixo da descrição, sem cobrir o texto dela.
    auto& faixa = FRelatorio.NovaBanda(TTipoBanda::Detalhe, 30);
    auto& marca = faixa.Adicionar<TRotulo>(QRectF(0, 4, w, 24), "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL",
                                           Fonte(14, true), Qt::AlignCenter);
    marca.Cor = QColor(150, 150, 150);
}

void TfrmMDFeDAEventoRLRetrato::MontarRodape() {
    auto& banda = FRelatorio.NovaBanda(TTipoBanda::Rodape, 18);
    banda.Bordas.Superior = true;
    const double w = FRelatorio.LarguraUtil();
    banda.Adicionar<TRotulo>(QRectF(0, 3, w / 2, 13),
                             "DATA E HORA DA IMPRESSÃO: " + Q(FormatarDataHora(FConfig.AgoraDaImpressao())), Fonte(7),
                             kEsquerdaTopo);
    banda.Adicionar<TRotulo>(QRectF(w / 2, 3, w / 2, 13),
                             Q(FConfig.Usuario.empty() ? FConfig.Sistema : FConfig.Sistema + " - " + FConfig.Usuario),
                             Fonte(7), Qt::AlignRight | Qt::AlignTop);
}

}  // namespace lumo
