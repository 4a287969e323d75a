#pragma once

// O módulo de dados da aplicação: a conexão com o banco dos manifestos e os sete
// conjuntos que os formulários usam, com a regra que mantém os filhos do manifesto
// corrente, o contador de emissão e a restauração do XML guardado.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Relogio.h"
#include "store/Conexao.h"
#include "store/Dataset.h"
#include "store/LinkDados.h"
#include "store/TravaDeInstancia.h"

namespace lumo::banco {

// Liga um conjunto aos controles de um formulário, pelo nome.
struct TDataSource {
    std::string Nome;
    TDataset& DataSet;
};

// Um manifesto emitido como está no banco, lido à parte da pesquisa e do editor.
struct TManifestoGravado {
    long long ID = 0;
    std::string NumMDFE, Status, LocalXML, NotaCompleta;
};

class TDM1 {
    // Antes dos conjuntos, que vivem sobre ela.
    std::string FPasta;
    std::unique_ptr<TTravaDeInstancia> FTrava;  // só a do programa, sobre o SQLite
    std::unique_ptr<TConexao> FConexao;
    std::vector<std::string> FAusentesDoErp;

  public:
    // Vínculo do arquivo "Quimo.udl" da pasta do programa; sem ele, o SQLite embutido
    // "Quimo.db" em `pastaDoBanco`, criado na hora com o catálogo de municípios que acompanha
    // o programa. `pastaDoBanco` aceita gravação: é lá que o XML guardado é restaurado.
    // Um banco SQLite fica só deste programa enquanto ele está aberto (TTravaDeInstancia).
    TDM1(const std::string& pastaDoPrograma, const std::string& pastaDoBanco);
    // `municipios`: o catálogo carregado numa tabela CIDADES criada agora (vazio: nenhum).
    TDM1(const TLinkDados& link, const std::string& pastaDoPrograma, const std::string& municipios = {});

    TConexao& Conexao() { return *FConexao; }
    // Tabelas do ERP que o banco do cliente não tem: as telas que as leem vão falhar.
    const std::vector<std::string>& TabelasAusentesDoErp() const { return FAusentesDoErp; }

    TDataset TbMDFE, TbMDFECTE, TbMDFENFE, TabSeguro, TabMunicDesc, TabCidades, NumMDFE;
    // Os grupos do rodoviário do manifesto corrente, nas tabelas deste sistema. Componentes e
    // parcelas são os do pagamento corrente (TbPagamentos).
    TDataset TbProdPred, TbPagamentos, TbComponentes, TbParcelas, TbCIOT, TbContratantes, TbValePed;
    // Os eventos registrados do manifesto corrente, na ordem em que foram registrados.
    TDataset TbEventos;
    TDataSource DataSource1{"DataSource1", TbMDFE}, DataSource2{"DataSource2", TbMDFECTE},
        DataSource3{"DataSource3", TbMDFENFE}, DataSource6{"DataSource6", TabSeguro},
        DataDesc{"DataDesc", TabMunicDesc}, DataSource5{"DataSource5", TabCidades}, DataNUM{"DataNUM", NumMDFE};

    // Recarrega CT-e, NF-e, seguros, municípios e os grupos do rodoviário do manifesto corrente.
    void TbMDFEAfterScroll();
    // Componentes e parcelas do pagamento corrente.
    void RecarregarDoPagamento();
    // Só os municípios de descarga do manifesto corrente (pelo código, para o trajeto).
    void RecarregarMunicipios(bool porCodigo = false);
    // TabCidades de novo, por nome: todas, as da UF, as que contêm o texto no nome, as cujo
    // código em texto casa com o texto, as duas coisas, ou nome ou código igual. Os valores
    // vão como parâmetros: aspas e "%" digitados não mudam a consulta.
    void CidadesTodas();
    void CidadesDaUF(const QString& uf);
    void CidadesPorNome(const QString& texto);
    void CidadesPorCodigo(const QString& texto);
    void CidadesPorNomeOuCodigo(const QString& texto);
    void CidadesPorNomeOuCodigoIgual(const QString& texto);
    // Mudanças em várias linhas que valem juntas: falha (ou queda do programa) no meio
    // desfaz todas, e os conjuntos voltam a ser os do banco, no mesmo manifesto.
    void EmTransacao(const std::function<void()>& mudancas);
    // Apaga o manifesto corrente com todos os seus CT-e, NF-e e grupos do rodoviário numa
    // transação (seguros e municípios ficam), estejam as listas filtradas ou não.
    void ExcluirManifesto();
    // Um manifesto novo, corrente, com o que o corrente tem de viagem (veículos, condutor,
    // percurso, municípios, seguros, observações) e os grupos do rodoviário; sem número,
    // situação, documentos nem protocolo. Numa transação.
    void DuplicarManifesto();
    // Grava o manifesto corrente em edição. Mudada a placa do veículo de tração (ou do
    // reboque), os documentos cuja unidade de transporte seguia a placa antiga passam à nova,
    // na mesma transação; os que o usuário pôs noutra placa ficam como estão.
    void SalvarManifesto();
    // QtdCTE, QtdNFE e ValorTotal do manifesto corrente refeitos dos documentos que ele tem no
    // banco (gravados na linha dele). Chamado junto de cada mudança nos documentos.
    void AtualizarTotais();
    // O manifesto emitido: número, situação, arquivo e texto processado na linha corrente, e
    // o contador, numa transação.
    void RegistrarEmissao(const std::string& numero, const std::string& status, const std::string& arquivo,
                          const std::string& processado);
    // Os manifestos na situação, pelo número, sem mexer em TbMDFE.
    std::vector<TManifestoGravado> ManifestosNaSituacao(const std::string& status);
    // Situação, arquivo e processado de um manifesto já emitido, se ele ainda está na situação
    // lida (outra estação pode tê-lo mudado: então lança EBancoDados); o número e o contador
    // ficam. TbMDFE é relido na mesma linha, com o que o usuário digitou e não gravou.
    void MudarSituacao(const TManifestoGravado& manifesto, const std::string& status, const std::string& arquivo,
                       const std::string& processado);
    // Um evento registrado pela autoridade para o manifesto corrente.
    void RegistrarEvento(const std::string& tpEvento, int nSeqEvento, const std::string& nProt,
                         const TDataHora& dhRegEvento, const std::string& descricao, const std::string& arquivo);
    // A maior sequência registrada do tipo para o manifesto corrente (0 quando não há).
    int UltimaSequencia(const std::string& tpEvento);
    // Os arquivos dos eventos do tipo registrados para o manifesto corrente, em ordem.
    std::vector<std::string> ArquivosDosEventos(const std::string& tpEvento);
    // Último número emitido (0 quando não há); grava o número na primeira linha (ou cria).
    long long UltimoNumero();
    void GravarNumero(long long numero);
    // Grava NotaCompleta do manifesto corrente em "<NumMDFE>-MDFE.xml" na pasta do
    // programa (a que aceita gravação), aponta LocalXML para ele e devolve o caminho.
    std::string RestaurarXmlLocal();

    // A data de um manifesto novo ou duplicado, pelo relógio do motor que emite.
    void SetRelogio(const TRelogio& relogio) { FRelogio = &relogio; }
    TDataHora Hoje() const { return FRelogio->Agora().SomenteData(); }

  private:
    TDM1(const TLinkDados& link, const std::string& pastaDoPrograma, const std::string& municipios, bool exclusivo);
    void Recarregar(const std::string& id);
    void Filtrar(TDataset& filhos, const char* tabela, const char* coluna, const char* ordem = "",
                 TDataset* pai = nullptr);
    // As linhas de `tabela` do manifesto `de` copiadas para o manifesto `para`; devolve os IDs
    // (antigo, novo). `pagamentos` traduz a coluna IDPag.
    std::vector<std::pair<QVariant, QVariant>> CopiarLinhas(
        const char* tabela, const QVariant& de, const QVariant& para,
        const std::vector<std::pair<QVariant, QVariant>>& pagamentos = {});
    void ConsultarCidades(const std::string& condicao, const std::vector<QVariant>& valores);

    const TRelogio* FRelogio = &TRelogio::Real();
};

// O vínculo de "Quimo.udl" em `pasta`, ou o embutido em `pastaDoBanco` quando o arquivo
// não existe.
TLinkDados LinkDaPasta(const std::string& pasta, const std::string& pastaDoBanco);

}  // namespace lumo::banco
