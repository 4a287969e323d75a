#pragma once

// Uma biblioteca carregada (dlopen) quando um verbo precisa dela, não na partida do programa:
// quem não a usa não paga as relocações dela e das que ela traz. Só as funções que o código
// usa são resolvidas. Nunca descarregada: essas bibliotecas guardam estado global.

namespace lumo::sobdemanda {

class TBiblioteca {
  public:
    // Lança ELumoDFeException, com o pacote a instalar, quando a biblioteca não carrega.
    TBiblioteca(const char* arquivo, const char* pacote);

    // Lança ELumoDFeException quando a função falta.
    template <class F>
    void Resolver(const char* nome, F& funcao) const {
        funcao = reinterpret_cast<F>(Simbolo(nome));
    }

  private:
    void* Simbolo(const char* nome) const;

    const char* FArquivo;
    void* FAlca;
};

// A tabela de funções que `Carregar` monta, na primeira chamada (uma vez por processo). Uma
// falha não fica guardada: a próxima chamada tenta de novo.
template <class TFuncoes, TFuncoes (*Carregar)()>
const TFuncoes& UmaVez() {
    static const TFuncoes funcoes = Carregar();
    return funcoes;
}

}  // namespace lumo::sobdemanda
