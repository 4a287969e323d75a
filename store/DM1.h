#pragma once

// O módulo de dados da aplicação: a conexão com o banco dos manifestos e os sete
// conjuntos que os formulários usam, com a regra que mantém os filhos do manifesto
// corrente, o contador de emissão e a restauração do XML guardado.

#include <memory>
#include <string>

#include "store/Conexao.h"
#include "store/Dataset.h"
#include "store/LinkDados.h"

namespace lumo::banco {

// Liga um conjunto aos controles de um formulário, pelo nome.
struct TDataSource {
    std::string Nome;
    TDataset& DataSet;
};

class TDM1 {
    // Antes dos conjuntos, que vivem sobre ela.
    std::string FPasta;
    std::unique_ptr<TConexao> FConexao;

public:
    // Vínculo do arquivo "Quimo.udl" da pasta do programa; sem ele, o SQLite embutido
    // "Quimo.db" na mesma pasta, criado na hora.
    explicit TDM1(const std::string& pastaDoPrograma);
    TDM1(const TLinkDados& link, const std::string& pastaDoPrograma);

    TConexao& Conexao() { return *FConexao; }

    TDataset TbMDFE, TbMDFECTE, TbMDFENFE, TabSeguro, TabMunicDesc, TabCidades, NumMDFE;
    TDataSource DataSource1{"DataSource1", TbMDFE}, DataSource2{"DataSource2", TbMDFECTE},
        DataSource3{"DataSource3", TbMDFENFE}, DataSource6{"DataSource6", TabSeguro},
        DataDesc{"DataDesc", TabMunicDesc}, DataSource5{"DataSource5", TabCidades}, DataNUM{"DataNUM", NumMDFE};

    // Recarrega CT-e, NF-e, seguros e municípios do manifesto corrente.
    void TbMDFEAfterScroll();
    // Apaga o manifesto corrente com seus CT-e e NF-e numa transação (seguros e municípios
    // ficam). Falha desfaz tudo e recarrega os conjuntos do banco.
    void ExcluirManifesto();
    // Último número emitido (0 quando não há); grava o número na primeira linha (ou cria).
    long long UltimoNumero();
    void GravarNumero(long long numero);
    // Grava NotaCompleta do manifesto corrente em "<NumMDFE>-MDFE.xml" na pasta do
    // programa, aponta LocalXML para ele e devolve o caminho.
    std::string RestaurarXmlLocal();

private:
    void Filtrar(TDataset& filhos, const char* tabela, const char* coluna);
};

// O vínculo de "Quimo.udl" na pasta, ou o padrão quando o arquivo não existe.
TLinkDados LinkDaPasta(const std::string& pasta);

}  // namespace lumo::banco
