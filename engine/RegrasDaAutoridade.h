#pragma once

// A tabela das regras de rejeição da autoridade que dá para conferir sem ela: o código, o
// texto dela, o campo a preencher, desde quando vale em cada ambiente, a fonte e a
// condição. A mesma tabela serve à conferência antes do envio, a `mdfe regras`, ao editor e
// ao simulador, que recusam pelos mesmos códigos a partir das mesmas datas.

#include <optional>
#include <string>
#include <vector>

#include "core/DataHora.h"
#include "document/MDFe.h"
#include "engine/Configuracoes.h"

namespace lumo {

struct TDataDeVigencia {
    int ano, mes, dia;
};

enum class TAlcanceDaRegra {
    Documento,     // só o manifesto decide: a autoridade (e o simulador) aplica
    Configuracao,  // o manifesto contra o serviço configurado (ambiente, UF)
};

struct TContextoDasRegras {
    // Sem configuração (o simulador), as regras de configuração ficam de fora.
    const TConfiguracoesMDFe* conf = nullptr;
    // O dia da recepção: decide quais regras valem e a idade das chaves vinculadas.
    TDataHora referencia;
};

struct TViolacao {
    int cStat;
    std::string xMotivo;  // o texto da autoridade, com o detalhe entre colchetes quando há
    std::string campo;    // o que o escritório preenche ou corrige
};

struct TRegraDaAutoridade {
    int cStat;
    const char* xMotivo;
    const char* campo;
    const char* quando;
    const char* fonte;
    // Sem data: vale desde sempre no ambiente.
    std::optional<TDataDeVigencia> homologacao, producao;
    TAlcanceDaRegra alcance;
    // O detalhe de cada violação ("" quando a regra não tem detalhe); vazio quando passa.
    std::vector<std::string> (*conferir)(const TMDFe&, const TContextoDasRegras&);
};

// Na ordem em que a autoridade as aplica (a primeira violada é a que ela responde).
const std::vector<TRegraDaAutoridade>& RegrasDaAutoridade();

bool EmVigor(const TRegraDaAutoridade& regra, TkmrTipoAmbiente ambiente, const TDataHora& referencia);

// As violações das regras em vigor no ambiente do manifesto, na ordem da tabela.
std::vector<TViolacao> ConferirRegrasDaAutoridade(const TMDFe& mdfe, const TContextoDasRegras& contexto);

// A tabela em Markdown, como está na documentação.
std::string TabelaDasRegrasEmMarkdown();

}  // namespace lumo
