#include "app/logica/Lancamento.h"

#include "app/logica/Numeros.h"
#include "document/ChaveAcesso.h"
#include "store/Colunas.h"
#include "store/Erros.h"

namespace lumo::app {

namespace coluna = banco::coluna;

namespace {

using banco::TDataset;
using banco::TEstadoDataset;

// O valor de um LIKE que casa só com ele mesmo: "%" e "_" digitados não viram curingas.
QString Literal(const std::string& texto) {
    QString s = QString::fromStdString(texto);
    s.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return s;
}

}  // namespace

TLancamento::TLancamento(banco::TDM1& dm, IDialogos& dialogos, TTipoLancamento tipo)
    : FDM(dm),
      FDialogos(dialogos),
      FTipo(tipo),
      FNotas(dm.Conexao(), "select * from venda where numnfe > 0 order by numnfe desc"),
      FClientes(dm.Conexao(),
                "select * from cli_fornec where nome like :PAR1 escape '\\' or razaosocial like :PAR2 escape '\\'") {}

TDataset& TLancamento::Documentos() const {
    return FTipo == TTipoLancamento::CTe ? FDM.TbMDFECTE : FDM.TbMDFENFE;
}

bool TLancamento::Inserindo() const {
    return Documentos().State() == TEstadoDataset::dsInsert;
}

void TLancamento::AoMostrar() {
    if (FTipo == TTipoLancamento::NFe) TodasAsCidades();
}

void TLancamento::Padroes(bool doManifesto) {
    auto& d = Documentos();
    auto& tb = FDM.TbMDFE;
    d.FieldByName(coluna::IDMdfe).SetAsString(tb.FieldByName(coluna::ID).AsString());
    d.FieldByName(coluna::TipoUnTransporte).SetAsString("Rodo. Tracao");
    d.FieldByName(coluna::TipoUnCarga).SetAsString("Outros");
    d.FieldByName(coluna::NumLacre).SetAsString("SEM LACRE");
    d.FieldByName(coluna::LacreUnCarga).SetAsString("SEM ID");
    d.FieldByName(coluna::IdUnCarga).SetAsString("SL");
    if (!doManifesto) return;
    d.FieldByName(coluna::PlacaUnTransporte).SetAsString(tb.FieldByName(coluna::VeiculoTracaoPlaca).AsString());
    d.FieldByName(coluna::CodMunDescarga).SetAsString(tb.FieldByName(coluna::CodMunDescarga).AsString());
    d.FieldByName(coluna::MunDescarga).SetAsString(tb.FieldByName(coluna::MunDescarga).AsString());
}

void TLancamento::RegistrarMunicipio(long long codigo, const std::string& nome) {
    auto& municipios = FDM.TabMunicDesc;
    FDM.RecarregarMunicipios();
    if (municipios.Locate(coluna::CodMunDescarga, std::to_string(codigo))) return;
    municipios.Insert();
    municipios.FieldByName(coluna::IDMdfe).SetAsInteger(FDM.TbMDFE.FieldByName(coluna::ID).AsInteger());
    municipios.FieldByName(coluna::CodMunDescarga).SetAsInteger(codigo);
    municipios.FieldByName(coluna::MunDescarga).SetAsString(nome);
    municipios.Post();
}

bool TLancamento::GravarPendente() {
    if (!Inserindo()) return true;
    auto& d = Documentos();
    const bool nfe = FTipo == TTipoLancamento::NFe;
    const std::string codigo = d.FieldByName(coluna::CodMunDescarga).AsString();
    const std::string nome = d.FieldByName(coluna::MunDescarga).AsString();
    if (nfe && (codigo.empty() || nome.empty())) {
        FDialogos.Erro("Para salvar o registro o código do município e o nome devem ser preenchidos");
        return false;
    }
    // O documento, os totais do manifesto e o município valem juntos.
    FDM.EmTransacao([&] {
        d.Post();
        FDM.AtualizarTotais();
        if (nfe) RegistrarMunicipio(d.FieldByName(coluna::CodMunDescarga).AsInteger(), nome);
    });
    return true;
}

void TLancamento::IncluirSalvar() {
    if (!GravarPendente()) return;
    auto& d = Documentos();
    if (!FDialogos.Confirmar(FTipo == TTipoLancamento::NFe ? "Deseja incluir alguma NF-E?"
                                                           : "Deseja incluir alguma CT-E?"))
        return;
    FNaoIdentificada = false;
    FAvisoDaChave.clear();
    FPainel = true;
    d.Insert();
    Padroes(true);
    Focar("chave");
}

void TLancamento::ExcluirCancelar() {
    auto& d = Documentos();
    if (Inserindo()) {
        d.Cancel();
        FPainel = false;
        return;
    }
    if (d.IsEmpty()) return;
    if (!FDialogos.Confirmar(FTipo == TTipoLancamento::CTe ? "Deseja mesmo excluir essa CT-E?"
                                                           : "Deseja mesmo excluir essa NF-E?"))
        return;
    FDM.EmTransacao([&] {
        d.Delete();
        FDM.AtualizarTotais();
    });
}

bool TLancamento::EscolherLinha(int linha) {
    auto& d = Documentos();
    if (!d.Active() || !GravarPendente()) return false;
    if (linha >= 0 && linha < d.RecordCount() && linha != d.RecNo() - 1) d.SetRecNo(linha + 1);
    return true;
}

void TLancamento::EditarCelula(int linha, const std::string& coluna, const QString& texto) {
    if (!EscolherLinha(linha)) return;
    auto& d = Documentos();
    FDM.EmTransacao([&] {
        d.Edit();
        GravarTexto(d.FieldByName(coluna), texto);
        d.Post();
        FDM.AtualizarTotais();
    });
}

void TLancamento::EntrarNaChave() {
    auto& tb = FDM.TbMDFE;
    if (tb.State() == TEstadoDataset::dsEdit || tb.State() == TEstadoDataset::dsInsert) tb.Cancel();
    if (Documentos().Active() && !Documentos().FieldByName(ColunaChave()).AsString().empty()) IncluirSalvar();
}

// A chave é conferida (dígitos, DV, UF, modelo), e o aviso fica ao lado do
// campo; gravar continua possível.
void TLancamento::ConferirChave() {
    const std::string chave = Documentos().FieldByName(ColunaChave()).AsString();
    const std::string motivo = chave.empty()
                                   ? std::string()
                                   : MotivoChaveInvalida(LimparChave(chave), FTipo == TTipoLancamento::CTe ? 57 : 55);
    FAvisoDaChave = motivo.empty() ? QString() : "Chave inválida: " + QString::fromStdString(motivo);
}

void TLancamento::AbrirNotasPelaChave(const std::string& chave) {
    FNotas.Close();
    FNotas.SetSQL("select * from venda where numnfe > 0 and chavenfe like :PAR1 escape '\\' order by numnfe desc");
    FNotas.SetParametro(1, Literal(chave));
    FNotas.Open();
}

bool TLancamento::Cliente(const std::string& nomeNaNota) {
    FClientes.Close();
    FClientes.SetParametro(1, Literal(nomeNaNota));
    FClientes.SetParametro(2, Literal(nomeNaNota));
    FClientes.Open();
    return !FClientes.IsEmpty();
}

void TLancamento::SairDaChave() {
    if (!Documentos().Active()) return;
    ConferirChave();
    if (FTipo != TTipoLancamento::NFe) return;
    auto& d = Documentos();
    try {
        AbrirNotasPelaChave(d.FieldByName(ColunaChave()).AsString());
        if (FNotas.IsEmpty()) {
            FNaoIdentificada = true;
            return;
        }
        FNaoIdentificada = false;
        d.Edit();
        Padroes(false);
        if (Cliente(FNotas.FieldByName(coluna::cliente).AsString())) {
            d.FieldByName(coluna::CodMunDescarga).SetAsString(FClientes.FieldByName(coluna::codcidade).AsString());
            d.FieldByName(coluna::MunDescarga).SetAsString(FClientes.FieldByName(coluna::cidade).AsString());
            RegistrarMunicipio(FClientes.FieldByName(coluna::codcidade).AsInteger(),
                               FClientes.FieldByName(coluna::cidade).AsString());
        }
        d.FieldByName(ColunaChave()).SetAsString(FNotas.FieldByName(coluna::chavenfe).AsString());
        d.FieldByName(ColunaValor()).SetAsFloat(FNotas.FieldByName(coluna::totalgeral).AsFloat());
        FPainelErp = false;
        Focar("tipoTransporte");
    } catch (const std::exception&) {
        // a busca no ERP é uma ajuda: a entrada fica com o que já tinha
    }
}

void TLancamento::ImportarErp() {
    if (!FDialogos.Confirmar("Deseja incluir alguma NF-E?")) return;
    FPainel = true;
    auto& d = Documentos();
    if (Inserindo()) d.Cancel();
    d.Insert();
    Padroes(false);
    FNotas.Close();
    FNotas.SetSQL("select * from venda where numnfe > 0 order by numnfe desc");
    FNotas.Open();
    FPainelErp = true;
    Focar("notas");
}

void TLancamento::ImportarChaveEValor() {
    if (!FNotas.Active() || FNotas.IsEmpty()) return;
    auto& d = Documentos();
    if (Cliente(FNotas.FieldByName(coluna::cliente).AsString())) {
        d.FieldByName(coluna::CodMunDescarga).SetAsString(FClientes.FieldByName(coluna::codcidade).AsString());
        d.FieldByName(coluna::MunDescarga).SetAsString(FClientes.FieldByName(coluna::cidade).AsString());
    }
    d.FieldByName(ColunaChave()).SetAsString(FNotas.FieldByName(coluna::chavenfe).AsString());
    d.FieldByName(ColunaValor()).SetAsFloat(FNotas.FieldByName(coluna::totalgeral).AsFloat());
    FPainelErp = false;
    ConferirChave();
    Focar("tipoTransporte");
}

void TLancamento::VerificarMunicipios() {
    if (!GravarPendente()) return;
    auto& d = Documentos();
    for (d.First(); !d.IsEmpty() && !d.Eof(); d.Next()) {
        AbrirNotasPelaChave(d.FieldByName(ColunaChave()).AsString());
        if (FNotas.IsEmpty() || !Cliente(FNotas.FieldByName(coluna::cliente).AsString())) continue;
        d.Edit();
        d.FieldByName(coluna::CodMunDescarga).SetAsString(FClientes.FieldByName(coluna::codcidade).AsString());
        d.FieldByName(coluna::MunDescarga).SetAsString(FClientes.FieldByName(coluna::cidade).AsString());
        d.Post();
    }
}

void TLancamento::IncluirNosDescarregamentos() {
    if (!FDialogos.Confirmar("Confirma? Esse processo ira excluir o trajeto previamente feito", true)) return;
    if (!GravarPendente()) return;
    auto& d = Documentos();
    auto& municipios = FDM.TabMunicDesc;
    FDM.EmTransacao([&] {
        FDM.RecarregarMunicipios();
        while (!municipios.IsEmpty()) municipios.Delete();
        for (int linha = 0; d.Active() && linha < d.RecordCount(); ++linha)
            RegistrarMunicipio(d.CampoDaLinha(linha, coluna::CodMunDescarga).AsInteger(),
                               d.CampoDaLinha(linha, coluna::MunDescarga).AsString());
    });
}

void TLancamento::CidadesPorNome(const QString& texto) {
    FDM.CidadesPorNome(texto);
}

void TLancamento::TodasAsCidades() {
    FDM.CidadesTodas();
}

void TLancamento::ImportarCidade() {
    auto& d = Documentos();
    const auto estado = d.State();
    if (estado != TEstadoDataset::dsEdit && estado != TEstadoDataset::dsInsert) {
        FDialogos.Mensagem(FTipo == TTipoLancamento::CTe ? "A MDF-e não está em edição ou inserção"
                                                         : "A NF-e incluida na MDF-e não está em edição ou inserção");
        return;
    }
    d.FieldByName(coluna::CodMunDescarga).SetAsString(FDM.TabCidades.FieldByName(coluna::Codigo).AsString());
    d.FieldByName(coluna::MunDescarga).SetAsString(FDM.TabCidades.FieldByName(coluna::Cidade).AsString());
}

}  // namespace lumo::app
