#pragma once

// O que os verbos que falam com a autoridade escrevem: a situação e o motivo, os arquivos
// gravados, e a diferença entre uma recusa da autoridade (saída 1) e uma falha (2).

#include <ostream>
#include <string>

#include "cli/Verbos.h"
#include "core/Excecoes.h"

namespace lumo {
class TLumoMDFe;
}

namespace lumo::cli {

void Situacao(std::ostream& saida, int cStat, const std::string& xMotivo);
// "Arquivo: caminho", quando ele existe.
void Arquivo(std::ostream& saida, const std::string& caminho);

// Chama o motor; se ele falhar porque a autoridade recusou (`Recusa` dá o código da
// recusa, 0 quando não houve), a mensagem vai para os erros e a saída é 1. Sem resposta,
// ou falha depois de aceito (gravar o arquivo, por exemplo), é erro (2).
template <class Chamada, class Recusa>
int Recusavel(Chamada chamada, Recusa codigoDaRecusa, std::ostream& erros) {
    try {
        return chamada();
    } catch (const ELumoDFeException& e) {
        if (codigoDaRecusa() == 0) throw;
        erros << e.what() << "\n";
        return kReprovado;
    }
}

// Envia o evento preparado no motor e escreve o registro: situação, protocolo e arquivo.
int EnviarEvento(TLumoMDFe& motor, std::ostream& saida, std::ostream& erros);

}  // namespace lumo::cli
