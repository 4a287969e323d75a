#pragma once

// O lançamento dos CT-e e NF-e ligados ao manifesto corrente, sem janela: incluir e salvar
// (com os totais do manifesto movidos só depois de a entrada gravar), excluir ou cancelar,
// o seletor de cidade e, nas NF-e, a importação do ERP (venda e cli_fornec) e a lista dos
// municípios de descarga. A chave digitada é conferida ao sair do campo.

#include <QString>
#include <functional>
#include <string>

#include "app/logica/Dialogos.h"
#include "store/Colunas.h"
#include "store/DM1.h"

namespace lumo::app {

enum class TTipoLancamento { CTe, NFe };

class TLancamento {
  public:
    TLancamento(banco::TDM1& dm, IDialogos& dialogos, TTipoLancamento tipo);

    TTipoLancamento Tipo() const { return FTipo; }
    banco::TDataset& Documentos() const;
    // Colunas que mudam com o tipo.
    const char* ColunaChave() const {
        return FTipo == TTipoLancamento::CTe ? banco::coluna::ChaveCTE : banco::coluna::ChaveNFE;
    }
    const char* ColunaValor() const {
        return FTipo == TTipoLancamento::CTe ? banco::coluna::ValorCTE : banco::coluna::ValorNFE;
    }

    // Ao mostrar o formulário (NF-e: todas as cidades no seletor).
    void AoMostrar();
    void IncluirSalvar();
    // Cancela a entrada em andamento, ou exclui o documento corrente (o escolhido na grade).
    void ExcluirCancelar();
    // A linha (de 0) escolhida na grade vira o documento corrente. Uma entrada em andamento é
    // gravada antes como por "Incluir/Salvar"; recusada, a escolha não muda: falso.
    bool EscolherLinha(int linha);
    // Uma célula da grade editada: grava na linha dela, com os totais do manifesto.
    void EditarCelula(int linha, const std::string& coluna, const QString& texto);
    // Entrar no campo da chave ou do segundo código de barras.
    void EntrarNaChave();
    // Sair do campo da chave: a conferência da chave e, nas NF-e, a busca no ERP.
    void SairDaChave();
    void ImportarErp();
    void ImportarChaveEValor();
    void VerificarMunicipios();
    void IncluirNosDescarregamentos();
    void CidadesPorNome(const QString& texto);
    void TodasAsCidades();
    void ImportarCidade();

    bool PainelHabilitado() const { return FPainel; }
    bool ChaveNaoIdentificada() const { return FNaoIdentificada; }
    bool PainelErpVisivel() const { return FPainelErp; }
    // O defeito da chave digitada ("" quando está certa ou vazia).
    const QString& AvisoDaChave() const { return FAvisoDaChave; }
    // As notas do ERP do painel de importação.
    banco::TDataset& Notas() { return FNotas; }
    // O campo que recebe o cursor ("chave", "tipoTransporte").
    std::function<void(const char* campo)> Foco;

  private:
    bool Inserindo() const;
    // A entrada em andamento gravada (com a conferência do município nas NF-e e os totais do
    // manifesto); falso quando recusada. Sem entrada em andamento, verdadeiro.
    bool GravarPendente();
    void Padroes(bool doManifesto);
    void RegistrarMunicipio(long long codigo, const std::string& nome);
    // O cliente da nota (cli_fornec); falso quando não há.
    bool Cliente(const std::string& nomeNaNota);
    void AbrirNotasPelaChave(const std::string& chave);
    void ConferirChave();
    void Focar(const char* campo) {
        if (Foco) Foco(campo);
    }

    banco::TDM1& FDM;
    IDialogos& FDialogos;
    TTipoLancamento FTipo;
    banco::TDataset FNotas, FClientes;
    bool FPainel = false, FNaoIdentificada = false, FPainelErp = false;
    QString FAvisoDaChave;
};

}  // namespace lumo::app
