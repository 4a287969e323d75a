#pragma once

// A recusa esperada de uma entrada ruim: as exceções do sistema, que chegam ao usuário
// com mensagem própria. Qualquer outra sai e derruba o alvo.

#include "core/Excecoes.h"
#include "store/Erros.h"

namespace lumo::fuzz {

template <class Funcao>
void Recusar(Funcao funcao) {
    try {
        funcao();
    } catch (const ELumoDFeException&) {
    } catch (const ELumoConversaoException&) {
    } catch (const banco::EBancoDados&) {
    }
}

}  // namespace lumo::fuzz
