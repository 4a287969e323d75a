#pragma once

// Leitor por busca de tags: localiza grupos e campos procurando no texto suas tags
// de abertura e fechamento, nível a nível, sem montar árvore. Todos os leitores de
// documentos e de retornos usam a mesma leitura.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/DataHora.h"
#include "document/Gerador.h"
#include "document/TiposDFe.h"

namespace lumo {

namespace leitura {
class TBusca;
class TMapaDeTags;
}  // namespace leitura

class TLeitor {
  public:
    static constexpr int kNiveis = 11;

    const std::string& Arquivo() const { return FArquivo; }
    // O texto passa por TextoDeLeitura: comentários e instruções nunca são conteúdo.
    void SetArquivo(std::string texto);
    // Linhas do arquivo unidas por CR LF.
    bool CarregarArquivo(const std::string& caminho);

    // Texto em que rCampo, rCampoCNPJCPF e rAtributo procuram; rExtrai o define (sem
    // cópia: é uma vista do nível extraído), SetGrupo o define com texto próprio e
    // GrupoDoNivel volta a um nível já extraído (0: o arquivo inteiro).
    std::string_view Grupo() const { return FGrupo; }
    void SetGrupo(std::string texto);
    void GrupoDoNivel(int nivel) { FGrupo = Nivel(nivel); }
    bool FloatIsIntString = false;

    // O item-ésimo (a partir de 1) grupo TagInicio dentro do grupo do nível - 1, da tag
    // de abertura até o fechamento de TagFim (vazio: TagInicio). Vazio quando não há.
    // O texto devolvido vale até a próxima extração no mesmo nível.
    std::string_view rExtrai(int nivel, std::string_view tagInicio, std::string_view tagFim = "", int item = 1);

    // Conteúdo do primeiro elemento TAG em Grupo (tags sem distinção de caixa),
    // convertido pelo tipo. tagParada: elemento antes do qual o campo deve começar.
    TValorCampo rCampo(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada = "");
    std::string rTexto(std::string_view tag, std::string_view tagParada = "");
    long long rInteiro(std::string_view tag, std::string_view tagParada = "");
    double rDecimal(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada = "");
    TDataHora rData(TkmrTipoCampo tipo, std::string_view tag, std::string_view tagParada = "");

    // CNPJ, ou CPF quando o CNPJ está vazio.
    std::string rCampoCNPJCPF(std::string_view tagParada = "");
    // Valor do atributo em Grupo, a partir da primeira ocorrência de `tag`.
    std::string rAtributo(std::string_view atributo, std::string_view tag = "");

    // Texto do nível (0: o arquivo inteiro): uma vista do arquivo, válida até o próximo
    // SetArquivo ou CarregarArquivo.
    std::string_view Nivel(int nivel) const {
        if (nivel == 0) return FArquivo;
        const TTrecho& t = FNiveis.at(static_cast<std::size_t>(nivel));
        return std::string_view(FArquivo).substr(t.inicio, t.tamanho);
    }

  private:
    // Onde terminou o último item extraído em cada nível, para a lista seguir dali.
    struct Continuacao {
        std::uint64_t geracaoPai = 0;
        std::string tagInicio, tagFim;
        int item = 0;
        std::size_t posicao = 0;
    };

    // Mapa das tags de FArquivo, montado na primeira busca num trecho grande dele. Uma
    // cópia do leitor começa sem mapa (o dela apontaria para o texto do original).
    class TMapa {
      public:
        TMapa();
        TMapa(const TMapa&) noexcept;
        TMapa& operator=(const TMapa&) noexcept;
        ~TMapa();
        void Limpar();

      private:
        friend class TLeitor;
        std::unique_ptr<leitura::TMapaDeTags> FMapa;
    };

    void DefinirNivel(int nivel, std::string_view texto);
    // As buscas em `texto`, com o mapa quando ele é um trecho grande do arquivo.
    leitura::TBusca Busca(std::string_view texto) const;
    std::string_view ConteudoCampo(std::string_view tag, std::string_view tagParada) const;

    std::string FArquivo;
    std::string FGrupoProprio;
    std::string_view FGrupo;
    // Cada nível é um trecho do nível de cima, e todos do arquivo: guardados como posições
    // (sem cópias, e valendo numa cópia do leitor).
    struct TTrecho {
        std::size_t inicio = 0, tamanho = 0;
    };
    std::array<TTrecho, kNiveis> FNiveis;
    std::array<std::uint64_t, kNiveis> FGeracoes{};
    std::array<Continuacao, kNiveis> FContinuacoes;
    std::uint64_t FProximaGeracao = 1;
    mutable TMapa FMapa;
};

// Regra dos decimais: "." e "," separam; sobrando mais de um, vale o último.
// Texto vazio ou que não é número dá o padrão.
double LerDecimal(std::string_view texto, double padrao = 0);

// Dígitos com `casas` decimais implícitas ("12345" com 2 casas: 123.45).
double LerDecimalImplicito(std::string_view texto, int casas);

// Decodificação de texto: CDATA sem marcas, ou referências de entidade decodificadas
// numa passada só (as "&#x..;" como bytes Windows-1252); por fim apara.
std::string DecodificarTextoXML(std::string_view texto);

// Posição (a partir de 1) da última ocorrência; 0 quando não há.
std::size_t PosLast(std::string_view subStr, std::string_view s);

}  // namespace lumo
