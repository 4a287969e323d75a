#pragma once

// Tabela de municípios do IBGE usada para normalizar o endereço do emitente.
//
// Formato do arquivo "LumoIBGE.txt" (texto UTF-8): um município por linha,
// "código;nome", com o código IBGE de 7 dígitos; a UF sai dos dois primeiros
// dígitos do código. Linhas vazias e linhas que começam por "#" são ignoradas.
// Exemplo:
//     3550308;São Paulo
//     4314902;Porto Alegre

#include <map>
#include <string>
#include <string_view>

namespace lumo {

inline constexpr const char* kArquivoMunicipios = "LumoIBGE.txt";
// O catálogo do IBGE que acompanha o programa: "código<TAB>nome<TAB>UF", com cabeçalho.
inline constexpr const char* kCatalogoMunicipios = "municipios-ibge.tsv";

struct TMunicipio {
    int codigo = 0;
    std::string nome;
    std::string UF;
};

class TTabelaMunicipios {
  public:
    // Lê o arquivo da pasta (a pasta atual quando vazia). Lança ELumoDFeException
    // quando o arquivo não pode ser lido.
    static TTabelaMunicipios Carregar(const std::string& pasta);
    // O catálogo que acompanha o programa.
    static TTabelaMunicipios DoCatalogo();

    // Código do município pelo nome dentro da UF, sem distinguir caixa nem acentos; 0 se não há.
    int CodigoPorNome(std::string_view nome, std::string_view UF) const;
    // Município do código; código e nome vazios quando não há.
    TMunicipio PorCodigo(int codigo) const;

  private:
    static TTabelaMunicipios Ler(const std::string& caminho);

    std::map<int, TMunicipio> FPorCodigo;
    std::map<std::string, int> FPorNome;  // chave: UF + "|" + nome normalizado
};

// Regra do código de município do leiaute: 9999999 (exterior), os códigos fora do
// padrão do IBGE e, nos demais, UF válida, dígitos 3 a 6 diferentes de "0000" e
// dígito verificador.
bool CodigoMunicipioValido(int codigo);

}  // namespace lumo
