#pragma once

// Leitura do MDF-e (leiautes 3.00 e 1.00) e do MDF-e processado (mdfeProc) para o
// modelo, pelo leitor de tags. Grupos ausentes deixam o modelo como estava.

#include <string_view>

#include "document/Leitor.h"
#include "document/MDFe.h"

namespace lumo {

class TMDFeR {
  public:
    explicit TMDFeR(TMDFe& mdfe) : MDFe(mdfe) {}

    // Lê Leitor.Arquivo(). Lança ELumoDFeException sem Id ou versao em infMDFe e deixa
    // passar os erros de conversão.
    bool LerXml();

    TLeitor Leitor;
    TMDFe& MDFe;

  private:
    // Uma lista do modelo: esvaziada e refeita com um item por elemento, em ordem.
    template <class Lista, class Ler>
    void LerLista(int nivel, std::string_view tag, Lista& lista, Ler lerItem) {
        lista.Clear();
        for (int i = 1; !Leitor.rExtrai(nivel, tag, "", i).empty(); ++i) lerItem(lista.New());
    }
    template <class E>
    E Codigo(std::string_view tag) {
        return DeCodigo<E>(Leitor.rTexto(tag));
    }
    int Inteiro(std::string_view tag) { return static_cast<int>(Leitor.rInteiro(tag)); }

    void LerIde();
    void LerEmit();
    void LerRodo();
    void LerInfANTT();
    void LerValePed(int nivel, TvalePed& vale);
    void LerVeiculo(int nivel, TveicTracao* tracao, TveicReboqueCollectionItem* reboque);
    void LerProp(int nivel, Tprop& prop);
    std::string UFDoVeiculo(const std::string& atual);
    void LerAereo();
    void LerAquav();
    void LerFerrov();
    void LerInfDoc();
    void LerInfUnidTransp(int nivel, TinfUnidTranspCTeCollection& unidades);
    void LerPeri(int nivel, TPeriCTeCollection& peri);
    void LerSeg();
    void LerProdPred();
    void LerTot();
    void LerDemais();
    void LerProtocolo();

    bool FV3 = true;
};

}  // namespace lumo
