#include "app/logica/GruposNoMDFe.h"

#include <map>

#include "app/logica/Numeros.h"
#include "core/Documentos.h"
#include "core/Excecoes.h"
#include "core/Texto.h"
#include "document/Codigos.h"
#include "document/TiposMDFe.h"
#include "store/Colunas.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

using banco::TDataset;

// As linhas de um conjunto, lidas sem mover a corrente.
class TLinhas {
  public:
    explicit TLinhas(TDataset& d) : FD(d) {}
    int Quantas() const { return FD.Active() ? FD.RecordCount() : 0; }
    std::string Texto(int linha, const char* coluna) const { return FD.CampoDaLinha(linha, coluna).AsString(); }
    double Numero(int linha, const char* coluna) const { return FD.CampoDaLinha(linha, coluna).AsFloat(); }
    TDataHora Data(int linha, const char* coluna) const { return FD.CampoDaLinha(linha, coluna).AsDateTime(); }
    template <Codificado E>
    E Codigo(int linha, const char* coluna, E padrao) const {
        const std::string codigo = Texto(linha, coluna);
        return codigo.empty() ? padrao : DeCodigo<E>(codigo);
    }
    bool Sim(int linha, const char* coluna) const { return Texto(linha, coluna) == "1"; }

  private:
    TDataset& FD;
};

TinfLocal Local(const TLinhas& l, const char* cep, const char* latitude, const char* longitude) {
    const auto grau = [&](const char* coluna) {
        const QString texto = QString::fromStdString(l.Texto(0, coluna)).trimmed();
        if (texto.isEmpty()) return 0.0;
        const auto valor = LerNumero(texto);
        if (!valor)
            throw ELumoDFeException("Produto predominante: " + texto.toStdString() +
                                    " não é uma coordenada (use -25,4284).");
        return *valor;
    };
    const std::string digitos = LimparMascara(l.Texto(0, cep));
    if (!digitos.empty() && (digitos.size() != 8 || !SaoDigitos(digitos)))
        throw ELumoDFeException("Produto predominante: CEP " + l.Texto(0, cep) + " inválido (8 números).");
    return {digitos.empty() ? 0 : std::stoi(digitos), grau(latitude), grau(longitude)};
}

void ProdutoPredominante(TDataset& d, TprodPred& prod) {
    const TLinhas l(d);
    if (l.Quantas() == 0) return;
    prod.tpCarga = l.Codigo(0, coluna::tpCarga, TCarga::tcCargaGeral);
    prod.xProd = l.Texto(0, coluna::xProd);
    prod.cEAN = l.Texto(0, coluna::cEAN);
    prod.NCM = l.Texto(0, coluna::NCM);
    prod.infLocalCarrega = Local(l, coluna::CEPCarrega, coluna::LatCarrega, coluna::LonCarrega);
    prod.infLocalDescarrega = Local(l, coluna::CEPDescarrega, coluna::LatDescarrega, coluna::LonDescarrega);
}

// Componentes e parcelas de todos os pagamentos do manifesto, pelo ID do pagamento.
std::multimap<std::string, int> PorPagamento(const TLinhas& l) {
    std::multimap<std::string, int> linhas;
    for (int i = 0; i < l.Quantas(); ++i) linhas.emplace(l.Texto(i, coluna::IDPag), i);
    return linhas;
}

}  // namespace

void PreencherPagamentos(banco::TDM1& dm, TinfPagCollection& pagamentos) {
    const TLinhas pag(dm.TbPagamentos);
    if (pag.Quantas() == 0) return;
    const std::string id = dm.TbMDFE.FieldByName(coluna::ID).AsString();
    TDataset comps(dm.Conexao(), "select * from tabmdfepagcomp where IDMdfe = :PAR1 order by ID");
    TDataset prazos(dm.Conexao(), "select * from tabmdfepagprazo where IDMdfe = :PAR1 order by nParcela, ID");
    for (TDataset* d : {&comps, &prazos}) {
        d->SetParametro(1, QVariant(std::stoll(id)));
        d->Open();
    }
    const TLinhas c(comps), p(prazos);
    const auto compsDe = PorPagamento(c), prazosDe = PorPagamento(p);
    for (int i = 0; i < pag.Quantas(); ++i) {
        auto& item = pagamentos.New();
        item.xNome = pag.Texto(i, coluna::xNome);
        item.CNPJCPF = pag.Texto(i, coluna::CNPJCPF);
        item.idEstrangeiro = pag.Texto(i, coluna::idEstrangeiro);
        item.vContrato = pag.Numero(i, coluna::vContrato);
        // O modelo nasce com alto desempenho: aqui vale só o que foi escolhido.
        item.indAltoDesemp = pag.Sim(i, coluna::indAltoDesemp) ? TIndicador::tiSim : TIndicador::tiNao;
        item.indPag = pag.Codigo(i, coluna::indPag, TIndPag::ipVista);
        item.vAdiant = pag.Numero(i, coluna::vAdiant);
        item.indAntecipaAdiant = pag.Sim(i, coluna::indAntecipaAdiant) ? TIndicador::tiSim : TIndicador::tiNao;
        item.tpAntecip = pag.Codigo(i, coluna::tpAntecip, TtpAntecip::taNenhum);
        item.infBanc = {pag.Texto(i, coluna::codBanco), pag.Texto(i, coluna::codAgencia),
                        pag.Texto(i, coluna::CNPJIPEF), pag.Texto(i, coluna::PIX)};
        const std::string idPag = pag.Texto(i, coluna::ID);
        for (auto [it, fim] = compsDe.equal_range(idPag); it != fim; ++it) {
            auto& comp = item.Comp.New();
            comp.tpComp = c.Codigo(it->second, coluna::tpComp, TComp::tcOutros);
            comp.vComp = c.Numero(it->second, coluna::vComp);
            comp.xComp = c.Texto(it->second, coluna::xComp);
        }
        for (auto [it, fim] = prazosDe.equal_range(idPag); it != fim; ++it) {
            auto& prazo = item.infPrazo.New();
            prazo.nParcela = static_cast<int>(p.Numero(it->second, coluna::nParcela));
            prazo.dVenc = p.Data(it->second, coluna::dVenc);
            prazo.vParcela = p.Numero(it->second, coluna::vParcela);
        }
    }
}

namespace {

void CIOT(banco::TDM1& dm, TinfCIOTCollection& ciots) {
    const TLinhas l(dm.TbCIOT);
    const std::string antigo = dm.TbMDFE.FieldByName(coluna::CIOT).AsString();
    if (l.Quantas() == 0 && !antigo.empty())
        throw ELumoDFeException("O CIOT " + antigo +
                                " está gravado no campo antigo do manifesto. Inclua-o na lista \"CIOT\", com o "
                                "CNPJ/CPF do responsável pela geração, e emita de novo.");
    for (int i = 0; i < l.Quantas(); ++i) ciots.New() = {l.Texto(i, coluna::CIOT), l.Texto(i, coluna::CNPJCPF)};
}

void Contratantes(TDataset& d, TinfContratanteCollection& contratantes) {
    const TLinhas l(d);
    for (int i = 0; i < l.Quantas(); ++i)
        contratantes.New() = {l.Texto(i, coluna::xNome),
                              l.Texto(i, coluna::CNPJCPF),
                              l.Texto(i, coluna::idEstrangeiro),
                              {l.Texto(i, coluna::NroContrato), l.Numero(i, coluna::vContratoGlobal)}};
}

// A lista; sem ela, o vale-pedágio dos campos antigos do manifesto.
void ValePedagio(banco::TDM1& dm, TdispCollection& disp) {
    const TLinhas l(dm.TbValePed);
    for (int i = 0; i < l.Quantas(); ++i)
        disp.New() = {l.Texto(i, coluna::CNPJForn), l.Texto(i, coluna::CNPJPg), l.Texto(i, coluna::nCompra),
                      l.Numero(i, coluna::vValePed), l.Codigo(i, coluna::tpValePed, TtpValePed::tvpNenhum)};
    auto& tb = dm.TbMDFE;
    if (l.Quantas() > 0 || tb.FieldByName(coluna::ValePedCNPJForn).AsString().empty()) return;
    auto& antigo = disp.New();
    antigo.CNPJForn = LimparMascara(tb.FieldByName(coluna::ValePedCNPJForn).AsString());
    antigo.CNPJPg = LimparMascara(tb.FieldByName(coluna::ValePedCNPJPg).AsString());
    antigo.nCompra = tb.FieldByName(coluna::ValePedNumCompra).AsString();
}

}  // namespace

void PreencherGruposDoRodoviario(banco::TDM1& dm, TMDFe& mdfe, bool leiaute300) {
    auto& rodo = mdfe.rodo;
    if (!leiaute300) return ValePedagio(dm, rodo.valePed.disp);
    ProdutoPredominante(dm.TbProdPred, mdfe.prodPred);
    auto& antt = rodo.infANTT;
    CIOT(dm, antt.infCIOT);
    Contratantes(dm.TbContratantes, antt.infContratante);
    PreencherPagamentos(dm, antt.infPag);
    ValePedagio(dm, antt.valePed.disp);
}

}  // namespace lumo::app
