#pragma once

// Um conjunto de dados: uma consulta SQL e o retrato estático das suas linhas, com
// navegação, campos por nome, edição de uma linha por vez e o aviso depois de cada
// mudança de linha. Valores entram no SQL só como parâmetros ligados.

#include <QSqlRecord>
#include <QVariant>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/DataHora.h"
#include "store/Conexao.h"

namespace lumo::banco {

enum class TEstadoDataset { dsInactive, dsBrowse, dsEdit, dsInsert };

// Uma data e hora como valor de SQL (gravação ou parâmetro): texto ISO sem fuso, que cada
// banco guarda como foi dado.
QVariant ParaBanco(const TDataHora& valor);

class TDataset;

// Um campo da linha corrente (ou da linha em edição), ou, só para leitura, de uma linha
// qualquer do retrato.
class TCampo {
  public:
    TCampo(TDataset& dataset, int indice, int linha = -1) : FDataset(dataset), FIndice(indice), FLinha(linha) {}

    std::string Nome() const;
    // O tipo da coluna: número (inteiro ou decimal) ou não.
    bool Numerico() const;
    bool Inteiro() const;

    bool IsNull() const;
    // Nulo lê como texto vazio ou 0.
    std::string AsString() const;
    long long AsInteger() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    TDataHora AsDateTime() const;

    // Texto vazio grava nulo; em coluna numérica o texto precisa ser um número.
    void SetAsString(const std::string& valor);
    void SetAsInteger(long long valor);
    void SetAsFloat(double valor);
    void SetAsDateTime(const TDataHora& valor);
    void Clear();
    // O valor de outro campo, como está (de uma linha do retrato, também).
    void Copiar(const TCampo& de) { Gravar(de.Valor()); }

  private:
    QVariant Valor() const;
    void Gravar(const QVariant& valor);

    TDataset& FDataset;
    int FIndice;
    int FLinha;  // -1: a linha corrente
};

class TDataset {
  public:
    TDataset(TConexao& conexao, std::string sql);

    const std::string& SQL() const { return FSQL; }
    // Troca o texto SQL (o conjunto deve estar fechado para valer na próxima abertura).
    void SetSQL(std::string sql);
    // Parâmetro posicional ":PARn" (n a partir de 1) usado na próxima abertura.
    void SetParametro(int n, const QVariant& valor);
    void SetParametro(int n, const TDataHora& valor);

    // Executa a consulta e guarda o retrato das linhas; falha deixa o conjunto fechado.
    void Open();
    void Close();
    bool Active() const { return FEstado != TEstadoDataset::dsInactive; }
    TEstadoDataset State() const { return FEstado; }

    int RecordCount() const { return static_cast<int>(FLinhas.size()); }
    int ColumnCount() const { return FEstrutura.count(); }
    int RecNo() const { return FAtual + 1; }
    bool Eof() const { return FLinhas.empty() || FFim; }
    bool IsEmpty() const { return FLinhas.empty(); }
    void First();
    void Next();
    void Prior();
    void Last();

    // Campo pelo nome, sem distinguir caixa; lança EBancoDados quando não existe.
    TCampo FieldByName(const std::string& nome);
    // O campo de uma linha do retrato (de 0), só para leitura: não move a linha corrente,
    // não dispara AfterScroll nem grava a edição pendente (as grades leem assim).
    TCampo CampoDaLinha(int linha, const std::string& nome);
    // O mesmo pela posição da coluna (`Coluna`): a grade acha as posições uma vez só.
    TCampo CampoDaLinha(int linha, int coluna);
    int Coluna(const std::string& nome) const { return Indice(nome); }
    // Move para a linha `numero` (de 1) de uma vez: um só AfterScroll.
    void SetRecNo(int numero);

    // Edit num conjunto vazio começa uma inclusão.
    void Edit();
    void Insert();
    // Grava a linha; falha deixa a linha em edição ou inclusão.
    void Post();
    void Cancel();
    // Apaga a linha corrente no banco, na hora (recusado como Post quando a coluna de
    // concorrência mudou no banco).
    void Delete();
    // Primeira linha cujo campo começa pelo valor (sem caixa); move para ela.
    bool Locate(const std::string& campo, const std::string& valor);

    // O que o usuário mudou na linha em edição ou inclusão e ainda não foi gravado: guardado
    // antes de recarregar o conjunto, refeito depois (na linha corrente, ou numa inclusão nova).
    struct TPendencias {
        TEstadoDataset Estado = TEstadoDataset::dsBrowse;
        std::vector<std::pair<int, QVariant>> Campos;
    };
    TPendencias Pendencias() const;
    void Reaplicar(const TPendencias& pendencias);

    std::function<void(TDataset&)> AfterScroll;
    // Depois que a linha chegou ao banco (dentro da transação, quando há uma).
    std::function<void(TDataset&)> AfterPost, AfterDelete;
    // Coluna conferida ao gravar uma alteração: se outra conexão mudou o valor dela desde a
    // leitura, a gravação é recusada em vez de passar por cima.
    std::string ColunaDeConcorrencia;

  private:
    friend class TCampo;
    void ExigirAberto() const;
    int Indice(const std::string& nome) const;
    QSqlRecord& LinhaVisivel();
    void Mover(int posicao);
    void Avisar();
    std::string Tabela() const;
    // A chave pela qual a linha lida é achada de novo: a primária da tabela, senão a coluna
    // ID, senão todas as colunas.
    const std::vector<QString>& ColunasDaChave();
    std::vector<QString> ProcurarChave() const;
    void Incluir(QSqlRecord& linha);
    void Alterar(const QSqlRecord& linha);
    // O comando ("UPDATE ... SET ..." ou "DELETE FROM ...") só na linha corrente como foi
    // lida: pela chave e, com ColunaDeConcorrencia, pelo valor lido dela. Nenhuma linha
    // atingida é recusa.
    void ExecutarNaLinhaLida(const QString& comando, std::vector<QVariant> valores);

    TConexao& FConexao;
    std::string FSQL;
    std::map<int, QVariant> FParametros;
    QSqlRecord FEstrutura;
    std::vector<QString> FChave;  // achada na primeira gravação depois de abrir
    std::vector<QSqlRecord> FLinhas;
    int FAtual = -1;
    bool FFim = true;
    TEstadoDataset FEstado = TEstadoDataset::dsInactive;
    QSqlRecord FBuffer;
    std::vector<bool> FAlterados;
    int FAntesDaInclusao = -1;
};

}  // namespace lumo::banco
