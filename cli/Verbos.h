#pragma once

// Os verbos da ferramenta mdfe: nome, ajuda, opções aceitas e a execução.

#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "cli/Argumentos.h"

namespace lumo::cli {

// Códigos de saída comuns a todos os verbos.
enum TSaida : int { kOk = 0, kReprovado = 1, kErro = 2, kComAlertas = 3, kUso = 64 };

struct TVerbo {
    std::string Nome;
    std::string Uso;        // linha de uso, depois de "mdfe "
    std::string Descricao;  // texto da ajuda do verbo
    std::set<std::string> ComValor;
    std::set<std::string> Marcas;
    std::set<std::string> Obrigatorias;
    std::size_t Posicionais = 1;
    std::function<int(const TArgumentos&, std::ostream& saida, std::ostream& erros)> Executar;
    // Aceita vários ARQUIVOs e trata um de cada vez no mesmo processo (com -o, uma pasta).
    bool EmLote = false;
    // O -o do verbo já é uma pasta, onde cada arquivo grava com o seu próprio nome (o PDF).
    bool SaidaEmPasta = false;
};

// Verbos que trabalham só com arquivos.
std::vector<TVerbo> VerbosOffline();
// Verbos que falam com a autoridade.
std::vector<TVerbo> VerbosOnline();
// Os eventos do manifesto (também falam com a autoridade).
std::vector<TVerbo> VerbosEventos();
// O DAMDFE, os eventos em PDF e o e-mail: aqui só a descrição (sem Executar). Quem os
// executa é o programa auxiliar mdfe-impressao, o único que carrega Qt, GMime e os códigos
// de barras; os demais verbos começam sem essas bibliotecas.
std::vector<TVerbo> VerbosImpressao();

}  // namespace lumo::cli
