#pragma once

// Gerador de XML em fluxo usado por todos os documentos: formata cada campo pelo
// seu tipo, confere ocorrência e tamanho, limpa e escapa o texto e, em vez de
// falhar, junta uma linha de alerta por regra violada.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/DataHora.h"
#include "document/TiposDFe.h"

namespace lumo {

inline constexpr const char* kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

inline constexpr const char* kMsgNenhumValor = "Nenhum valor informado";
inline constexpr const char* kMsgMenorQueMinimo = "Tamanho menor que o mínimo permitido";
inline constexpr const char* kMsgMaiorQueMaximo = "Tamanho maior que o máximo permitido";
inline constexpr const char* kMsgConteudoInvalido = "Conteúdo inválido";

struct TGeradorOpcoes {
    char DecimalChar = '.';
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    std::string FormatoAlerta = kFormatoAlertaPadrao;
    std::string QuebraLinha;
};

// Valor de um campo: texto, inteiro, decimal, data-hora ou lógico.
using TValorCampo = std::variant<std::string, long long, double, TDataHora, bool>;

class TGerador {
  public:
    std::string ArquivoFormatoXML;
    std::vector<std::string> ListaDeAlertas;
    std::string TagNivel;
    std::string Prefixo;
    // Começos de tag, cada um introduzido por "|".
    std::string IgnorarTagNivel;
    std::string IgnorarTagIdentacao;
    TGeradorOpcoes Opcoes;

    // Esvazia saída e alertas para uma nova execução.
    void Limpar();

    // Abre ("infMDFe versao=..."), fecha ("/infMDFe") ou escreve auto-fechado ("x/") um grupo.
    void wGrupo(std::string_view tag, std::string_view id = "", bool identar = true);

    // Um elemento simples. ocorrencias: 1 obrigatório, 0 opcional, negativo não escreve.
    void wCampo(TkmrTipoCampo tipo, std::string_view id, std::string_view tag, int minimo, int maximo, int ocorrencias,
                const TValorCampo& valor, std::string_view descricao = "", bool parseTextoXML = true,
                std::string_view atributo = "");

    // CNPJ ou CPF, escolhido pelo número de dígitos.
    void wCampoCNPJCPF(std::string_view id1, std::string_view id2, std::string_view CNPJCPF, bool obrigatorio = true,
                       bool preencheZeros = true);
    // CNPJ de pessoa jurídica do país 1058; vazio para estrangeiro.
    void wCampoCNPJ(std::string_view id, std::string_view CNPJ, int cPais, bool obrigatorio);

    void wAlerta(std::string_view id, std::string_view tag, std::string_view descricao, std::string_view alerta);
    // Texto já formado, sem alteração.
    void wTexto(std::string_view texto);

  private:
    void IniciarLinha();
    void TerminarLinha();
    void AtualizarTagNivel(std::string_view tag);
    bool ComecaPorItem(std::string_view tag, std::string_view lista) const;
};

// Limpeza do conteúdo de um elemento: acentos, página Windows-1252, escape, espaços,
// quebras de linha e aparas.
std::string ParseTextoXML(std::string_view texto, const TGeradorOpcoes& opcoes);
// Anexa o texto limpo ao destino, sem cópia quando já está limpo.
void AnexarTextoXML(std::string& destino, std::string_view texto, const TGeradorOpcoes& opcoes);

// Decimal com `casas` casas, arredondado para longe do zero, sem separador de milhar.
std::string FormatarDecimal(double valor, int casas, char separador = '.');

}  // namespace lumo
