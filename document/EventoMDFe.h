#pragma once

// Pedido de evento do MDF-e (eventoMDFe, um evento por pedido): escrita, leitura de
// eventos guardados e o formulário INI.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Excecoes.h"
#include "document/Evento.h"
#include "document/Fuso.h"
#include "document/Gerador.h"

namespace lumo {

class EventoException : public ELumoDFeException {
  public:
    using ELumoDFeException::ELumoDFeException;
};

// A justificativa de um cancelamento: de 15 a 255 caracteres, como o leiaute pede; senão
// EventoException com o que fazer, antes de enviar.
void ConferirJustificativa(std::string_view justificativa);

// O detalhe da inclusão de condutor: o nome aparado e o CPF sem a máscara; um CPF inválido
// ou um nome vazio lança EventoException, antes de enviar.
TDetEvento InclusaoDeCondutor(std::string_view nome, std::string_view cpf);
// O detalhe da inclusão de NF-e: os municípios pelo código do IBGE, com o nome do catálogo
// que acompanha o programa, e as chaves separadas por vírgula, todas no mesmo município de
// descarregamento; o que não vale lança EventoException dizendo qual, antes de enviar.
TDetEvento InclusaoDeDFe(std::string_view carregamento, std::string_view descarregamento, std::string_view chaves);

struct TInfEventoCollectionItem {
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
};
using TInfEventoCollection = TLumoObjectList<TInfEventoCollectionItem>;

class TEventoMDFe {
  public:
    // Escreve o primeiro item de Evento; verdadeiro quando não houve alerta.
    bool GerarXML();
    // Chave do MDF-e + "-can-eve.xml", "-ped-eve.xml" ou "-inc-eve.xml"; outro tipo lança
    // EventoException.
    std::string ObterNomeArquivo(TkmrTpEvento tipo) const;
    // Lê um evento guardado (pedido ou evento processado) e o acrescenta a Evento.
    bool LerXML(const std::string& caminho);
    bool LerXMLFromString(const std::string& texto);
    // Preenche os eventos do formulário INI (chaves documentadas em EventoMDFe.cpp).
    bool LerFromIni(std::string_view texto);

    TGerador Gerador;
    std::int64_t idLote = 0;  // guardado, não escrito: o MDF-e envia um evento por pedido
    TInfEventoCollection Evento;
    std::string Versao = "3.00";
    TTimeZoneConf FusoHorario;

  private:
    void GerarAutor(const TInfEvento& e);
    void GerarDetalhe(const TInfEvento& e);
};

}  // namespace lumo
